/*
 * Draws through an offscreen GL ES context and checks what reaches GL, reading state back with
 * glGetIntegerv and pixels with readPixels instead of trusting the view's own getters alone. The
 * drawing test follows one view from creation to after end, and the tiling test repeats a scissor
 * check on three window sizes. Both skip when no context can be made, so a machine without GL
 * reports a skip, not a failure. The last test needs no context, since it covers creation that
 * must fail.
 */
#include "ember/platform/linux/HeadlessGLView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/2d/Director.h"
#include "ember/base/AutoreleasePool.h"

namespace ember {
namespace {

TEST(GLViewHeadlessTest, DrawsOffscreenUntilEnded)
{
    // The final 0 means a value already in the environment wins. This has to come before create,
    // which is where the context is made.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    std::string error;
    HeadlessGLView* view = HeadlessGLView::create(32, 24, &error);
    if (!view) GTEST_SKIP() << "no headless GL ES context: " << error;
    view->retain();

    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_FALSE(view->windowShouldClose());
    EXPECT_EQ(view->getFrameSize(), Size(32, 24));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(32, 24));
    EXPECT_EQ(view->getViewPortRect(), Rect(0, 0, 32, 24));
    view->pollEvents();

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    // Column 31 and row 23 are the last ones of a 32x24 frame, so this reads the far corner. The
    // bytes come back as red, green, blue, alpha. Below, a 33-pixel-wide read from column 0 passes
    // the edge and yields nothing, not a clipped row.
    const std::vector<uint8_t> pixel = view->readPixels(31, 23, 1, 1);
    EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_TRUE(view->readPixels(0, 0, 33, 1).empty()) << "outside the frame";

    // Scissor boxes go to GL in pixels and come back in design units.
    view->setDesignResolutionSize(16, 12, ResolutionPolicy::SHOW_ALL);
    // The scale is 32/16 = 24/12 = 2 with no borders, so the box (1, 2, 3, 4) becomes (2, 4, 6, 8)
    // in pixels.
    view->setScissorInPoints(1, 2, 3, 4);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 2);
    EXPECT_EQ(box[1], 4);
    EXPECT_EQ(box[2], 6);
    EXPECT_EQ(box[3], 8);
    EXPECT_EQ(view->getScissorRect(), Rect(1, 2, 3, 4));
    // Setting a box does not switch the scissor test on. The view's answer follows the GL state,
    // even when it is changed by direct GL calls.
    EXPECT_FALSE(view->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // After end the view object still exists but has no context. Queries must report that, reads
    // must come back empty even inside the frame, and a further swap or second end must do no
    // harm.
    view->end();
    EXPECT_FALSE(view->isOpenGLReady());
    EXPECT_TRUE(view->windowShouldClose());
    EXPECT_FALSE(view->makeCurrent());
    EXPECT_TRUE(view->readPixels(0, 0, 1, 1).empty());
    view->swapBuffers();
    view->end();

    view->release();
    Director::destroyInstance();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The window sizes where the design's show-all scale (640 points high, the
// width at the window's ratio) is a hair off the exact one: a box as large as
// the view must still cover every pixel, and boxes that meet in points must
// meet in pixels.
TEST(GLViewHeadlessTest, ScissorBoxesCoverTheWholeWindowAndTileWithoutGaps)
{
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    for (const Size window : {Size(1366, 768), Size(2560, 1080), Size(1600, 900)}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)));
        std::string error;
        HeadlessGLView* view = HeadlessGLView::create(int(window.width), int(window.height), &error);
        if (!view) GTEST_SKIP() << "no headless GL ES context: " << error;
        view->retain();
        // For 1366x768 this gives a design about 1138.33 wide and a scale near 1.2; the other two
        // sizes scale by about 1.6875 and 1.40625.
        view->setDesignResolutionSize(window.width / window.height * 640.0f, 640.0f, ResolutionPolicy::SHOW_ALL);
        const Size design = view->getDesignResolutionSize();
        auto scissorBox = [&](float x, float y, float w, float h) {
            view->setScissorInPoints(x, y, w, h);
            GLint box[4] = {};
            glGetIntegerv(GL_SCISSOR_BOX, box);
            return std::vector<GLint>(box, box + 4);
        };
        EXPECT_EQ(scissorBox(0, 0, design.width, design.height),
                  (std::vector<GLint>{0, 0, GLint(window.width), GLint(window.height)}));
        // Split at a third across and up: each pair meets on one pixel edge.
        const float third = design.width / 3.0f;
        // The vertical cut falls inside a pixel: 1366/3 is about 455.33, so both boxes must round
        // the shared edge the same way. The horizontal cut should land on whole pixels (256, 360
        // and 300), where a tiny float error could otherwise shift one box by a row.
        const std::vector<GLint> left = scissorBox(0, 0, third, design.height);
        const std::vector<GLint> right = scissorBox(third, 0, design.width - third, design.height);
        EXPECT_EQ(left[0] + left[2], right[0]);
        EXPECT_EQ(right[0] + right[2], GLint(window.width));
        const float lower = design.height / 3.0f;
        const std::vector<GLint> bottom = scissorBox(0, 0, design.width, lower);
        const std::vector<GLint> top = scissorBox(0, lower, design.width, design.height - lower);
        EXPECT_EQ(bottom[1] + bottom[3], top[1]);
        EXPECT_EQ(top[1] + top[3], GLint(window.height));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        view->end();
        view->release();
    }
    Director::destroyInstance();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(GLViewHeadlessTest, RefusesWhatCannotWork)
{
    std::string error;
    EXPECT_EQ(HeadlessGLView::create(0, 10, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Cleared so that the second check cannot pass on the text left by the first failure.
    error.clear();
    EXPECT_EQ(HeadlessGLView::createWithContext(nullptr, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace ember
