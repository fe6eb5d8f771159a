// The unit of work a node hands to the renderer while the scene is visited.
// Nodes own their commands, re-initialise them every visit and queue them;
// the renderer only points at them until its next render has run.
#pragma once

#include <cstdint>

namespace ember {

class Mat4;

class RenderCommand
{
public:
    enum class Type : int32_t
    {
        UNSET = 0,
        CUSTOM = 2,
        BATCH = 3,
        GROUP = 4,
        MESH = 5,
        PRIMITIVE = 6,
        TRIANGLES = 7,
    };

    virtual ~RenderCommand() = default;

    // The visit flag that asks for 3D rendering (the node's
    // FLAGS_RENDER_AS_3D).
    static constexpr uint32_t kRenderAs3DFlag = 1u << 3;

    // Stores the global order; with the render-as-3D visit flag the command
    // becomes 3D and takes its depth in the visiting camera's view.
    void init(float globalZOrder, const Mat4& modelView, uint32_t flags)
    {
        _globalOrder = globalZOrder;
        if (flags & kRenderAs3DFlag) {
            init3D(modelView);
        } else {
            _is3D = false;
            _depth = 0.0f;
        }
    }

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool skip) { _skipBatching = skip; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

protected:
    RenderCommand() = default;

private:
    void init3D(const Mat4& modelView);

protected:

    Type _type = Type::UNSET;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

} // namespace ember
