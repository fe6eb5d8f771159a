// Draw node: vertex counts, array growth and vertex contents without GL, and
// shapes drawn for real into an offscreen surface.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "RecordingNode.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/Scene.h"
#include "ember/renderer/Renderer.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;

// Reaches the growth step directly.
class GrowableDrawNode : public DrawNode
{
public:
    static GrowableDrawNode* create()
    {
        // The constructor is private, so nodes are made here and set up in two steps: init must
        // run before the node is used, and autorelease hands the reference to the pool, so a test
        // never releases the node itself.
        auto* node = new (std::nothrow) GrowableDrawNode();
        node->init();
        node->autorelease();
        return node;
    }
    using DrawNode::reserveLineVertices;
    using DrawNode::reserveTriangleVertices;

private:
    GrowableDrawNode() : DrawNode(DEFAULT_LINE_WIDTH) {}
};

// Counter-clockwise 10 x 10 square at the origin.
const std::vector<Vec2> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// n points on a circle: n - 2 fill triangles.
std::vector<Vec2> circle(int n)
{
    // The angle stops one step short of a full turn, so the last point never repeats the first:
    // circle(4) gives 0, 90, 180 and 270 degrees. The order is counter-clockwise, and n = 0 gives
    // an empty list.
    std::vector<Vec2> points;
    for (int i = 0; i < n; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        points.emplace_back(std::cos(angle) * 100.0f, std::sin(angle) * 100.0f);
    }
    return points;
}

class DrawNodeTest : public test::NodeTestBase
{
};

TEST_F(DrawNodeTest, FreshNodeReservesBothArraysAndHoldsNothing)
{
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    // These two starting capacities are the base of the growth arithmetic in
    // ArraysGrowByTheLargerOfNeedAndCapacity; changing either one changes the numbers there.
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    EXPECT_EQ(node->getLineVertexCapacity(), 256);
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getLineVertexCount(), 0);
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_FLOAT_EQ(node->getLineWidth(), 2.0f);
    EXPECT_FLOAT_EQ(DrawNode::create(5.0f)->getLineWidth(), 5.0f);
}

TEST_F(DrawNodeTest, PolygonVertexCounts)
{
    const Color4F opaque(1, 1, 1, 1);
    const Color4F clear(1, 1, 1, 0);
    struct Case
    {
        const char* what;
        std::vector<Vec2> points;
        float borderWidth;
        Color4F border;
        int vertices;
    };
    // For n points the fill takes 3 x (n - 2) vertices and the border 6 per edge, counting the
    // closing edge back to the first point. The square gives 6 + 24 = 30, the triangle 3 + 18 =
    // 21, and two points give no fill but 2 x 6 = 12. A border with zero alpha or a width of zero
    // or less adds nothing.
    const Case cases[] = {
        {"quad with a border", kSquare, 1.0f, opaque, 30},
        {"quad, transparent border", kSquare, 1.0f, clear, 6},
        {"quad, zero border width", kSquare, 0.0f, opaque, 6},
        {"quad, negative border width", kSquare, -1.0f, opaque, 6},
        {"triangle with a border", {{0, 0}, {10, 0}, {0, 10}}, 2.0f, opaque, 21},
        {"two points: border bands only", {{0, 0}, {10, 0}}, 1.0f, opaque, 12},
        {"two points without border", {{0, 0}, {10, 0}}, 0.0f, opaque, 0},
        {"one point is refused", {{0, 0}}, 1.0f, opaque, 0},
        {"no points are refused", {}, 1.0f, opaque, 0},
    };
    for (const Case& c : cases) {
        // A fresh node for each case, because drawPolygon appends and the counts would otherwise
        // add up.
        DrawNode* node = DrawNode::create();
        node->drawPolygon(c.points.data(), static_cast<int>(c.points.size()), Color4F(1, 0, 0, 1), c.borderWidth,
                          c.border);
        EXPECT_EQ(node->getTriangleVertexCount(), c.vertices) << c.what;
        // Borders are bands of triangles, so even a bordered polygon leaves the line array empty.
        EXPECT_EQ(node->getLineVertexCount(), 0) << c.what;
    }

    // Both refused calls go to the same node, so one count of zero at the end covers the two of
    // them.
    DrawNode* node = DrawNode::create();
    node->drawPolygon(nullptr, 4, Color4F(1, 0, 0, 1), 1.0f, opaque);
    node->drawPolygon(kSquare.data(), -3, Color4F(1, 0, 0, 1), 1.0f, opaque);
    EXPECT_EQ(node->getTriangleVertexCount(), 0) << "null and negative counts are refused";
}

TEST_F(DrawNodeTest, ArraysGrowByTheLargerOfNeedAndCapacity)
{
    // One node serves all steps, so each expected count includes the polygons before it.
    DrawNode* node = DrawNode::create();
    const Color4F red(1, 0, 0, 1);
    struct Step
    {
        int points; // a fill of 3 x points - 6 vertices
        int count;
        int capacity;
    };
    // Growth adds the larger of the whole request and the current capacity, not just the
    // shortfall: 600 vertices overflow 512 by 88, yet the array grows by 600. Then 172 points add
    // 510 and fit, 36 points add 102 and force a doubling, and 3 points add 3.
    const Step steps[] = {
        {202, 600, 1112},  // 512 + 600
        {172, 1110, 1112}, // fits
        {36, 1212, 2224},  // 1112 + max(102, 1112)
        {3, 1215, 2224},
    };
    for (const Step& step : steps) {
        const std::vector<Vec2> points = circle(step.points);
        node->drawPolygon(points.data(), step.points, red, 0.0f, red);
        EXPECT_EQ(node->getTriangleVertexCount(), step.count);
        EXPECT_EQ(node->getTriangleVertexCapacity(), step.capacity);
    }

    // Each line takes two vertices, so 128 lines fill the 256 slots without growth.
    for (int i = 0; i < 128; ++i)
        node->drawLine(Vec2(0, 0), Vec2(1, 1), red);
    EXPECT_EQ(node->getLineVertexCount(), 256);
    EXPECT_EQ(node->getLineVertexCapacity(), 256) << "exactly full";
    // Two more vertices are less than the capacity of 256, so the array doubles.
    node->drawLine(Vec2(0, 0), Vec2(1, 1), red);
    EXPECT_EQ(node->getLineVertexCapacity(), 512);

    // clear keeps the capacity and restores the width given at creation.
    node->setLineWidth(7.0f);
    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getLineVertexCount(), 0);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 2224);
    EXPECT_EQ(node->getLineVertexCapacity(), 512);
    // The width was set to 7 before clear, so reading 2 here proves a reset and not merely an
    // untouched default.
    EXPECT_FLOAT_EQ(node->getLineWidth(), 2.0f);

    // A request that cannot be met leaves the array as it was.
    GrowableDrawNode* growable = GrowableDrawNode::create();
    // The argument is the number of extra vertices wanted. Zero succeeds without growing, which
    // the check for 512 below confirms.
    EXPECT_TRUE(growable->reserveTriangleVertices(0));
    EXPECT_FALSE(growable->reserveTriangleVertices(-1));
    // Adding INT_MAX to the capacity of 512 would not fit in an int, so the request has to be
    // turned down before any size is computed from it.
    EXPECT_FALSE(growable->reserveTriangleVertices(INT_MAX));
    EXPECT_FALSE(growable->reserveLineVertices(INT_MAX));
    EXPECT_EQ(growable->getTriangleVertexCapacity(), 512);
    EXPECT_EQ(growable->getLineVertexCapacity(), 256);
    // The node still works after the refusals: 512 + max(3000, 512) = 3512.
    EXPECT_TRUE(growable->reserveTriangleVertices(3000));
    EXPECT_EQ(growable->getTriangleVertexCapacity(), 3512);
}

TEST_F(DrawNodeTest, FillIsAFanAndTheBorderIsCentredOnTheEdges)
{
    DrawNode* node = DrawNode::create();
    node->drawPolygon(kSquare.data(), 4, Color4F(0.5f, 1.0f, 0.0f, 1.0f), 1.0f, Color4F(0.0f, 0.0f, 1.0f, 0.25f));
    // An assertion rather than an expectation, since the loops below index the array up to vertex
    // 11.
    ASSERT_EQ(node->getTriangleVertexCount(), 30);
    const V2F_C4B_T2F* v = node->getTriangleVertices();

    // Fan from the first point: (0, 1, 2), (0, 2, 3).
    const int fan[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].vertices.x, kSquare[fan[i]].x) << i;
        EXPECT_FLOAT_EQ(v[i].vertices.y, kSquare[fan[i]].y) << i;
        // Channels are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 127. In the
        // border, an alpha of 0.25 gives 63.75 and so 63.
        EXPECT_EQ(v[i].colors, Color4B(127, 255, 0, 255)) << "truncated, " << i;
        EXPECT_FLOAT_EQ(v[i].texCoords.u, 0.0f);
        EXPECT_FLOAT_EQ(v[i].texCoords.v, 0.0f);
    }

    // First edge (0,0) -> (10,0): its normal (0, 1) points inward; the
    // corners are mitred by (1, 1) at (0,0) and (-1, 1) at (10,0).
    struct Expected
    {
        float x, y, u, v;
    };
    // The a points lie at the corner minus mitre times width, the b points at the corner plus it:
    // a1 = (10, 0) - (-1, 1) = (11, -1) and b1 = (9, 1). The texture coordinates carry the plain
    // edge normal, negative on the a side, not the mitre.
    const Expected band[6] = {
        {-1, -1, 0, -1}, {11, -1, 0, -1}, {9, 1, 0, 1}, // a0, a1, b1
        {-1, -1, 0, -1}, {1, 1, 0, 1},    {9, 1, 0, 1}, // a0, b0, b1
    };
    for (int i = 0; i < 6; ++i) {
        // Border vertices follow the 6 fill vertices, so the first edge occupies 6 to 11.
        const V2F_C4B_T2F& vertex = v[6 + i];
        EXPECT_NEAR(vertex.vertices.x, band[i].x, 1e-5f) << i;
        EXPECT_NEAR(vertex.vertices.y, band[i].y, 1e-5f) << i;
        EXPECT_NEAR(vertex.texCoords.u, band[i].u, 1e-6f) << i;
        EXPECT_NEAR(vertex.texCoords.v, band[i].v, 1e-6f) << i;
        EXPECT_EQ(vertex.colors, Color4B(0, 0, 255, 63)) << i;
    }

    node->drawLine(Vec2(1, 2), Vec2(3, 4), Color4F(1, 0, 0, 1));
    ASSERT_EQ(node->getLineVertexCount(), 2);
    const V2F_C4B_T2F* line = node->getLineVertices();
    EXPECT_FLOAT_EQ(line[0].vertices.x, 1.0f);
    EXPECT_FLOAT_EQ(line[1].vertices.y, 4.0f);
    EXPECT_EQ(line[1].colors, Color4B(255, 0, 0, 255));
}

TEST_F(DrawNodeTest, DegenerateEdgesGiveFiniteBorders)
{
    // A repeated point: the zero edge between the copies has a zero normal.
    const Vec2 repeated[4] = {{0, 0}, {0, 0}, {10, 0}, {0, 10}};
    DrawNode* node = DrawNode::create();
    node->drawPolygon(repeated, 4, Color4F(1, 0, 0, 1), 1.0f, Color4F(0, 0, 1, 1));
    // The zero-length edge still gets its 6 vertices, so the count matches an ordinary quad.
    ASSERT_EQ(node->getTriangleVertexCount(), 30);
    // Vertices 6 to 11 belong to the edge between the two copies. Dividing by its zero length
    // would give NaN, which fails these comparisons.
    for (int i = 6; i < 12; ++i) {
        EXPECT_FLOAT_EQ(node->getTriangleVertices()[i].texCoords.u, 0.0f) << i;
        EXPECT_FLOAT_EQ(node->getTriangleVertices()[i].texCoords.v, 0.0f) << i;
    }

    // Two points: each edge turns straight back on the other, which has no
    // mitre; the band ends square instead of at infinity.
    const Vec2 segment[2] = {{0, 0}, {10, 0}};
    DrawNode* spike = DrawNode::create();
    spike->drawPolygon(segment, 2, Color4F(1, 0, 0, 1), 1.0f, Color4F(0, 0, 1, 1));
    ASSERT_EQ(spike->getTriangleVertexCount(), 12);
    // There is no fill here, so the border starts at index 0.
    for (int i = 0; i < 12; ++i) {
        const V2F_C4B_T2F& vertex = spike->getTriangleVertices()[i];
        EXPECT_TRUE(std::isfinite(vertex.vertices.x) && std::isfinite(vertex.vertices.y)) << i;
        // The absolute value covers both sides of the band, at y = -1 and y = 1.
        EXPECT_NEAR(std::fabs(vertex.vertices.y), 1.0f, 1e-5f) << "one border width off the line, " << i;
    }
}

// --- drawn for real -------------------------------------------------------------

class DrawNodeRenderTest : public test::DrawSceneTest
{
};

TEST_F(DrawNodeRenderTest, PolygonsBordersAndLinesReachTheScreen)
{
    Scene* scene = Scene::create();

    // A red square (10..30) with a green border 2 wide on each side.
    DrawNode* shapes = DrawNode::create();
    const Vec2 square[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    shapes->drawPolygon(square, 4, Color4F(1, 0, 0, 1), 2.0f, Color4F(0, 1, 0, 1));
    // A blue line along the pixel row 50.
    shapes->drawLine(Vec2(36, 50.5f), Vec2(60, 50.5f), Color4F(0, 0, 1, 1));
    scene->addChild(shapes);

    // Vertices are in node space, premultiplied by the shader.
    DrawNode* moved = test::rectangleNode(0, 0, 10, 10, Color4F(1, 1, 1, 0.5f));
    moved->setPosition(Vec2(40, 10));
    scene->addChild(moved);

    // Nothing to draw: no command, no draw call.
    scene->addChild(DrawNode::create());

    director->runWithScene(scene);
    // The pixels are only there once a frame has run, so every change to the scene below is
    // followed by another mainLoop before it is checked.
    director->mainLoop();

    expectPixel(20, 20, kRed, "fill");
    expectPixel(10, 20, kGreen, "border on the edge");
    expectPixel(8, 20, kGreen, "border outside the edge");
    // The border spans x from 8 to 12 on the left edge and is appended after the fill, so it
    // covers the fill's outer 2 units.
    expectPixel(11, 20, kGreen, "border inside the edge");
    expectPixel(6, 20, kBlack, "beyond the border");
    // This pixel lies left of the bottom band and below the left one; only the mitre, which
    // reaches out to (8, 8), fills it.
    expectPixel(8, 9, kGreen, "mitred corner");
    expectPixel(48, 50, kBlue, "line");
    expectPixel(48, 45, kBlack, "beside the line");
    expectPixel(34, 50, kBlack, "before the line starts");
    // The node's own square 0..10 lands on x 40..50 and y 10..20. White at half alpha over black
    // leaves 127.
    expectPixel(45, 15, {127, 127, 127}, "half-transparent white, moved by the node");
    expectPixel(35, 15, kBlack, "left of the moved node");
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 3) << "triangles and lines, then the moved fill";

    // Shapes added later show at the next frame; clear removes all.
    shapes->drawPolygon(std::vector<Vec2>{{40, 40}, {50, 40}, {50, 50}}.data(), 3, Color4F(0, 0, 1, 1), 0.0f,
                        Color4F(0, 0, 1, 1));
    // The point list was a temporary that is gone by now, so this frame draws from the vertices
    // the node stored.
    director->mainLoop();
    expectPixel(48, 42, kBlue, "appended triangle");
    expectPixel(20, 20, kRed, "earlier fill kept");

    shapes->clear();
    director->mainLoop();
    expectPixel(20, 20, kBlack, "cleared");
    expectPixel(48, 50, kBlack, "line cleared");
    // The cleared node stays in the scene but, like the empty one, adds no draw call.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1) << "only the moved node";
    // GL keeps an error flag until it is read, so one check at the end covers the earlier frames
    // too.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace ember
