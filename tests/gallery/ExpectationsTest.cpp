/*
 * Checks how a list of known failures is read from a text file, compared with a run's results and
 * rewritten from them. Each test puts its text into a temporary file through the fixture and reads
 * it back as Expectations. Most then pass hand-made results to compare() or rewritten(), where
 * only the states and sizes among those results count as having run.
 */
#include "Expectations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class ExpectationsTest : public ::testing::Test
{
protected:
    Expectations readText(const std::string& text)
    {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // read() opens the file.
        std::ofstream(_path) << text;
        Expectations expected;
        std::string error;
        EXPECT_TRUE(expected.read(_path.string(), error)) << error;
        return expected;
    }
    std::string readError(const std::string& text)
    {
        std::ofstream(_path) << text;
        Expectations expected;
        std::string error;
        EXPECT_FALSE(expected.read(_path.string(), error));
        return error;
    }
    void TearDown() override { std::filesystem::remove(_path); }

    // Named after the running test, so that tests run at the same time in separate processes don't
    // overwrite each other's file.
    std::filesystem::path _path =
        std::filesystem::temp_directory_path() /
        ("expectations-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
};

// Two spaces part the check, the subject and the sizes, so a subject may hold single spaces. The
// "#2" inside the quotes belongs to the subject, while "# the shelf" after the sizes is the line's
// reason.
const char* const kKnown = "# known\n"
                           "[gate]\n"
                           "tap-outside  gate.back  @960x640 @2560x1080\n"
                           "\n"
                           "[gate.itemshop]\n"
                           "label-cut  label \"Potion #2\" in Gate Scene  @960x640  # the shelf\n";

StateResult result(const std::string& state, const std::string& size, std::vector<Finding> findings)
{
    return {state, size, true, std::move(findings)};
}

TEST_F(ExpectationsTest, ARunMatchingTheListedFailuresAtItsSizesMatches)
{
    const Expectations expected = readText(kKnown);
    // The same node twice is one failure; 2560x1080 did not run, so its line is not held against it.
    const auto comparison = expected.compare(
        {result("gate", "960x640", {{"tap-outside", "gate.back", "a"}, {"tap-outside", "gate.back", "b"}}),
         result("gate.itemshop", "960x640", {{"label-cut", "label \"Potion #2\" in Gate Scene", "c"}})});
    EXPECT_TRUE(comparison.matches());
}

TEST_F(ExpectationsTest, NewFailuresAndFixedOnesAreBothTold)
{
    // The gate ran only at 2560x1080, with tap-small in place of the listed tap-outside: one
    // failure added, one fixed. The item shop ran without findings, which fixes its label-cut too.
    // The gate's tap-outside at 960x640 is not among the fixed, as that size did not run.
    const Expectations expected = readText(kKnown);
    const auto comparison = expected.compare({result("gate", "2560x1080", {{"tap-small", "gate.back", "30x30"}}),
                                              result("gate.itemshop", "960x640", {})});
    ASSERT_EQ(comparison.added.size(), 1u);
    EXPECT_EQ(comparison.added.begin()->first.text(), "[gate] tap-small  gate.back  @2560x1080");
    ASSERT_EQ(comparison.fixed.size(), 2u);
    EXPECT_EQ(comparison.fixed[0].text(), "[gate] tap-outside  gate.back  @2560x1080");
    EXPECT_EQ(comparison.fixed[1].text(), "[gate.itemshop] label-cut  label \"Potion #2\" in Gate Scene  @960x640");
    EXPECT_FALSE(comparison.matches());
}

TEST_F(ExpectationsTest, RewritingReplacesOnlyTheStatesAndSizesThatRan)
{
    // Only the gate at 960x640 ran, so tap-outside loses that size but keeps 2560x1080, and
    // tap-small gets a line of its own. The item shop's section stays whole, with its reason.
    const Expectations expected = readText(kKnown);
    const std::string text = expected.rewritten({result("gate", "960x640", {{"tap-small", "gate.back", "30x30"}})});
    EXPECT_NE(text.find("[gate]\ntap-outside  gate.back  @2560x1080\ntap-small  gate.back  @960x640\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[gate.itemshop]\nlabel-cut  label \"Potion #2\" in Gate Scene  @960x640  # the shelf\n"),
              std::string::npos)
        << text;
    // And it reads back as it was written.
    const auto again = readText(text).compare({result("gate", "960x640", {{"tap-small", "gate.back", "30x30"}})});
    EXPECT_TRUE(again.matches());
}

TEST_F(ExpectationsTest, RewritingKeepsTheReasonsOfTheLinesAndSectionsThatStay)
{
    const Expectations expected = readText("# an old header\n"
                                           "[gate]\n"
                                           "# the header bar covers the tops\n"
                                           "tap-outside  gate.back  @960x640 @2560x1080  # under the bar\n"
                                           "label-cut  gate.title  @960x640  # cut at the right\n");
    // gate.title is fixed at 960x640: its line goes with its reason.
    const std::string text = expected.rewritten({result("gate", "960x640", {{"tap-outside", "gate.back", "a"}})});
    EXPECT_NE(text.find("[gate]\n# the header bar covers the tops\n"
                        "tap-outside  gate.back  @960x640 @2560x1080  # under the bar\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("cut at the right"), std::string::npos) << text;
    // A comment above the first section is not carried over, unlike the one under the section's
    // name.
    EXPECT_EQ(text.find("an old header"), std::string::npos) << text;
}

TEST_F(ExpectationsTest, MalformedLinesAreRefusedWithTheirLineNumber)
{
    EXPECT_NE(readError("tap-outside  gate.back  @960x640\n").find(":1:"), std::string::npos);
    EXPECT_NE(readError("[gate]\ntap-outside  gate.back\n").find(":2:"), std::string::npos);
    EXPECT_NE(readError("[gate]\n\n[broken\n").find(":3:"), std::string::npos);
}

} // namespace
