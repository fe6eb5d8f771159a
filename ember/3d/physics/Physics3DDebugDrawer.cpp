/*
 * Gathers coloured line segments in a vector as Bullet reports them and later draws them from one
 * vertex buffer. draw only queues a command; the upload and the GL calls happen when the renderer
 * runs it, so the lines present at that moment are the ones drawn. Calling clear between the two
 * leaves nothing to draw. The dirty flag links both halves: adding a line sets it and the upload
 * resets it.
 */
#include "ember/3d/physics/Physics3DDebugDrawer.h"

#include "ember/base/Log.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/RenderState.h"
#include "ember/renderer/Renderer.h"

namespace ember {

namespace {

constexpr GLsizei kStride = sizeof(Physics3DDebugDrawer::Vertex);

} // namespace

Physics3DDebugDrawer::Physics3DDebugDrawer() = default;

Physics3DDebugDrawer::~Physics3DDebugDrawer()
{
    // Still 0 if nothing was ever drawn, in which case there is no buffer to delete.
    if (_vbo)
        glDeleteBuffers(1, &_vbo);
}

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    const float r = color.x(), g = color.y(), b = color.z();
    _vertices.push_back({{from.x(), from.y(), from.z()}, {r, g, b, 1.0f}});
    _vertices.push_back({{to.x(), to.y(), to.z()}, {r, g, b, 1.0f}});
    _dirty = true;
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance,
                                            int /*lifeTime*/, const btVector3& color)
{
    // A contact becomes a line along its normal: point (1, 2, 3), normal (0, 1, 0) and distance
    // 0.5 end at (1, 2.5, 3).
    drawLine(point, point + normal * distance, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char* warning)
{
    // Passing null to %s is undefined, so it is logged as an empty string.
    log("physics: %s", warning ? warning : "");
}

void Physics3DDebugDrawer::draw3dText(const btVector3& /*location*/, const char* /*text*/)
{
    // Text has no place in a line batch.
}

void Physics3DDebugDrawer::clear()
{
    // The dirty flag can stay as it is: the draw count comes from the vector, and the next line
    // added sets the flag.
    _vertices.clear();
}

void Physics3DDebugDrawer::draw(Renderer* renderer)
{
    if (!renderer)
        return;
    _command.init(0.0f, Mat4::IDENTITY, 0);
    // The lambda captures raw pointers, so the drawer and the renderer must both live until the
    // queued command has run.
    _command.func = [this, renderer] { drawImplementation(renderer, Mat4::IDENTITY, 0); };
    renderer->addCommand(&_command);
}

void Physics3DDebugDrawer::drawImplementation(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR) : nullptr;
    // Returning here leaves the dirty flag set, so the lines are still uploaded once the program
    // is available.
    if (!program)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);

    glDispatch.enable(GL_DEPTH_TEST);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // Created on first use, when the command runs, so building a drawer makes no GL calls.
    if (!_vbo)
        glGenBuffers(1, &_vbo);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, _vbo);
    if (_dirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)), _vertices.data(),
                     GL_STREAM_DRAW);
        _dirty = false;
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                                   reinterpret_cast<const void*>(0));
    // Colour follows three 4-byte position floats, hence offset 12 in the 28-byte vertex.
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, kStride,
                                   reinterpret_cast<const void*>(12));
    const auto count = static_cast<GLsizei>(_vertices.size());
    glDispatch.drawArrays(GL_LINES, 0, count);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);

    if (renderer) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }

    // Depth testing is switched off again and the cached default state is told so, which keeps its
    // record in line with GL.
    glDispatch.disable(GL_DEPTH_TEST);
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState())
        defaults->setDepthTest(false);
}

} // namespace ember
