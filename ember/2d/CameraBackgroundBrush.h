// What a camera does to the frame buffer before its part of the scene is
// drawn. The base brush does nothing; the depth brush resets the depth
// buffer inside the viewport by drawing one full-viewport quad at a fixed
// depth, leaving colour and stencil alone.
#pragma once

#include "ember/base/Ref.h"
#include "ember/renderer/Types.h"

namespace ember {

class Camera;
class CameraBackgroundDepthBrush;
class GLProgramState;

class CameraBackgroundBrush : public Ref
{
public:
    enum class BrushType
    {
        NONE = 0,
        DEPTH = 1,
    };

    // A brush that draws nothing.
    static CameraBackgroundBrush* createNoneBrush();
    // The same as CameraBackgroundDepthBrush::create.
    static CameraBackgroundDepthBrush* createDepthBrush(float depth = 1.0f);

    ~CameraBackgroundBrush() override;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    // Draws the background for `camera`; a GL context must be current.
    virtual void drawBackground(Camera* camera);
    virtual bool isValid() { return true; }
    virtual bool init() { return true; }

    GLProgramState* getGLProgramState() const { return _glProgramState; }

protected:
    CameraBackgroundBrush() = default;

    // Retained; null until the brush first needs it.
    GLProgramState* _glProgramState = nullptr;
};

class CameraBackgroundDepthBrush : public CameraBackgroundBrush
{
public:
    // `depth` is the clip-space z written: 1 the far plane, 0 the middle.
    static CameraBackgroundDepthBrush* create(float depth);

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }
    // Whether colour writes stay on while the quad is drawn.
    void setClearColor(bool clearColor) { _clearColor = clearColor; }
    bool isClearColor() const { return _clearColor; }

    // The full-viewport quad in clip space.
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

protected:
    CameraBackgroundDepthBrush() = default;

private:
    void clearDepthOfViewport();

    float _depth = 0.0f;
    bool _clearColor = false;
    V3F_C4B_T2F_Quad _quad;
};

} // namespace ember
