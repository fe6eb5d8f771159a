// Primitive collection; drawing itself needs GL and is left to the frame.
#include "ember/3d/navmesh/NavMeshDebugDraw.h"

#include <gtest/gtest.h>

namespace ember {
namespace {

TEST(NavMeshDebugDrawTest, PrimitiveKindsMapToGLTypes)
{
    struct Case
    {
        int kind;
        GLenum type;
    };
    const Case cases[] = {
        {DU_DRAW_POINTS, GL_POINTS},
        {DU_DRAW_LINES, GL_LINES},
        {DU_DRAW_TRIS, GL_TRIANGLES},
        // Quads have no GL ES type: they become points, which are not drawn.
        {DU_DRAW_QUADS, GL_POINTS},
        {7, GL_POINTS},
    };
    // Each case gets a fresh drawer, so the primitive at index 0 is the one just made. The last
    // case passes 7, a value outside the enum, to reach the fallback.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        NavMeshDebugDraw dd;
        dd.begin(static_cast<duDebugDrawPrimitives>(c.kind), 3.0f);
        dd.vertex(1, 2, 3, duRGBA(0, 0, 0, 255));
        dd.end();
        ASSERT_EQ(dd.getPrimitives().size(), 1u);
        EXPECT_EQ(dd.getPrimitives()[0].type, c.type);
        EXPECT_FLOAT_EQ(dd.getPrimitives()[0].size, 3.0f);
    }
}

TEST(NavMeshDebugDrawTest, VerticesTakeTheirColourRedLowest)
{
    NavMeshDebugDraw dd;
    dd.begin(DU_DRAW_LINES);
    // duRGBA packs red into the lowest byte, and the drawer turns bytes into floats: 51 / 255 =
    // 0.2 and 102 / 255 = 0.4. Four different values would expose swapped channels.
    dd.vertex(1, 2, 3, duRGBA(255, 0, 51, 102));
    const float pos[3] = {4, 5, 6};
    const float uv[2] = {0.5f, 0.5f};
    // Uses the overload that takes arrays and a texture coordinate; position and colour must
    // arrive as they do through the plain one.
    dd.vertex(pos, duRGBA(0, 255, 0, 255), uv);
    dd.end();

    ASSERT_EQ(dd.getVertices().size(), 2u);
    const NavMeshDebugDraw::Vertex& v = dd.getVertices()[0];
    EXPECT_EQ(v.position[0], 1.0f);
    EXPECT_EQ(v.position[2], 3.0f);
    EXPECT_FLOAT_EQ(v.color[0], 1.0f);
    EXPECT_FLOAT_EQ(v.color[1], 0.0f);
    EXPECT_FLOAT_EQ(v.color[2], 0.2f);
    EXPECT_FLOAT_EQ(v.color[3], 0.4f);
    EXPECT_EQ(dd.getVertices()[1].position[1], 5.0f);
    EXPECT_FLOAT_EQ(dd.getVertices()[1].color[1], 1.0f);
}

TEST(NavMeshDebugDrawTest, PrimitivesKeepTheirRangeAndDepthMask)
{
    NavMeshDebugDraw dd;
    // Without an open primitive vertices are dropped and end does nothing.
    dd.vertex(0, 0, 0, 0);
    dd.end();
    EXPECT_TRUE(dd.getVertices().empty());
    EXPECT_TRUE(dd.getPrimitives().empty());

    // The mask is set before begin and switched back only after end, so each primitive should
    // carry the value that held while it was open.
    dd.depthMask(false);
    dd.begin(DU_DRAW_TRIS);
    for (int i = 0; i < 3; ++i)
        dd.vertex(static_cast<float>(i), 0, 0, 0);
    // A second begin while open is ignored: the vertices stay in the first.
    dd.begin(DU_DRAW_LINES);
    dd.vertex(3, 0, 0, 0);
    dd.end();
    dd.depthMask(true);
    dd.begin(DU_DRAW_LINES);
    dd.vertex(4, 0, 0, 0);
    dd.vertex(5, 0, 0, 0);
    dd.end();

    ASSERT_EQ(dd.getPrimitives().size(), 2u);
    const NavMeshDebugDraw::Primitive& first = dd.getPrimitives()[0];
    EXPECT_EQ(first.type, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_FALSE(first.depthMask);
    EXPECT_EQ(first.start, 0u);
    // The range is half open: three vertices plus the one after the ignored begin make [0, 4), and
    // the second primitive continues at 4 with two more, [4, 6).
    EXPECT_EQ(first.end, 4u);
    const NavMeshDebugDraw::Primitive& second = dd.getPrimitives()[1];
    EXPECT_TRUE(second.depthMask);
    EXPECT_EQ(second.start, 4u);
    EXPECT_EQ(second.end, 6u);

    dd.clear();
    EXPECT_TRUE(dd.getVertices().empty());
    EXPECT_TRUE(dd.getPrimitives().empty());
}

// The first primitive has 70000 vertices, more than the 65535 a 16-bit index can hold. A start cut
// to 16 bits would read 70000 - 65536 = 4464 instead.
TEST(NavMeshDebugDrawTest, RangesBeyondSixteenBitsStayExact)
{
    NavMeshDebugDraw dd;
    dd.begin(DU_DRAW_LINES);
    for (int i = 0; i < 70000; ++i)
        dd.vertex(0, 0, 0, 0);
    dd.end();
    dd.begin(DU_DRAW_LINES);
    dd.vertex(0, 0, 0, 0);
    dd.vertex(1, 0, 0, 0);
    dd.end();
    ASSERT_EQ(dd.getPrimitives().size(), 2u);
    EXPECT_EQ(dd.getPrimitives()[1].start, 70000u);
    EXPECT_EQ(dd.getPrimitives()[1].end, 70002u);
}

} // namespace
} // namespace ember
