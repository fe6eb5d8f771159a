/*
 * Collects polygons and lines as vertices in two growing CPU arrays, one for triangles and one for
 * lines, and draws them through the renderer. The drawing calls append vertices and mark their
 * array dirty, and the shapes stay from frame to frame until clear() resets the counts. Each frame
 * draw() remeasures the shapes if they changed, skips them if they would not show, and otherwise
 * queues one custom command per non-empty array. The commands' callbacks later make the GL calls,
 * uploading an array when its dirty flag is set. A change to the arrays must therefore set both
 * the dirty flag of its array and the shared extent flag.
 */
#include "ember/2d/DrawNode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/base/Log.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Renderer.h"

namespace ember {

namespace {

// Keeps capacity x vertex size well inside what GL and int can address.
constexpr int64_t kMaxVertices = std::numeric_limits<int32_t>::max() / static_cast<int64_t>(sizeof(V2F_C4B_T2F));

// The length program names its coordinate "a_texcoord", which is not bound
// to a fixed location; other programs (the alpha test a clipping node puts on
// its stencil) use the predefined one.
GLuint texCoordLocation(GLProgram* program)
{
    // Without a program, or when the program has no such attribute, the predefined location is
    // used.
    if (program) {
        if (const GLProgram::VertexAttrib* attrib = program->getVertexAttrib("a_texcoord"))
            return attrib->location;
    }
    return GLProgram::VERTEX_ATTRIB_TEX_COORD;
}

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Vec2& texCoord)
{
    V2F_C4B_T2F v;
    v.vertices = {position.x, position.y};
    v.colors = color;
    v.texCoords = {texCoord.x, texCoord.y};
    return v;
}

Vec2 normalized(const Vec2& v)
{
    // normalize() works in place, so a copy is changed and the argument stays as it was.
    Vec2 n = v;
    n.normalize();
    return n;
}

// Left normal of the edge from `a` to `b`; (0, 0) for a zero edge.
Vec2 edgeNormal(const Vec2& a, const Vec2& b)
{
    // For a = (0, 0) and b = (10, 0), d is (10, 0) and the result is (0, 1), which lies to the
    // left when travelling from a to b.
    const Vec2 d = b - a;
    return normalized(Vec2(-d.y, d.x));
}

} // namespace

// The node comes back autoreleased, so a caller that wants to keep it must retain it. Null means
// that the allocation or init() failed.
DrawNode* DrawNode::create(float lineWidth)
{
    auto* node = new (std::nothrow) DrawNode(lineWidth);
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// The initial width is stored twice so that clear() can restore it after the current width has
// changed.
DrawNode::DrawNode(float lineWidth) : _lineWidth(lineWidth), _defaultLineWidth(lineWidth) {}

DrawNode::~DrawNode()
{
    std::free(_buffer);
    std::free(_bufferGLLine);
    // GL ignores the name 0, so one call covers the case where just one buffer was generated. With
    // neither generated, no GL call is made.
    const GLuint buffers[2] = {_vbo, _vboGLLine};
    if (_vbo || _vboGLLine)
        glDeleteBuffers(2, buffers);
}

bool DrawNode::init()
{
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // Building the programs needs a context, which exists once the director
    // has a view.
    if (_director && _director->getOpenGLView())
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    // Both arrays start with room for the usual first shapes. If either reservation fails,
    // create() deletes the node and the destructor frees what was obtained.
    if (!reserveTriangleVertices(INITIAL_TRIANGLE_VERTICES) || !reserveLineVertices(INITIAL_LINE_VERTICES))
        return false;
    _dirty = true;
    _dirtyGLLine = true;
    return true;
}

// Makes room for n more vertices after the first `count`. The capacity doubles, or grows by n when
// n is larger: with capacity 256 and count 250, n = 10 gives 512 and n = 1000 gives 1256. On
// failure the buffer and capacity are unchanged; on success the block may have moved, so earlier
// pointers into it are stale.
bool DrawNode::reserve(V2F_C4B_T2F*& buffer, int& capacity, int count, int n)
{
    if (n < 0)
        return false;
    // The sum is formed in 64 bits because count + n could overflow an int.
    if (static_cast<int64_t>(count) + n <= capacity)
        return true;
    const int64_t grown = static_cast<int64_t>(capacity) + std::max(n, capacity);
    if (grown > kMaxVertices) {
        log("DrawNode: cannot hold %lld vertices", static_cast<long long>(grown));
        return false;
    }
    // The result goes into a separate pointer because a failed realloc leaves the old block
    // allocated; assigning it straight to the buffer would lose that block.
    void* block = std::realloc(buffer, static_cast<size_t>(grown) * sizeof(V2F_C4B_T2F));
    if (!block) {
        log("DrawNode: out of memory for %lld vertices", static_cast<long long>(grown));
        return false;
    }
    buffer = static_cast<V2F_C4B_T2F*>(block);
    capacity = static_cast<int>(grown);
    return true;
}

bool DrawNode::reserveTriangleVertices(int n)
{
    return reserve(_buffer, _bufferCapacity, _bufferCount, n);
}

bool DrawNode::reserveLineVertices(int n)
{
    return reserve(_bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, n);
}

// Fills the polygon as a fan of triangles around verts[0], which covers the right area for convex
// outlines; a concave one can spill outside its edges. Two points give no fill, just the border if
// one is asked for.
void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    if (!verts || count < 2) {
        log("DrawNode::drawPolygon: needs at least 2 points (got %d%s)", count, verts ? "" : ", no array");
        return;
    }
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fan takes count - 2 triangles and the border two per edge. A bordered quad needs 2 + 8 =
    // 10 triangles, so 30 vertices.
    const int64_t triangles = (count - 2) + (outline ? 2 * static_cast<int64_t>(count) : 0);
    const int64_t needed = 3 * triangles;
    // The limit is tested first so that the narrowing to int cannot lose bits.
    if (needed > kMaxVertices || !reserveTriangleVertices(static_cast<int>(needed)))
        return;

    // Offset and normal per vertex for the border.
    struct ExtrudeVerts
    {
        Vec2 offset;
        Vec2 normal;
    };
    ExtrudeVerts* extrude = nullptr;
    if (outline) {
        // Allocated before any vertex is written, so a failure here leaves the vertex count and
        // the shapes already held untouched.
        extrude = static_cast<ExtrudeVerts*>(std::malloc(sizeof(ExtrudeVerts) * static_cast<size_t>(count)));
        if (!extrude) {
            log("DrawNode::drawPolygon: out of memory for the border");
            return;
        }
    }

    // Taken after the reservation, which may have moved the block.
    V2F_C4B_T2F* out = _buffer + _bufferCount;
    const Color4B fill(fillColor);
    const Vec2 none;
    for (int i = 0; i + 2 < count; ++i) {
        *out++ = vertex(verts[0], fill, none);
        *out++ = vertex(verts[i + 1], fill, none);
        *out++ = vertex(verts[i + 2], fill, none);
    }

    if (extrude) {
        for (int i = 0; i < count; ++i) {
            // Adding count keeps the left side of % from going negative: for i = 0 and count = 4
            // the previous point is 3.
            const Vec2& v0 = verts[(i - 1 + count) % count];
            const Vec2& v1 = verts[i];
            const Vec2& v2 = verts[(i + 1) % count];
            const Vec2 nIn = edgeNormal(v0, v1);
            const Vec2 nOut = edgeNormal(v1, v2);
            // Scaling the sum of the normals by 1 / (1 + dot) gives a mitre that lies at distance
            // 1 from both edges. For normals (0, -1) and (1, 0) the dot is 0 and the offset (1,
            // -1), a square corner. A duplicate point gives a zero normal, so the offset is simply
            // the other edge's normal.
            const float denominator = nIn.dot(nOut) + 1.0f;
            // An edge that turns straight back has no mitre; end the band
            // square on the outgoing edge instead of dividing by zero.
            const Vec2 offset = denominator > 1e-6f ? (nIn + nOut) * (1.0f / denominator) : nOut;
            // The outgoing normal is stored because entry i also describes the edge from i to i +
            // 1 in the next loop.
            extrude[i] = {offset, nOut};
        }

        // The band runs from a (offset subtracted) to b (offset added); the
        // coordinates -n and n keep the whole band inside the unit disc.
        const Color4B border(borderColor);
        // Each edge becomes a quad of two triangles reaching borderWidth to either side, so the
        // band is twice borderWidth wide. It follows the fill in the array and is drawn over its
        // rim.
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 n = extrude[i].normal;
            const Vec2 aI = verts[i] - extrude[i].offset * borderWidth;
            const Vec2 bI = verts[i] + extrude[i].offset * borderWidth;
            const Vec2 aJ = verts[j] - extrude[j].offset * borderWidth;
            const Vec2 bJ = verts[j] + extrude[j].offset * borderWidth;

            *out++ = vertex(aI, border, -n);
            *out++ = vertex(aJ, border, -n);
            *out++ = vertex(bJ, border, n);

            *out++ = vertex(aI, border, -n);
            *out++ = vertex(bI, border, n);
            *out++ = vertex(bJ, border, n);
        }
        std::free(extrude);
    }

    // The count moves once every vertex is in place; `needed` matches exactly what the two loops
    // wrote.
    _bufferCount += static_cast<int>(needed);
    _dirty = true;
    _extentDirty = true;
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color)
{
    // Both ends are reserved together, so a failure cannot leave half a line in the array.
    if (!reserveLineVertices(2))
        return;
    const Color4B c(color);
    _bufferGLLine[_bufferCountGLLine++] = vertex(from, c, Vec2());
    _bufferGLLine[_bufferCountGLLine++] = vertex(to, c, Vec2());
    _dirtyGLLine = true;
    _extentDirty = true;
}

// Drops the shapes but keeps the allocated memory, so refilling the node each frame need not
// allocate again.
void DrawNode::clear()
{
    _bufferCount = 0;
    _dirty = true;
    _bufferCountGLLine = 0;
    _dirtyGLLine = true;
    _extentDirty = true;
    _lineWidth = _defaultLineWidth;
}

// Computes the bounding box in the node's own space and the two colour flags that showsNothing()
// reads. With no vertices the box is empty at the origin.
void DrawNode::measureShapes()
{
    _extentDirty = false;
    _anyAlpha = false;
    _anyColourWithoutAlpha = false;
    bool first = true;
    float left = 0, right = 0, bottom = 0, top = 0;
    auto take = [&](const V2F_C4B_T2F* vertices, int count) {
        for (int i = 0; i < count; ++i) {
            const V2F_C4B_T2F& v = vertices[i];
            // The first vertex seeds the box. Starting from zero would pull in the origin: points
            // from x = 100 to 200 would measure 0 to 200.
            if (first) {
                left = right = v.vertices.x;
                bottom = top = v.vertices.y;
                first = false;
            }
            left = std::min(left, v.vertices.x);
            right = std::max(right, v.vertices.x);
            bottom = std::min(bottom, v.vertices.y);
            top = std::max(top, v.vertices.y);
            _anyAlpha |= v.colors.a != 0;
            _anyColourWithoutAlpha |= v.colors.a == 0 && (v.colors.r | v.colors.g | v.colors.b) != 0;
        }
    };
    take(_buffer, _bufferCount);
    take(_bufferGLLine, _bufferCountGLLine);
    _shapeBox = Rect(left, bottom, right - left, top - bottom);
}

// Relies on flags that measureShapes() has brought up to date. One vertex with alpha above 0
// settles the answer; otherwise the renderer decides from the program, the blend function and
// whether zero alpha also means zero colour.
bool DrawNode::showsNothing(const Renderer& renderer) const
{
    if (_anyAlpha) return false;
    // The node's own program multiplies colour by alpha, lines always draw
    // with it; a program set on the node may take a colour as it is, which
    // with alpha 0 still adds under a blend that takes the source so, or
    // ignore the vertex colour.
    const GLProgramCache* programs = GLProgramCache::getInstance();
    const GLProgram* own = programs ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR)
                                    : nullptr;
    const GLProgram* program = _glProgramState ? _glProgramState->getGLProgram() : own;
    return renderer.mayLeaveOutTransparent(program, _blendFunc, program == own || !_anyColourWithoutAlpha);
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || (!_bufferCount && !_bufferCountGLLine))
        return;
    // Must come before the test below, which uses both the box and the colour flags.
    if (_extentDirty)
        measureShapes();
    // Lines reach half their width past their ends.
    const float margin = std::max(_lineWidth, 1.0f) * 0.5f;
    // With a line width of 4 the margin is 2, so a box from 0 to 10 becomes -2 to 12, 14 wide.
    // Widths below 1 count as 1.
    const Rect box(_shapeBox.origin.x - margin, _shapeBox.origin.y - margin, _shapeBox.size.width + 2 * margin,
                   _shapeBox.size.height + 2 * margin);
    if (showsNothing(*renderer) || !Renderer::checkVisibility(Camera::getCullingView(), transform, box)) {
        renderer->addSkippedDrawable();
        return;
    }
    // Kept here rather than in the callbacks, whose captures then fit
    // without a heap allocation per frame.
    _drawTransform = transform;
    // The callbacks capture the bare node pointer and read the arrays and counts when they run, so
    // the node must outlive the queued commands.
    _drawFlags = flags;
    if (_bufferCount) {
        _customCommand.init(_globalZOrder, transform, flags);
        _customCommand.func = [this] { onDrawTriangles(_drawTransform, _drawFlags); };
        renderer->addCommand(&_customCommand);
    }
    if (_bufferCountGLLine) {
        _customCommandGLLine.init(_globalZOrder, transform, flags);
        _customCommandGLLine.func = [this] { onDrawLines(_drawTransform, _drawFlags); };
        renderer->addCommand(&_customCommandGLLine);
    }
}

// Leaves the vertex buffer bound and the attributes pointing into it, ready for a draw call; the
// caller unbinds it afterwards.
void DrawNode::bindArray(GLuint& vbo, const V2F_C4B_T2F* buffer, int capacity, bool& dirty, GLProgram* program)
{
    // Generated at the first draw, when a GL context is current. A new buffer has no storage yet,
    // so the upload is forced.
    if (!vbo) {
        glGenBuffers(1, &vbo);
        dirty = true;
    }
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, vbo);
    if (dirty) {
        // The whole capacity is sent, while the draw calls limit themselves to the vertices in
        // use.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F) * capacity), buffer,
                     GL_STREAM_DRAW);
        dirty = false;
    }

    // Attributes are described at every draw rather than kept in a vertex
    // array object, because the program (and so the coordinate's location)
    // can change between draws.
    const GLuint texCoord = texCoordLocation(program);
    // The mask holds one bit per attribute location, so a coordinate at location 3 adds the bit 8.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR | (1u << texCoord));
    constexpr GLsizei stride = sizeof(V2F_C4B_T2F);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, vertices)));
    // GL_TRUE normalizes the bytes, so a channel of 255 reaches the shader as 1.0.
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, colors)));
    glDispatch.vertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

void DrawNode::countDraw(int vertices)
{
    if (Renderer* renderer = _director ? _director->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(vertices);
    }
}

void DrawNode::onDrawTriangles(const Mat4& transform, uint32_t /*flags*/)
{
    // A node initialised before the director had a view gets its program here. If none can be had,
    // the triangles are not drawn.
    if (!_glProgramState)
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    if (!_glProgramState)
        return;
    _glProgramState->apply(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    bindArray(_vbo, _buffer, _bufferCapacity, _dirty, _glProgramState->getGLProgram());
    glDispatch.drawArrays(GL_TRIANGLES, 0, _bufferCount);
    // While a buffer is bound, GL reads attribute pointers as offsets into it, so later code that
    // passes client memory needs it unbound.
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    countDraw(_bufferCount);
}

// Uses the length program whatever program is set on the node, so a custom program affects the
// triangles alone. The built-in uniforms are set directly here, as no program state is involved.
void DrawNode::onDrawLines(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR)
                                  : nullptr;
    if (!program)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    bindArray(_vboGLLine, _bufferGLLine, _bufferCapacityGLLine, _dirtyGLLine, program);
    // GL refuses widths not above 0.
    glLineWidth(_lineWidth > 0.0f ? _lineWidth : 1.0f);
    glDispatch.drawArrays(GL_LINES, 0, _bufferCountGLLine);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    countDraw(_bufferCountGLLine);
}

} // namespace ember
