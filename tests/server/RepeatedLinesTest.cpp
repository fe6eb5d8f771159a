// A failure that repeats is logged once with a count, on a clock the test
// drives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/log/RepeatedLines.h"

namespace ranking::server::test {
namespace {

using namespace std::chrono_literals;

// The lambdas reach now_ and written_ through the fixture, so a test moves time by adding to now_
// and reads each output line, in order, from written_.
class RepeatedLinesTest : public ::testing::Test
{
protected:
    RepeatedLines lines_ {10s, [this] { return now_; },
                          [this](const std::string& line) { written_.push_back(line); }};
    std::chrono::steady_clock::time_point now_ {};
    std::vector<std::string> written_;
};

TEST_F(RepeatedLinesTest, ALineRepeatedWithinItsWindowIsCountedAndTheCountWrittenAfter)
{
    // The first of the 1000 is written at once and the other 999 are only counted, which gives the
    // 999 expected below.
    for (int i = 0; i < 1000; ++i) lines_.add("commit failed: database or disk is full");
    lines_.add("my_info_modify: the database failed; nothing was changed");
    EXPECT_EQ(written_,
              (std::vector<std::string> {"commit failed: database or disk is full",
                                         "my_info_modify: the database failed; nothing was changed"}));
    now_ += 9s;
    lines_.flush();
    EXPECT_EQ(written_.size(), 2u) << "nothing before the window has passed";
    now_ += 1s;
    // At exactly 10 s the window has passed, so this one add writes two lines, the held count and
    // then the line itself, taking the total from 2 to 4.
    lines_.add("commit failed: database or disk is full");
    ASSERT_EQ(written_.size(), 4u);
    EXPECT_EQ(written_[2], "commit failed: database or disk is full (999 more times since it was last logged)");
    EXPECT_EQ(written_[3], "commit failed: database or disk is full") << "the coming itself, on its own line";
    lines_.flush();
    EXPECT_EQ(written_.size(), 4u) << "the other line came once: nothing to count";
}

TEST_F(RepeatedLinesTest, AFlushWritesTheCountsOfWindowsPassedOrAllAtTheEnd)
{
    lines_.add("a");
    lines_.add("a");
    lines_.add("a");
    now_ += 5s;
    lines_.add("b");
    lines_.add("b");
    now_ += 5s;
    // The clock stands at 10 s: the window of "a", opened at 0 s, is over, while that of "b",
    // opened at 5 s, is not.
    lines_.flush();
    EXPECT_EQ(written_, (std::vector<std::string> {"a", "b", "a (2 more times since it was last logged)"}));
    // Passing true writes the count of "b" after only 5 s of its 10.
    lines_.flush(true);
    EXPECT_EQ(written_.back(), "b (1 more time since it was last logged)");
    // Forgotten once counted: the next one is written as new.
    lines_.add("a");
    EXPECT_EQ(written_.back(), "a");
}

} // namespace
} // namespace ranking::server::test
