// Quad bookkeeping of the texture atlas (no GL needed: the buffers are made
// by the first draw), and one real draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/math/Geometry.h"
#include "ember/renderer/GLExtensions.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"
#include "support/HeadlessGL.h"

namespace ember {
namespace {

// A quad recognisable by its id (the top-left x); id 0 is a zeroed quad.
V3F_C4B_T2F_Quad quadWithId(int id)
{
    // The braces zero every field, so quadWithId(0) looks just like the room an atlas has zeroed.
    V3F_C4B_T2F_Quad quad {};
    quad.tl.vertices.x = static_cast<float>(id);
    quad.br.vertices.y = static_cast<float>(id);
    return quad;
}

// Reads one corner only. Whole numbers this small pass through float unchanged, so the cast gives
// back the exact id.
int idOf(const V3F_C4B_T2F_Quad& quad)
{
    return static_cast<int>(quad.tl.vertices.x);
}

// Ids of the quads in use.
std::vector<int> idsInUse(TextureAtlas* atlas)
{
    std::vector<int> ids;
    // Fetching the quads marks the atlas dirty, so a test that cares about the flag must read it
    // before calling this.
    const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i) ids.push_back(idOf(quads[i]));
    return ids;
}

// An atlas of `capacity` holding quads with the given ids from index 0.
TextureAtlas* atlasWith(const std::vector<int>& ids, ssize_t capacity)
{
    // The pool owns the atlas, and the fixtures clear the pool in TearDown, so tests never release
    // it. A null texture is enough while nothing is drawn.
    TextureAtlas* atlas = TextureAtlas::createWithTexture(nullptr, capacity);
    // Each update lands on the index equal to the current total and so raises the total by one.
    // `ids` must not be longer than `capacity`, or the surplus updates are refused.
    for (size_t i = 0; i < ids.size(); ++i) atlas->updateQuad(quadWithId(ids[i]), static_cast<ssize_t>(i));
    // Filling marked the atlas dirty. Clearing the flag means that a later true can only come from
    // the operation under test.
    atlas->setDirty(false);
    return atlas;
}

// One row of the table: the ids to start with, one operation, and the verdict and ids it must
// give. In refused rows `after` equals `before`, as a refusal may not leave a half-done change.
struct QuadCase
{
    const char* name;
    std::vector<int> before;
    // Returns the atlas's own verdict, which the test compares with `accepted`.
    std::function<bool(TextureAtlas*)> operation;
    bool accepted;
    std::vector<int> after;
};

// gtest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const QuadCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextureAtlasQuadTest : public testing::TestWithParam<QuadCase>
{
protected:
    // Releases the atlas of the finished row, so that atlases do not pile up over the table.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// Builds the atlas, runs the operation with stdout captured, then checks verdict, ids, capacity,
// dirty flag and output together. Accepted changes must be silent and mark the atlas dirty, since
// the flag is what makes the next draw upload them.
TEST_P(TextureAtlasQuadTest, OperationGivesExpectedQuads)
{
    const QuadCase& c = GetParam();
    // The capacity is 6 for every row, so index 5 is the last valid slot and 6 the first refused
    // one.
    TextureAtlas* atlas = atlasWith(c.before, 6);

    testing::internal::CaptureStdout();
    const bool accepted = c.operation(atlas);
    const std::string output = testing::internal::GetCapturedStdout();
    const bool dirty = atlas->isDirty(); // reading the quads marks it

    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(idsInUse(atlas), c.after);
    // No operation in the table may grow the atlas to make room; only resizeCapacity does that.
    EXPECT_EQ(atlas->getCapacity(), 6);
    if (c.accepted) {
        EXPECT_TRUE(dirty);
        EXPECT_EQ(output, "");
    } else {
        // Refusals say so and write nothing.
        EXPECT_NE(output.find("TextureAtlas: "), std::string::npos) << output;
        EXPECT_FALSE(dirty);
    }
}

// With three arguments, moveQuadsFromIndex takes the old index, the amount and the new index,
// counted after the move: (0, 2, 3) lifts 1 2 out of 1 2 3 4 5 and sets them down at index 3,
// giving 3 4 5 1 2. With two, it copies the whole tail and leaves the total alone: (1, 3) writes 2
// 3 to slots 3 and 4, which count only after increaseTotalQuadsWith(2). From index 1 to 5 is
// refused, as two quads would need slots 5 and 6.
const QuadCase kQuadCases[] = {
    {"UpdateInPlace",
     {1, 2, 3},
     [](TextureAtlas* a) { return a->updateQuad(quadWithId(9), 1); },
     true,
     {1, 9, 3}},
    // The quads between keep what they held (zero here).
    {"UpdatePastTotalGrowsTotal",
     {1, 2},
     [](TextureAtlas* a) { return a->updateQuad(quadWithId(9), 5); },
     true,
     {1, 2, 0, 0, 0, 9}},
    {"UpdatePastCapacityRefused",
     {1, 2},
     [](TextureAtlas* a) { return a->updateQuad(quadWithId(9), 6); },
     false,
     {1, 2}},
    {"UpdateNegativeRefused",
     {1},
     [](TextureAtlas* a) { return a->updateQuad(quadWithId(9), -1); },
     false,
     {1}},
    {"InsertAtFront",
     {1, 2},
     [](TextureAtlas* a) { return a->insertQuad(quadWithId(9), 0); },
     true,
     {9, 1, 2}},
    {"InsertInMiddle",
     {1, 2, 3},
     [](TextureAtlas* a) { return a->insertQuad(quadWithId(9), 2); },
     true,
     {1, 2, 9, 3}},
    {"InsertAtEnd", {1, 2}, [](TextureAtlas* a) { return a->insertQuad(quadWithId(9), 2); }, true, {1, 2, 9}},
    {"InsertPastEndRefused",
     {1, 2},
     [](TextureAtlas* a) { return a->insertQuad(quadWithId(9), 3); },
     false,
     {1, 2}},
    {"InsertIntoFullRefused",
     {1, 2, 3, 4, 5, 6},
     [](TextureAtlas* a) { return a->insertQuad(quadWithId(9), 0); },
     false,
     {1, 2, 3, 4, 5, 6}},
    {"InsertSeveral",
     {1, 2},
     [](TextureAtlas* a) {
         // Arguments are the source, the index and the amount. Id 2 moves up from index 1 to 3,
         // and 8 9 take slots 1 and 2. The array dies with the lambda while the ids are checked
         // later, so the atlas must copy the quads.
         const V3F_C4B_T2F_Quad two[] = {quadWithId(8), quadWithId(9)};
         return a->insertQuads(two, 1, 2);
     },
     true,
     {1, 8, 9, 2}},
    {"InsertSeveralThatDoNotFitRefused",
     {1, 2, 3, 4, 5},
     [](TextureAtlas* a) {
         // 5 + 2 = 7 exceeds the capacity of 6. The whole call is refused, although the first of
         // the two quads would have fitted.
         const V3F_C4B_T2F_Quad two[] = {quadWithId(8), quadWithId(9)};
         return a->insertQuads(two, 0, 2);
     },
     false,
     {1, 2, 3, 4, 5}},
    {"RemoveFront", {1, 2, 3}, [](TextureAtlas* a) { return a->removeQuadAtIndex(0); }, true, {2, 3}},
    {"RemoveLast", {1, 2, 3}, [](TextureAtlas* a) { return a->removeQuadAtIndex(2); }, true, {1, 2}},
    {"RemovePastTotalRefused",
     {1, 2, 3},
     [](TextureAtlas* a) { return a->removeQuadAtIndex(3); },
     false,
     {1, 2, 3}},
    {"RemoveFromEmptyRefused", {}, [](TextureAtlas* a) { return a->removeQuadAtIndex(0); }, false, {}},
    {"RemoveRange", {1, 2, 3, 4}, [](TextureAtlas* a) { return a->removeQuadsAtIndex(1, 2); }, true, {1, 4}},
    {"RemoveRangePastTotalRefused",
     {1, 2, 3},
     [](TextureAtlas* a) { return a->removeQuadsAtIndex(2, 2); },
     false,
     {1, 2, 3}},
    {"MoveBlockForward",
     {1, 2, 3, 4, 5},
     [](TextureAtlas* a) { return a->moveQuadsFromIndex(0, 2, 3); },
     true,
     {3, 4, 5, 1, 2}},
    {"MoveBlockBackward",
     {1, 2, 3, 4, 5},
     [](TextureAtlas* a) { return a->moveQuadsFromIndex(3, 2, 1); },
     true,
     {1, 4, 5, 2, 3}},
    {"MoveOneBackward",
     {1, 2, 3, 4},
     [](TextureAtlas* a) { return a->moveQuadsFromIndex(3, 1, 0); },
     true,
     {4, 1, 2, 3}},
    {"MoveBlockPastTotalRefused",
     {1, 2, 3},
     [](TextureAtlas* a) { return a->moveQuadsFromIndex(0, 2, 2); },
     false,
     {1, 2, 3}},
    {"MoveTailUpLeavesTotal",
     {1, 2, 3},
     [](TextureAtlas* a) { return a->moveQuadsFromIndex(1, 3) && a->increaseTotalQuadsWith(2); },
     true,
     {1, 2, 3, 2, 3}},
    {"MoveTailPastCapacityRefused",
     {1, 2, 3},
     [](TextureAtlas* a) { return a->moveQuadsFromIndex(1, 5); },
     false,
     {1, 2, 3}},
    {"InsertFromIndexForward",
     {1, 2, 3, 4},
     [](TextureAtlas* a) { return a->insertQuadFromIndex(0, 2); },
     true,
     {2, 3, 1, 4}},
    {"InsertFromIndexBackward",
     {1, 2, 3, 4},
     [](TextureAtlas* a) { return a->insertQuadFromIndex(3, 1); },
     true,
     {1, 4, 2, 3}},
    {"InsertFromIndexPastTotalRefused",
     {1, 2},
     [](TextureAtlas* a) { return a->insertQuadFromIndex(0, 2); },
     false,
     {1, 2}},
    {"FillWithEmpty",
     {1, 2, 3},
     [](TextureAtlas* a) { return a->fillWithEmptyQuadsFromIndex(1, 2); },
     true,
     {1, 0, 0}},
    {"FillPastCapacityRefused",
     {1, 2, 3},
     [](TextureAtlas* a) { return a->fillWithEmptyQuadsFromIndex(5, 2); },
     false,
     {1, 2, 3}},
    {"IncreaseTotalPastCapacityRefused",
     {1, 2},
     [](TextureAtlas* a) { return a->increaseTotalQuadsWith(5); },
     false,
     {1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Table, TextureAtlasQuadTest, testing::ValuesIn(kQuadCases),
                         [](const testing::TestParamInfo<QuadCase>& info) {
                             // gtest accepts only letters, digits and underscores in test names
                             // and wants them unique, so each name in the table must follow that.
                             return std::string(info.param.name);
                         });

// Separate from the table's fixture because a TestWithParam fixture cannot be used with TEST_F.
class TextureAtlasCapacityTest : public testing::Test
{
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(TextureAtlasCapacityTest, InitialisationSetsIndexPatternAndRefusesBadCapacities)
{
    TextureAtlas* atlas = TextureAtlas::createWithTexture(nullptr, 3);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    EXPECT_EQ(atlas->getCapacity(), 3);
    // A new atlas starts dirty, so its first draw has something to upload.
    EXPECT_TRUE(atlas->isDirty());
    // Quad n owns vertices 4n to 4n + 3 and is drawn as two triangles that share the edge between
    // 4n + 1 and 4n + 2. For n = 1 that is 4 5 6 and 7 6 5.
    const std::vector<unsigned short> expected = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(std::vector<unsigned short>(atlas->getIndices(), atlas->getIndices() + 18), expected);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");

    // Zero is a legal capacity and gives an empty atlas rather than null.
    TextureAtlas* empty = TextureAtlas::createWithTexture(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getCapacity(), 0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(TextureAtlas::createWithTexture(nullptr, -1), nullptr);
    // Quad 16,384 would need index 65,536.
    EXPECT_EQ(TextureAtlas::createWithTexture(nullptr, TextureAtlas::kMaxCapacity + 1), nullptr);
    // Both refusals write into this one capture, so the search shows only that at least one of
    // them printed the range.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("outside 0 to 16384"), std::string::npos);
}

TEST_F(TextureAtlasCapacityTest, ResizeKeepsQuadsZeroesNewRoomAndCutsTotal)
{
    // Starts full, with three quads in three slots, so the later insert can succeed only because
    // of the growth.
    TextureAtlas* atlas = atlasWith({1, 2, 3}, 3);

    EXPECT_TRUE(atlas->resizeCapacity(3));
    // Has to come before idsInUse, which would set the flag itself.
    EXPECT_FALSE(atlas->isDirty()) << "same capacity does nothing";

    ASSERT_TRUE(atlas->resizeCapacity(40));
    EXPECT_EQ(atlas->getCapacity(), 40);
    EXPECT_EQ(idsInUse(atlas), (std::vector<int> {1, 2, 3}));
    // Slot 39 lies past the total but within the capacity. New room must read as zero, because an
    // update beyond the total brings such slots into use unwritten.
    EXPECT_EQ(idOf(atlas->getQuads()[39]), 0);
    // Growing has to extend the index pattern as well. Entry 3 of quad 39 is its fourth vertex, 39
    // * 4 + 3 = 159.
    EXPECT_EQ(atlas->getIndices()[39 * 6 + 3], 39 * 4 + 3);
    EXPECT_TRUE(atlas->insertQuad(quadWithId(7), 3));

    // The total is 4 after the insert, so shrinking to 2 cuts ids 3 and 7 and lowers the total to
    // match.
    ASSERT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_EQ(idsInUse(atlas), (std::vector<int> {1, 2}));

    // The 16-bit indices end the growth: the atlas says so and stays usable.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(atlas->resizeCapacity(TextureAtlas::kMaxCapacity + 1));
    EXPECT_FALSE(atlas->resizeCapacity(-5));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("TextureAtlas: cannot grow"), std::string::npos);
    // A refused resize keeps the old arrays, so capacity and quads are still those of the last
    // successful one.
    EXPECT_EQ(atlas->getCapacity(), 2);
    EXPECT_EQ(idsInUse(atlas), (std::vector<int> {1, 2}));

    ASSERT_TRUE(atlas->resizeCapacity(TextureAtlas::kMaxCapacity));
    // The entry at 16384 * 6 - 3 is the fourth index of the last quad: 16383 * 4 + 3 = 65535, the
    // largest value a 16-bit index can hold.
    EXPECT_EQ(atlas->getIndices()[TextureAtlas::kMaxCapacity * 6 - 3], 65535);
}

TEST_F(TextureAtlasCapacityTest, DrawingNothingLeavesDirtyAsItWas)
{
    TextureAtlas* atlas = atlasWith({1}, 2);
    atlas->setDirty(true);
    atlas->drawNumberOfQuads(0, 1); // no GL call is made
    // Nothing was uploaded, so the flag must survive. If it were cleared, the next real draw would
    // use stale buffers.
    EXPECT_TRUE(atlas->isDirty());

    testing::internal::CaptureStdout();
    // The arguments are the amount, then the start: 1 + 2 = 3 is more than the capacity of 2.
    atlas->drawNumberOfQuads(2, 1); // past the capacity
    EXPECT_NE(testing::internal::GetCapturedStdout().find("drawNumberOfQuads refused"), std::string::npos);
    EXPECT_TRUE(atlas->isDirty());
}

// --- a real draw ----------------------------------------------------------------

class TextureAtlasDrawTest : public test::GLTest
{
protected:
    void TearDown() override
    {
        // The order matters: the atlases and the Director let go of their GL objects while the
        // context still exists, and only then does the base class take its turn.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
        test::GLTest::TearDown();
    }
};

TEST_F(TextureAtlasDrawTest, OneDrawCallWithAndWithoutVertexArrayObjects)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    auto* texture = new Texture2D();
    // 4 x 4 texels of 4 bytes, all 255, so every texel is opaque white. The colour plays no part
    // here, as the test looks at calls and counters.
    const std::vector<uint8_t> red(4 * 4 * 4, 255);
    ASSERT_TRUE(texture->initWithData(red.data(), static_cast<ssize_t>(red.size()), PixelFormat::RGBA8888, 4,
                                      4, Size(4, 4)));

    // glExtensions is global to the process, so the copy is put back after the loop.
    const GLExtensions saved = glExtensions;
    for (const bool withVAO : {true, false}) {
        SCOPED_TRACE(withVAO ? "with VAO" : "without VAO");
        // A null entry point makes the atlas draw without vertex array objects. It is cleared
        // before the atlas exists, so one atlas never mixes the two ways.
        if (!withVAO) glExtensions.genVertexArraysOES = nullptr;
        TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 4);
        ASSERT_NE(atlas, nullptr);
        for (int i = 0; i < 3; ++i) atlas->updateQuad(quadWithId(i + 1), i);
        // Starts the counters from zero, so the values below belong to this one draw.
        renderer->clearDrawStats();

        test::GLCallRecorder recorder;
        atlas->drawQuads();
        EXPECT_EQ(recorder.count("drawElements"), 1);
        // Three quads of 6 indices make 18, read from byte offset 0 of the index buffer.
        EXPECT_NE(std::find(recorder.calls().begin(), recorder.calls().end(), "drawElements(4,18,5123,0)"),
                  recorder.calls().end());
        if (!withVAO) {
            // Position, colour and texture coordinates are pointed at again for this draw. With a
            // vertex array object that set-up can be kept in the object, so no count is demanded
            // there.
            EXPECT_EQ(recorder.count("vertexAttribPointer"), 3);
        }
        EXPECT_FALSE(atlas->isDirty());
        EXPECT_EQ(renderer->getDrawnBatches(), 1);
        // The counter goes by indices, 3 * 6 = 18, and not by the 12 distinct corners.
        EXPECT_EQ(renderer->getDrawnVertices(), 18);

        // A run from quad 1 starts 12 bytes into the index buffer; growth
        // re-sizes the buffers before the next draw, and a changed quad is
        // uploaded again.
        recorder.clear();
        ASSERT_TRUE(atlas->resizeCapacity(10));
        atlas->drawNumberOfQuads(2, 1);
        // The two 12s differ in meaning: 2 quads * 6 indices, and a start of 1 quad * 6 indices *
        // 2 bytes.
        EXPECT_NE(std::find(recorder.calls().begin(), recorder.calls().end(), "drawElements(4,12,5123,12)"),
                  recorder.calls().end());
        // Index 9 is past the total of 3, so the total jumps to 10. The full draw that follows
        // includes the zeroed quads in between, which cover no pixels.
        atlas->updateQuad(quadWithId(9), 9);
        atlas->drawQuads();
        EXPECT_FALSE(atlas->isDirty());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    glExtensions = saved;
    texture->release();
}

// A quad over [x0, x1] × [y0, y1] in clip space, one colour, the whole texture.
V3F_C4B_T2F_Quad colouredQuad(float x0, float y0, float x1, float y1, Color4B color)
{
    // Needs no zeroing, since position, colour and texture coordinates of all four corners are set
    // below.
    V3F_C4B_T2F_Quad q;
    q.tl.vertices = {x0, y1, 0.0f};
    q.bl.vertices = {x0, y0, 0.0f};
    q.tr.vertices = {x1, y1, 0.0f};
    q.br.vertices = {x1, y0, 0.0f};
    q.tl.colors = q.bl.colors = q.tr.colors = q.br.colors = color;
    // Clip space y points up while the second texture coordinate runs down here, so the top
    // corners (y1) get 0 and the bottom ones 1.
    q.tl.texCoords = {0.0f, 0.0f};
    q.bl.texCoords = {0.0f, 1.0f};
    q.tr.texCoords = {1.0f, 0.0f};
    q.br.texCoords = {1.0f, 1.0f};
    return q;
}

TEST_F(TextureAtlasDrawTest, QuadsChangedBetweenDrawsAreDrawnChanged)
{
    auto* texture = new Texture2D();
    // White texels leave a quad's own colour unchanged when the shader multiplies the two, so the
    // probes can expect the plain quad colours.
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    ASSERT_TRUE(texture->initWithData(white.data(), static_cast<ssize_t>(white.size()), PixelFormat::RGBA8888, 4,
                                      4, Size(4, 4)));
    // Clip space straight through: identity projection and model-view.
    Director::getInstance()->loadProjectionIdentityMatrix(0);
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(program, nullptr);

    // Channels of only 0 or 255 come back from the surface exactly, which lets the probes compare
    // for equality.
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), yellow(255, 255, 0, 255);
    using Pixel = std::array<int, 3>;
    const Pixel black{0, 0, 0};
    const GLExtensions saved = glExtensions;
    for (const bool withVAO : {true, false}) {
        SCOPED_TRACE(withVAO ? "with VAO" : "without VAO");
        if (!withVAO) glExtensions.genVertexArraysOES = nullptr;
        TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 4);
        ASSERT_NE(atlas, nullptr);

        // Draws the atlas over a black surface and reads three probes: the
        // left half, the top right and the bottom right quarter.
        auto drawAndProbe = [&](const char* when, Pixel left, Pixel topRight, Pixel bottomRight) {
            SCOPED_TRACE(when);
            // Whatever an earlier test left on, nothing but the quads decides.
            glViewport(0, 0, test::kSurfaceSize, test::kSurfaceSize);
            for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST})
                glDisable(capability);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            program->use();
            // Uniforms go to the program in use, so this has to follow use().
            program->setUniformsForBuiltins(Mat4::IDENTITY);
            // The source replaces what is on the surface, so a probe reads the quad's colour and
            // not a mix with the background.
            GL::blendFunc(GL_ONE, GL_ZERO);
            atlas->drawQuads();
            EXPECT_FALSE(atlas->isDirty());
            // glReadPixels counts rows from the bottom, so y = 12 is the upper probe and y = 4 the
            // lower one. Each point lies well inside its area, away from quad edges.
            for (const auto& [x, y, want] : {std::tuple{4, 8, left}, {12, 12, topRight}, {12, 4, bottomRight}}) {
                unsigned char rgba[4] = {};
                glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
                EXPECT_EQ((Pixel{rgba[0], rgba[1], rgba[2]}), want) << "at " << x << "," << y;
            }
        };

        atlas->updateQuad(colouredQuad(-1.0f, -1.0f, 0.0f, 1.0f, red), 0);
        // Covers the full height of the right half, so both right-hand probes expect green on the
        // first draw.
        atlas->updateQuad(colouredQuad(0.0f, -1.0f, 1.0f, 1.0f, green), 1);
        drawAndProbe("first upload", {255, 0, 0}, {0, 255, 0}, {0, 255, 0});

        // Recoloured and shrunk in place.
        atlas->updateQuad(colouredQuad(-1.0f, -1.0f, 0.0f, 1.0f, blue), 0);
        // The lower edge moves from -1 to 0, which uncovers the bottom right quarter. Black there,
        // together with blue on the left, shows that both changed quads reached the vertex buffer.
        atlas->updateQuad(colouredQuad(0.0f, 0.0f, 1.0f, 1.0f, green), 1);
        drawAndProbe("quads updated", {0, 0, 255}, {0, 255, 0}, black);

        // Unchanged: drawn again from what was uploaded.
        drawAndProbe("nothing changed", {0, 0, 255}, {0, 255, 0}, black);

        // A third quad in use, then the first removed (the others move down).
        atlas->updateQuad(colouredQuad(0.0f, -1.0f, 1.0f, 0.0f, yellow), 2);
        drawAndProbe("quad added", {0, 0, 255}, {0, 255, 0}, {255, 255, 0});
        atlas->removeQuadAtIndex(0);
        EXPECT_EQ(atlas->getTotalQuads(), 2);
        // Green and yellow have moved down to slots 0 and 1. Had the shift not been uploaded, a
        // draw of two quads would still show the old blue and green, with no yellow.
        drawAndProbe("first quad removed", black, {0, 255, 0}, {255, 255, 0});
        // Puts the entry points back at the end of each pass; the second pass then clears the one
        // it needs gone.
        glExtensions = saved;
    }
    texture->release();
}

} // namespace
} // namespace ember
