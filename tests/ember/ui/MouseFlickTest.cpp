// Flicks with a mouse through the Linux window layer, on a clock the test
// moves: the same hand movement gives the same glide and the same page turn
// whether the mouse reports once, three or eight times a frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iterator>

#include <SDL2/SDL.h>

#include "ember/platform/Device.h"
#include "ember/ui/PageView.h"
#include "ember/ui/ScrollView.h"
#include "support/WindowScene.h"

namespace ember {
namespace {

constexpr int kSurface = 480;
constexpr float kFrame = 1.0f / 60.0f;
// Travel a frame, in pixels: a whole number of pixels per report for each
// of the report rates below.
constexpr int kStepPerFrame = 48;
constexpr int kReportRates[] = {1, 3, 8};

void pushMouse(uint32_t type, const Vec2& at)
{
    test::pushMouseEvent(type, static_cast<int>(at.x), static_cast<int>(kSurface - at.y));
}

class MouseFlickTest : public test::WindowSceneTest
{
protected:
    MouseFlickTest() : WindowSceneTest(kSurface, kSurface) {}

    void SetUp() override
    {
        Device::setDPI(160);
        WindowSceneTest::SetUp();
        if (!view) return;
        director->setTimeSource([this] { return _now; });
    }
    void TearDown() override
    {
        if (director) director->setTimeSource(nullptr);
        WindowSceneTest::TearDown();
        Device::setDPI(0);
    }

    void frame(float seconds = kFrame)
    {
        _now += std::chrono::microseconds(static_cast<long long>(seconds * 1e6f + 0.5f));
        director->mainLoop();
    }

    // Pressed at `from`, then `frames` frames of `direction` × kStepPerFrame
    // pixels, each in `reports` equal moves, released in the frame of the
    // last moves: a hand still moving as it lets go.
    void flick(const Vec2& from, const Vec2& direction, int frames, int reports)
    {
        pushMouse(SDL_MOUSEBUTTONDOWN, from);
        frame();
        const Vec2 report = direction * static_cast<float>(kStepPerFrame / reports);
        Vec2 at = from;
        for (int f = 0; f < frames; ++f) {
            for (int r = 0; r < reports; ++r) {
                at += report;
                pushMouse(SDL_MOUSEMOTION, at);
            }
            if (f + 1 == frames) pushMouse(SDL_MOUSEBUTTONUP, at);
            frame();
        }
    }

private:
    Director::Clock::time_point _now{};
};

TEST_F(MouseFlickTest, TheGlideAfterAFlickDoesNotDependOnHowOftenTheMouseReports)
{
    float glides[std::size(kReportRates)] = {};
    for (size_t i = 0; i < std::size(kReportRates); ++i) {
        ui::ScrollView* list = ui::ScrollView::create();
        list->setDirection(ui::ScrollView::Direction::VERTICAL);
        list->setContentSize(Size(200, 200));
        list->setInnerContainerSize(Size(200, 4000));
        list->setPosition(Vec2(100, 100));
        scene->addChild(list);
        frame();

        flick(Vec2(200, 150), Vec2(0, 1), 2, kReportRates[i]);
        const float released = list->getInnerContainerPosition().y;
        EXPECT_TRUE(list->isAutoScrolling()) << kReportRates[i] << " reports a frame";
        for (int f = 0; f < 600 && list->isAutoScrolling(); ++f) frame();
        glides[i] = list->getInnerContainerPosition().y - released;
        list->removeFromParent();
    }
    EXPECT_GT(glides[0], 500.0f) << "a flick of 48 points a frame glides far";
    for (size_t i = 1; i < std::size(kReportRates); ++i)
        EXPECT_NEAR(glides[i], glides[0], 0.5f) << kReportRates[i] << " reports a frame";
}

TEST_F(MouseFlickTest, AFlickTurnsThePageWhateverTheMousesReportRate)
{
    for (int reports : kReportRates) {
        ui::PageView* pages = ui::PageView::create();
        pages->setContentSize(Size(400, 200));
        pages->setPosition(Vec2(40, 100));
        for (int i = 0; i < 3; ++i) {
            ui::Widget* page = ui::Widget::create();
            page->ignoreContentAdaptWithSize(false);
            pages->addPage(page);
        }
        scene->addChild(pages);
        frame();

        // 48 points in two frames: too short to snap over, fast enough to
        // turn.
        flick(Vec2(240, 200), Vec2(-0.5f, 0), 2, reports);
        frame(1.0f);
        EXPECT_EQ(pages->getCurrentPageIndex(), 1) << reports << " reports a frame";
        pages->removeFromParent();
    }
}

} // namespace
} // namespace ember
