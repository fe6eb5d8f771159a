// A node that draws untextured vector shapes: filled polygons with an
// optional smooth border, and plain lines. Shapes pile up in node space until
// clear(); each frame the node queues one custom command per non-empty array
// (triangles, lines), and each command uploads its array only after a change
// and draws it in one call.
#pragma once

#include <cstdint>

#include <GLES2/gl2.h>

#include "ember/2d/Node.h"
#include "ember/math/Colors.h"
#include "ember/math/Geometry.h"
#include "ember/math/Vec2.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class GLProgram;

class DrawNode : public Node
{
public:
    // Labels and widget stencils use this width.
    static constexpr float DEFAULT_LINE_WIDTH = 2.0f;
    // Vertices reserved by init.
    static constexpr int INITIAL_TRIANGLE_VERTICES = 512;
    static constexpr int INITIAL_LINE_VERTICES = 256;

    static DrawNode* create(float lineWidth = DEFAULT_LINE_WIDTH);

    // Needs no GL context: the program state is taken now when the director
    // has a view, else at the first draw; GL buffers are made at the first
    // draw.
    bool init() override;

    // A fan fill from verts[0] (count - 2 triangles) and, when the border is
    // visible (alpha and width above 0), a band `borderWidth` wide on each
    // side of every edge. Null points or fewer than 2 are refused with a log
    // line; with 2 only the border is drawn.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);

    // Forgets every shape (the capacity stays) and restores the line width
    // given at creation.
    void clear();

    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    float getLineWidth() const { return _lineWidth; }

    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

    // The arrays as built so far (three vertices per triangle, two per line).
    int getTriangleVertexCount() const { return _bufferCount; }
    int getTriangleVertexCapacity() const { return _bufferCapacity; }
    const V2F_C4B_T2F* getTriangleVertices() const { return _buffer; }
    int getLineVertexCount() const { return _bufferCountGLLine; }
    int getLineVertexCapacity() const { return _bufferCapacityGLLine; }
    const V2F_C4B_T2F* getLineVertices() const { return _bufferGLLine; }

protected:
    explicit DrawNode(float lineWidth);
    ~DrawNode() override;

    // Makes room for `n` more vertices: capacity grows by max(n, capacity).
    // False (array unchanged) when `n` is negative or the memory is not there.
    bool reserveTriangleVertices(int n);
    bool reserveLineVertices(int n);

    // Run by the renderer at each command's turn.
    virtual void onDrawTriangles(const Mat4& transform, uint32_t flags);
    virtual void onDrawLines(const Mat4& transform, uint32_t flags);

private:
    static bool reserve(V2F_C4B_T2F*& buffer, int& capacity, int count, int n);
    // Uploads when dirty and points the program's attributes at the buffer.
    void bindArray(GLuint& vbo, const V2F_C4B_T2F* buffer, int capacity, bool& dirty, GLProgram* program);
    void countDraw(int vertices);
    // The box and colours of every shape, taken again after a change.
    void measureShapes();
    // True when no shape would change a pixel (all wholly transparent).
    bool showsNothing(const Renderer& renderer) const;

    GLuint _vbo = 0;
    GLuint _vboGLLine = 0;

    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;

    int _bufferCapacityGLLine = 0;
    int _bufferCountGLLine = 0;
    V2F_C4B_T2F* _bufferGLLine = nullptr;

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    CustomCommand _customCommand;
    CustomCommand _customCommandGLLine;

    // The transform and flags of the last draw, for the callbacks.
    Mat4 _drawTransform;
    uint32_t _drawFlags = 0;

    bool _dirty = false;
    bool _dirtyGLLine = false;

    // What measureShapes found: the drawing leaves out what would not show.
    bool _extentDirty = false;
    Rect _shapeBox;
    bool _anyAlpha = false;
    bool _anyColourWithoutAlpha = false;

    float _lineWidth;
    float _defaultLineWidth;
};

} // namespace ember
