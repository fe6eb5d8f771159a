/*
 * Checks that log() formats a printf-style message, ends it with a newline, writes it to stdout
 * and forwards the same line to the installed Console. The fixture installs its console through a
 * static pointer, and takePendingStrings hands back what was forwarded. Stdout capture has to
 * begin before the log() call and ends when the captured text is fetched.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <thread>

#include "ember/base/Console.h"
#include "ember/base/Log.h"

using namespace ember;

namespace {

// Installs a console for one test and always removes it again.
class LogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        console.setSendDebugStrings(true);
        Console::setLogConsole(&console);
    }
    // The static pointer must be cleared while the console member still exists; the tests without
    // a fixture also expect to start with none installed.
    void TearDown() override { Console::setLogConsole(nullptr); }

    Console console;
};

} // namespace

TEST_F(LogTest, WritesLineToStdoutAndForwardsToConsole)
{
    testing::internal::CaptureStdout();
    log("value %d of %s", 7, "nine");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "value 7 of nine\n");
    EXPECT_EQ(console.takePendingStrings(), std::vector<std::string>{"value 7 of nine\n"});
    // Taking the strings empties the queue, so a second call finds nothing.
    EXPECT_TRUE(console.takePendingStrings().empty());
}

TEST_F(LogTest, LongMessageIsCut)
{
    // Longer than the limit: 16380 characters survive and the newline is added after the cut,
    // giving 16381 in all.
    const std::string longText(20000, 'y');
    testing::internal::CaptureStdout();
    log("%s", longText.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(16380, 'y') + "\n");
    EXPECT_EQ(kLogMaxMessageLength, 16380u);
}

TEST_F(LogTest, FormattingErrorLogsNothingAndDoesNotLoop)
{
    // An invalid wide character makes every formatting attempt fail, whatever
    // the buffer size; each retry reads the arguments afresh.
    const wchar_t invalid[] = {static_cast<wchar_t>(0xD800), 0};
    testing::internal::CaptureStdout();
    log("%ls", invalid);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(console.takePendingStrings().empty());
}

TEST_F(LogTest, ConsoleKeepsNothingWhileForwardingIsOff)
{
    console.setSendDebugStrings(false);
    testing::internal::CaptureStdout();
    log("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "quiet\n");
    EXPECT_TRUE(console.takePendingStrings().empty());
}

TEST_F(LogTest, OtherThreadsForwardThroughInstalledConsole)
{
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 50;
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesPerThread; ++i) log("thread %d line %d", t, i);
        });
    }
    // All workers must be finished before the capture is closed and the console is read.
    for (auto& thread : threads) thread.join();
    // The text is discarded, because the order of lines from different threads is not fixed. The
    // count is: 4 threads times 50 lines make 200.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.takePendingStrings().size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
}

TEST(LogWithoutConsole, OnlyWritesToStdout)
{
    ASSERT_EQ(Console::getLogConsole(), nullptr);
    testing::internal::CaptureStdout();
    std::thread([] { log("from a worker"); }).join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "from a worker\n");
    EXPECT_EQ(Console::getLogConsole(), nullptr);
}

TEST(LogConsole, DestroyedConsoleRemovesItself)
{
    {
        Console console;
        Console::setLogConsole(&console);
        EXPECT_EQ(Console::getLogConsole(), &console);
    }
    // The destructor has cleared the static pointer; otherwise the log() call below would forward
    // to a dead object.
    EXPECT_EQ(Console::getLogConsole(), nullptr);
    testing::internal::CaptureStdout();
    log("after the console");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after the console\n");
}
