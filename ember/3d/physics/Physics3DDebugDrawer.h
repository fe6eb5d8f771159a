// Collects the lines Bullet draws for its debug view and draws them as one
// GL_LINES batch through a custom render command.
#pragma once

#include <vector>

#include <GLES2/gl2.h>
#include <LinearMath/btIDebugDraw.h>

#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class Mat4;
class Renderer;

class Physics3DDebugDrawer : public btIDebugDraw
{
public:
    // Position then colour: 28 bytes, the layout the attributes point at.
    struct Vertex
    {
        float position[3];
        float color[4];
    };
    static_assert(sizeof(Vertex) == 28);

    Physics3DDebugDrawer();
    ~Physics3DDebugDrawer() override;

    Physics3DDebugDrawer(const Physics3DDebugDrawer&) = delete;
    Physics3DDebugDrawer& operator=(const Physics3DDebugDrawer&) = delete;

    // btIDebugDraw
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* warning) override;
    void draw3dText(const btVector3& location, const char* text) override;
    void setDebugMode(int mode) override { _debugMode = mode; }
    int getDebugMode() const override { return _debugMode; }

    // Forgets the collected lines; the buffer keeps its capacity.
    void clear();
    // Queues a command (global order 0, identity transform) that draws the
    // collected lines.
    void draw(Renderer* renderer);
    void drawImplementation(Renderer* renderer, const Mat4& transform, uint32_t flags);

    const std::vector<Vertex>& getVertices() const { return _vertices; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

private:
    std::vector<Vertex> _vertices;
    GLuint _vbo = 0;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    CustomCommand _command;
    int _debugMode = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
    bool _dirty = true;
};

} // namespace ember
