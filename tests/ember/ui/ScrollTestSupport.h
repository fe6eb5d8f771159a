// Helpers of the scroll, list and page view tests: a running scene on a
// 480-point surface whose director runs on a clock the test moves, a finger
// that drags with time passing between its moves, and a log of the events
// of all three channels.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "ember/platform/Device.h"
#include "ember/ui/ScrollView.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace ember::test {

inline constexpr int kScrollSurfaceSize = 480;

class ScrollSceneTest : public TouchSceneTest
{
protected:
    ScrollSceneTest() : TouchSceneTest(kScrollSurfaceSize) {}

    void SetUp() override
    {
        // 7/160 inch is then 7 points.
        Device::setDPI(160);
        TouchSceneTest::SetUp();
        if (!director) return;
        director->setTimeSource([this] { return _now; });
    }
    void TearDown() override
    {
        if (director) director->setTimeSource(nullptr);
        TouchSceneTest::TearDown();
        Device::setDPI(0);
    }

    // One frame `seconds` after the last.
    void frame(float seconds = kFrame)
    {
        passTime(seconds);
        director->mainLoop();
    }
    // Frames of 1/60 s until `seconds` have passed.
    void run(float seconds)
    {
        for (float t = 0.0f; t + 1e-4f < seconds; t += kFrame) frame();
    }
    void passTime(float seconds)
    {
        _now += std::chrono::microseconds(static_cast<long long>(seconds * 1e6f + 0.5f));
    }

    // Down at the first point, moves to the middle ones and up at the last,
    // with a frame of `stepSeconds` before each move and before the lift: a
    // finger that lifts while still moving.
    void drag(const std::vector<Vec2>& points, float stepSeconds = kFrame)
    {
        Finger f = finger();
        f.down(points.front());
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            frame(stepSeconds);
            f.move(points[i]);
        }
        frame(stepSeconds);
        f.up(points.back());
    }
    // `steps` even moves from `from` to `to`.
    static std::vector<Vec2> path(const Vec2& from, const Vec2& to, int steps)
    {
        std::vector<Vec2> points;
        for (int i = 0; i <= steps; ++i)
            points.push_back(from + (to - from) * (static_cast<float>(i) / steps));
        return points;
    }

    static constexpr float kFrame = 1.0f / 60.0f;

private:
    Director::Clock::time_point _now {std::chrono::seconds(1000)};
};

// Records "legacy:<code>", "typed:<code>" and "generic:<code>" in arrival
// order.
class EventLog : public Ref
{
public:
    void legacy(Ref*, ui::ScrollviewEventType type)
    {
        entries.push_back("legacy:" + std::to_string(int(type)));
    }
    void attach(ui::ScrollView* view)
    {
        view->addEventListenerScrollView(this, static_cast<ui::SEL_ScrollViewEvent>(&EventLog::legacy));
        view->addEventListener([this](Ref*, ui::ScrollView::EventType type) {
            entries.push_back("typed:" + std::to_string(int(type)));
        });
        view->addEditorEventListener(
            [this](Ref*, int type) { entries.push_back("generic:" + std::to_string(type)); });
    }
    // The typed entries only.
    std::vector<std::string> typed() const
    {
        std::vector<std::string> out;
        for (const std::string& e : entries)
            if (e.rfind("typed:", 0) == 0) out.push_back(e.substr(6));
        return out;
    }
    bool has(const std::string& entry) const
    {
        for (const std::string& e : entries)
            if (e == entry) return true;
        return false;
    }

    std::vector<std::string> entries;
};

} // namespace ember::test
