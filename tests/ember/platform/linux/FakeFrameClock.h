#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "ember/platform/linux/EmDirectorCaller.h"

namespace ember::test {

// Time that moves only when the frame driver sleeps or a test says so.
class FakeFrameClock : public FrameClock
{
public:
    static constexpr size_t kMaxSleeps = 10000;

    Clock::time_point start = Clock::time_point(std::chrono::seconds(1000));
    Clock::time_point current = start;
    std::vector<Clock::time_point> sleeps;

    Clock::time_point now() override { return current; }
    void sleepUntil(Clock::time_point deadline) override
    {
        sleeps.push_back(deadline);
        // A loop that never ends is a failure, not a hung test.
        if (sleeps.size() > kMaxSleeps)
        {
            ADD_FAILURE() << "the frame loop did not stop";
            if (EmDirectorCaller* caller = EmDirectorCaller::existingDirectorCaller()) caller->stopMainLoop();
        }
        if (deadline > current) current = deadline;
    }
    void advance(Clock::duration by) { current += by; }
    // Seconds since the start.
    double elapsed() const { return std::chrono::duration<double>(current - start).count(); }
};

} // namespace ember::test
