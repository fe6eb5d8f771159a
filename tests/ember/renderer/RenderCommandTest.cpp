/*
 * Checks what render commands work out when they are initialised and how a queue files them,
 * mostly without drawing or needing a real program. A command derives its material id and its
 * counts in init, and the queue later picks a group from the order and the flags. Group commands
 * differ in that they take a queue id from the Director's renderer and hand it back when
 * destroyed. The quad commands share one static index array, so the test of its growth depends on
 * no earlier test having made it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include <xxhash.h>

#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GroupCommand.h"
#include "ember/renderer/QuadCommand.h"
#include "ember/renderer/RenderQueue.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/TrianglesCommand.h"

using namespace ember;

namespace {

// Material ids hash only the state's address, so these never dereference.
GLProgramState* fakeState(uintptr_t address)
{
    return reinterpret_cast<GLProgramState*>(address);
}

// Builds the hashed record by hand, so a change of layout in the command shows up as a different
// id. Texture, source and destination factor fill bytes 0 to 11, and the state's address fills
// bytes 16 to 23.
uint32_t expectedMaterialID(uint32_t texture, BlendFunc blend, GLProgramState* state)
{
    // The zero fill matters: bytes 12 to 15 are padding that is hashed too, and stray values there
    // would give equal materials different ids.
    unsigned char record[24] = {};
    const uint32_t words[3] = {texture, blend.src, blend.dst};
    // Widening the address to 64 bits keeps the record at 24 bytes where pointers are shorter.
    const uint64_t address = reinterpret_cast<uintptr_t>(state);
    std::memcpy(record, words, sizeof(words));
    std::memcpy(record + 16, &address, sizeof(address));
    return XXH32(record, sizeof(record), 0);
}

Mat4 translation(float x, float y)
{
    Mat4 m;
    // Matrices are stored by column, so elements 12 and 13 are the x and y translation.
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

} // namespace

TEST(TrianglesCommandTest, MaterialIdHashesTextureBlendAndStateIdentity)
{
    V3F_C4B_T2F verts[3];
    unsigned short indices[7] = {0, 1, 2, 0, 1, 2, 0};
    TrianglesCommand::Triangles triangles{verts, indices, 3, 7};

    TrianglesCommand a;
    a.init(0.0f, 7, fakeState(0x1000), BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4::IDENTITY, 0);
    EXPECT_EQ(a.getMaterialID(), expectedMaterialID(7, BlendFunc::ALPHA_PREMULTIPLIED, fakeState(0x1000)));
    EXPECT_EQ(a.getIndexCount(), 6) << "7 indices keep the 6 of whole triangles";
    EXPECT_EQ(a.getType(), RenderCommand::Type::TRIANGLES);

    const uint32_t first = a.getMaterialID();
    // The same command is initialised again, so this also shows that the id is computed afresh and
    // not combined with the earlier one.
    a.init(0.0f, 7, fakeState(0x1000), BlendFunc::ALPHA_PREMULTIPLIED, triangles, translation(5, 5), 0);
    EXPECT_EQ(a.getMaterialID(), first) << "the model-view is not part of the material";
    a.init(0.0f, 7, fakeState(0x1000), BlendFunc{GL_ONE, GL_ONE}, triangles, Mat4::IDENTITY, 0);
    EXPECT_NE(a.getMaterialID(), first);
    EXPECT_EQ(a.getMaterialID(), expectedMaterialID(7, BlendFunc{GL_ONE, GL_ONE}, fakeState(0x1000)));

    TrianglesCommand same, otherState;
    // Global order and model-view both differ from the first command, yet the id is the same. A
    // difference in position therefore does not by itself keep two commands out of one batch.
    same.init(3.0f, 7, fakeState(0x1000), BlendFunc::ALPHA_PREMULTIPLIED, triangles, translation(1, 2), 0);
    otherState.init(0.0f, 7, fakeState(0x2000), BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4::IDENTITY, 0);
    EXPECT_EQ(same.getMaterialID(), first);
    EXPECT_NE(otherState.getMaterialID(), first) << "equal programs in distinct state objects never batch";
}

TEST(QuadCommandTest, SharedIndexArrayGrowsByAQuarterAndRefillsInQuadOrder)
{
    // A capacity of -1 means that no array has been made yet. The sizes below hold only when this
    // test is the first to make it, so otherwise it is skipped.
    if (QuadCommand::getSharedIndexCapacity() != -1) {
        GTEST_SKIP() << "the shared quad indices were already made in this process";
    }
    std::vector<V3F_C4B_T2F_Quad> quads(500);

    QuadCommand first;
    // Ten quads have 10 * 4 = 40 vertices and 10 * 6 = 60 indices, but the first array is made far
    // larger than that, with 2560 entries.
    first.init(0.0f, 1, fakeState(0x1000), BlendFunc::DISABLE, quads.data(), 10, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 2560);
    EXPECT_EQ(first.getIndexSize(), 2560);
    EXPECT_EQ(first.getVertexCount(), 40);
    EXPECT_EQ(first.getIndexCount(), 60);

    QuadCommand second;
    // 500 quads need 3000 indices, more than the 2560 there are. The array grows to that need plus
    // a quarter, 3000 * 1.25 = 3750, which is room for 625 quads.
    second.init(0.0f, 1, fakeState(0x1000), BlendFunc::DISABLE, quads.data(), 500, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 3750);
    EXPECT_EQ(second.getIndexSize(), 3750);

    QuadCommand third;
    third.init(0.0f, 1, fakeState(0x1000), BlendFunc::DISABLE, quads.data(), 10, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 3750);
    // This command fits in the existing array, so the index size is its own 60. The two commands
    // that made the array or enlarged it report the full capacity instead.
    EXPECT_EQ(third.getIndexSize(), 60);

    const unsigned short* indices = QuadCommand::getSharedIndices();
    // Two triangles make a quad, and both use the edge between vertices 1 and 2.
    const unsigned short firstQuad[6] = {0, 1, 2, 3, 2, 1};
    // Quad 624 starts at vertex 624 * 4 = 2496, and its indices fill entries 3744 to 3749, the
    // last ones in the array. This shows that growing filled the new part as well.
    const unsigned short lastQuad[6] = {2496, 2497, 2498, 2499, 2498, 2497}; // quad 624 of 625
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(indices[i], firstQuad[i]);
        EXPECT_EQ(indices[624 * 6 + i], lastQuad[i]);
    }
    // Commands point into the shared array and hold no copy of it.
    EXPECT_EQ(third.getIndices(), indices);
}

TEST(QuadCommandTest, MoreQuadsThanTheIndexArrayCanReachDrawNothing)
{
    std::vector<V3F_C4B_T2F_Quad> quads(QuadCommand::kMaxQuads + 1);
    QuadCommand command;
    // Indices are unsigned short and cannot name a vertex past 65535. One quad over the limit
    // empties the whole command instead of drawing a part of it.
    command.init(0.0f, 1, fakeState(0x1000), BlendFunc::DISABLE, quads.data(), QuadCommand::kMaxQuads + 1,
                 Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getIndexCount(), 0);
    EXPECT_EQ(command.getVertexCount(), 0);

    // The limit itself is allowed, and the same command recovers from the refused init. The
    // capacity check makes sure that the array really holds all these indices.
    command.init(0.0f, 1, fakeState(0x1000), BlendFunc::DISABLE, quads.data(), QuadCommand::kMaxQuads,
                 Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getIndexCount(), QuadCommand::kMaxQuads * 6);
    EXPECT_LE(command.getIndexCount(), QuadCommand::getSharedIndexCapacity());
}

TEST(RenderCommandTest, ThreeDFlagAndDepthFollowTheVisitFlags)
{
    CustomCommand command;
    // The flag passed to init is what marks the command as 3D; the identity matrix plays no part
    // in it.
    command.init(2.0f, Mat4::IDENTITY, FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_FLOAT_EQ(command.getGlobalOrder(), 2.0f);

    command.init(-1.0f);
    EXPECT_TRUE(command.is3D()) << "the order-only init keeps the 3D flag";
    EXPECT_FLOAT_EQ(command.getGlobalOrder(), -1.0f);

    // The full init sets the flag anew from its argument, so a reused command does not stay 3D by
    // accident.
    command.init(0.0f, Mat4::IDENTITY, 0);
    EXPECT_FALSE(command.is3D());
    EXPECT_FLOAT_EQ(command.getDepth(), 0.0f);
}

// A non-zero order decides the group alone, whatever the flags say. At order zero a 2D command
// goes to GLOBALZ_ZERO even if it is transparent, and a 3D command is split by transparency.
TEST(RenderQueueTest, FilesByOrderAndFlagsAndSortsOnlyTheOrderedGroups)
{
    struct Case
    {
        float order;
        bool is3D;
        bool transparent;
        RenderQueue::Group group;
    };
    const Case cases[] = {
        {-2.0f, false, true, RenderQueue::GLOBALZ_NEG},
        {-1.0f, true, false, RenderQueue::GLOBALZ_NEG},
        {0.0f, false, true, RenderQueue::GLOBALZ_ZERO},
        {0.0f, true, false, RenderQueue::OPAQUE_3D},
        {0.0f, true, true, RenderQueue::TRANSPARENT_3D},
        {3.0f, true, true, RenderQueue::GLOBALZ_POS},
        {1.0f, false, true, RenderQueue::GLOBALZ_POS},
    };
    // The vector gets its full size at once because the queue keeps pointers to its elements, and
    // growing it later would move them.
    std::vector<CustomCommand> commands(std::size(cases));
    RenderQueue queue;
    for (size_t i = 0; i < std::size(cases); ++i) {
        commands[i].init(cases[i].order);
        commands[i].set3D(cases[i].is3D);
        commands[i].setTransparent(cases[i].transparent);
        queue.push_back(&commands[i]);
    }
    EXPECT_EQ(queue.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& group = queue.getSubQueue(cases[i].group);
        EXPECT_NE(std::find(group.begin(), group.end(), &commands[i]), group.end()) << "case " << i;
    }

    // The positive group was filled with order 3 and then order 1, so sorting has to swap them:
    // case 6 comes before case 5. The negative group was already in order, -2 before -1, and must
    // stay so.
    queue.sort();
    EXPECT_EQ(queue.getSubQueue(RenderQueue::GLOBALZ_NEG)[0], &commands[0]);
    EXPECT_EQ(queue.getSubQueue(RenderQueue::GLOBALZ_POS)[0], &commands[6]);
    EXPECT_EQ(queue.getSubQueue(RenderQueue::GLOBALZ_POS)[1], &commands[5]);

    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
}

TEST(GroupCommandTest, IdsComeBackForReuse)
{
    Director* director = Director::getInstance();
    ASSERT_NE(director, nullptr);
    Renderer* renderer = director->getRenderer();
    ASSERT_NE(renderer, nullptr);

    // The id is kept outside the block so that it can be compared after both groups have been
    // destroyed and their ids released.
    int firstID = 0;
    {
        GroupCommand group;
        firstID = group.getRenderQueueID();
        // An id is taken on construction, before init is called, and it is never 0 for this group.
        EXPECT_GT(firstID, 0);
        group.init(1.0f);
        EXPECT_EQ(group.getRenderQueueID(), firstID) << "re-initialising takes the same id again";
        GroupCommand other;
        EXPECT_NE(other.getRenderQueueID(), firstID);
    }
    // Counted while the released ids are free, so that taking one of them can be shown not to add
    // a queue.
    const size_t queues = renderer->getRenderQueueCount();
    GroupCommand again;
    const int reused = again.getRenderQueueID();
    // Two ids were released above, and either may be handed out first.
    EXPECT_TRUE(reused == firstID || reused == firstID + 1) << reused;
    EXPECT_EQ(renderer->getRenderQueueCount(), queues) << "no new queue while one is free";

    // A double release must not hand one id to two groups.
    renderer->getGroupCommandManager()->releaseGroupID(reused);
    renderer->getGroupCommandManager()->releaseGroupID(reused);
    // Had the second release put the id on the free list twice, these two calls would return the
    // same number and two groups would fill one queue.
    const int a = renderer->getGroupCommandManager()->getGroupID();
    const int b = renderer->getGroupCommandManager()->getGroupID();
    EXPECT_NE(a, b);
    // These ids were taken straight from the manager, so no group command gives them back on
    // destruction.
    renderer->getGroupCommandManager()->releaseGroupID(a);
    renderer->getGroupCommandManager()->releaseGroupID(b);
    Director::destroyInstance();
}

TEST(GLProgramStateNames, AlphaPlaneTexturesUseTheirProgramVariants)
{
    struct Case
    {
        const char* name;
        bool hasAlpha;
        const char* expected;
    };
    // A name with a variant is replaced only when the texture has an alpha plane: the last row has
    // a variant, as the second row shows, but keeps its name. ShaderPositionColor has none and is
    // returned unchanged even with the flag set. The leading # belongs to the expected name.
    const Case cases[] = {
        {"ShaderPositionTextureColor", true, "#ShaderETC1ASPositionTextureColor"},
        {"ShaderPositionTextureColor_noMVP", true, "#ShaderETC1ASPositionTextureColor_noMVP"},
        {"ShaderUIGrayScale", true, "#ShaderETC1ASPositionTextureGray_noMVP"},
        {"ShaderPositionColor", true, "ShaderPositionColor"},
        {"ShaderPositionTextureColor_noMVP", false, "ShaderPositionTextureColor_noMVP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GLProgramState::getProgramNameForAlphaTexture(c.name, c.hasAlpha), c.expected) << c.name;
    }
}
