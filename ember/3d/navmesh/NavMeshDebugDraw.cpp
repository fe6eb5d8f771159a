/*
 * Turns a stream of begin, vertex and end calls into one shared vertex array plus a list of index
 * ranges, then replays the ranges as GL draws. A range enters the list only at end, so vertices
 * outside a begin/end pair are dropped and an unfinished primitive is never drawn. The recorded
 * geometry stays until clear, and a dirty flag ties the recording half to the drawing half: the
 * vertex buffer is refilled only after the array has changed. Drawing creates its GL objects on
 * first use, so recording needs no GL calls.
 */
#include "ember/3d/navmesh/NavMeshDebugDraw.h"

#include "ember/math/Mat4.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Renderer.h"

namespace ember {

namespace {

constexpr GLsizei kStride = sizeof(NavMeshDebugDraw::Vertex);

GLenum primitiveType(duDebugDrawPrimitives kind)
{
    switch (kind) {
    case DU_DRAW_POINTS:
        return GL_POINTS;
    case DU_DRAW_LINES:
        return GL_LINES;
    case DU_DRAW_TRIS:
        return GL_TRIANGLES;
    default:
        return GL_POINTS;
    }
}

} // namespace

NavMeshDebugDraw::NavMeshDebugDraw() = default;

NavMeshDebugDraw::~NavMeshDebugDraw()
{
    // Both objects exist only if something was drawn. Deleting the buffer is a GL call, so the
    // context must still be current here.
    if (_stateBlock)
        _stateBlock->release();
    if (_vbo)
        glDeleteBuffers(1, &_vbo);
}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size)
{
    // A nested begin is ignored: its type and size are lost and its vertices join the primitive
    // already open.
    if (_open)
        return;
    _current = Primitive{};
    _current.type = primitiveType(prim);
    // The depth setting is captured here, so a depthMask call between begin and end affects only
    // later primitives.
    _current.depthMask = _currentDepthMask;
    _current.start = static_cast<uint32_t>(_vertices.size());
    _current.end = _current.start;
    _current.size = size;
    _open = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color)
{
    if (!_open)
        return;
    constexpr float kByteToUnit = 1.0f / 255.0f;
    // The colour is packed with red in the lowest byte and alpha in the highest: 0x80ff0000
    // becomes red 0, green 0, blue 1, alpha 128/255, about 0.5.
    Vertex vertex{{x, y, z},
                  {static_cast<float>(color & 0xff) * kByteToUnit,
                   static_cast<float>((color >> 8) & 0xff) * kByteToUnit,
                   static_cast<float>((color >> 16) & 0xff) * kByteToUnit,
                   static_cast<float>((color >> 24) & 0xff) * kByteToUnit}};
    _vertices.push_back(vertex);
    _dirty = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float* /*uv*/)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color, const float /*u*/,
                              const float /*v*/)
{
    vertex(x, y, z, color);
}

void NavMeshDebugDraw::end()
{
    if (!_open)
        return;
    // The end index is exclusive: a primitive begun at 6 vertices and given 3 more covers 6 to 9
    // and draws 3.
    _current.end = static_cast<uint32_t>(_vertices.size());
    _primitives.push_back(_current);
    _open = false;
}

void NavMeshDebugDraw::clear()
{
    _vertices.clear();
    _primitives.clear();
    _open = false;
    _dirty = true;
}

void NavMeshDebugDraw::drawImplementation(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR) : nullptr;
    if (!program)
        return;
    if (!_stateBlock) {
        _stateBlock = RenderState::StateBlock::create();
        if (!_stateBlock)
            return;
        // Holds the block across frames; the destructor gives this reference back.
        _stateBlock->retain();
    }
    program->use();
    program->setUniformsForBuiltins(transform);

    if (!_vbo)
        glGenBuffers(1, &_vbo);
    // The buffer must be bound before the attribute pointers are set, since GL then reads them as
    // byte offsets into it: position at 0, colour at 12, after three floats.
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, _vbo);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                                   reinterpret_cast<const void*>(0));
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, kStride,
                                   reinterpret_cast<const void*>(12));
    if (_dirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)), _vertices.data(),
                     GL_STATIC_DRAW);
        _dirty = false;
    }

    for (const Primitive& primitive : _primitives) {
        if (primitive.type == GL_POINTS || primitive.end <= primitive.start)
            continue;
        // The block is shared by all primitives, so depth writing is set before bind applies it
        // for this draw.
        _stateBlock->setDepthWrite(primitive.depthMask);
        if (primitive.type == GL_LINES)
            glLineWidth(primitive.size);
        _stateBlock->bind();
        const auto count = static_cast<GLsizei>(primitive.end - primitive.start);
        glDispatch.drawArrays(primitive.type, static_cast<GLint>(primitive.start), count);
        if (renderer) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(count);
        }
    }
    // Left bound, the buffer would make later client-side vertex pointers be read as offsets into
    // it.
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace ember
