// Collects what recastnavigation's debug utilities draw (points, lines,
// triangles, each with its depth-write setting) and draws it later through
// a custom render command.
#pragma once

#include <cstdint>
#include <vector>

#include <DebugDraw.h>
#include <GLES2/gl2.h>

#include "ember/renderer/RenderState.h"

namespace ember {

class Mat4;
class Renderer;

class NavMeshDebugDraw : public duDebugDraw
{
public:
    // Position then colour as floats: 28 bytes.
    struct Vertex
    {
        float position[3];
        float color[4];
    };
    static_assert(sizeof(Vertex) == 28);

    // A run of vertices drawn with one GL call.
    struct Primitive
    {
        GLenum type = GL_POINTS;
        bool depthMask = true;
        uint32_t start = 0;
        uint32_t end = 0;
        float size = 1.0f;
    };

    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override;

    NavMeshDebugDraw(const NavMeshDebugDraw&) = delete;
    NavMeshDebugDraw& operator=(const NavMeshDebugDraw&) = delete;

    // duDebugDraw
    void depthMask(bool state) override { _currentDepthMask = state; }
    void texture(bool /*state*/) override {}
    // Opens a primitive unless one is open. Kind 0 points, 1 lines,
    // 2 triangles; any other kind becomes points, which are not drawn.
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(const float x, const float y, const float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(const float x, const float y, const float z, unsigned int color, const float u,
                const float v) override;
    void end() override;

    // Drops vertices and primitives.
    void clear();

    void drawImplementation(Renderer* renderer, const Mat4& transform, uint32_t flags);

    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<Primitive>& getPrimitives() const { return _primitives; }
    bool isPrimitiveOpen() const { return _open; }

private:
    std::vector<Vertex> _vertices;
    std::vector<Primitive> _primitives;
    Primitive _current;
    bool _open = false;
    bool _currentDepthMask = true;
    bool _dirty = true;
    GLuint _vbo = 0;
    // Depth writing per primitive goes through a block of our own so that
    // the default block learns what GL holds.
    RenderState::StateBlock* _stateBlock = nullptr;
};

} // namespace ember
