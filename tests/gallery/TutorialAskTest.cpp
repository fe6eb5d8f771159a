/*
 * Checks how a tutorial bubble's words are read as orders to tap or drag, and when a bubble fails
 * because a button it asks for does not respond. One table runs sentences through touchesAskedIn
 * alone. The other gives checkTutorialAsk a bubble, the buttons the screen lists and a callback
 * that counts taps and answers as the case says, so both the findings and the number of taps can
 * be compared.
 */
#include "TutorialAsk.h"

#include <gtest/gtest.h>

namespace {

// --- what the words order ----------------------------------------------------

struct WordsCase
{
    const char* words;
    bool tap;
    bool drag;
};

TEST(TouchesAskedTest, ReadsAnOrderToTapOrDragInEachLanguage)
{
    // A touch put off until later must read as no order, so the tap sentences come in pairs that
    // differ in that. The last Japanese sentence names no dragging at all: telling the player to
    // put something on top already counts as a drag.
    const WordsCase cases[] = {
        {"The left half of a bar is its condition. Tap it to choose another from the codes you own.", true, false},
        {"Now tap Detail at the bottom left to look at a unit closely.", true, false},
        {"The left half of a bar is its condition: whom the unit acts on. Later you can tap it to choose another "
         "from the codes you own.",
         false, false},
        {"Drag a bar up or down to change the order. Put the most important one on top.", false, true},
        {"Later you can drag a bar by its left end, up or down, to change the order.", false, false},
        {"Here you spend gold to raise the unit's level.", false, false},
        {"바의 왼쪽 절반이 조건입니다. 눌러서 가지고 있는 코드 중에서 고르세요.", true, false},
        {"바의 왼쪽 절반이 조건입니다. 나중에 누르면 가지고 있는 코드 중에서 다른 조건을 고를 수 있어요.", false, false},
        {"바를 위아래로 끌어 순서를 바꿀 수 있어요. 가장 중요한 것을 맨 위에 두세요.", false, true},
        {"バーの左半分が条件です。タップして持っているコードから選びましょう。", true, false},
        {"バーの左半分が条件です。あとでタップすると、持っているコードから別の条件を選べます。", false, false},
        {"大事なものを一番上に置きましょう。", false, true},
    };
    for (const WordsCase& c : cases) {
        const AskedTouches asked = touchesAskedIn(c.words);
        // Both flags are compared for each sentence, so an order to tap must not also set drag,
        // nor the other way round.
        EXPECT_EQ(asked.tap, c.tap) << c.words;
        EXPECT_EQ(asked.drag, c.drag) << c.words;
    }
}

// --- a bubble and the buttons it asks for -------------------------------------

struct AskCase
{
    const char* what;
    // In order: the words, the button hinted at, the button a drag ends on, and the highlighted
    // buttons, each with whether it is enabled.
    TutorialBubble bubble;
    std::vector<std::string> listed;
    // Whether a tap on a listed button changes the screen.
    bool tapTaken;
    // The button a finding names, or none; and the taps the check made.
    const char* finding;
    int taps;
};

class TutorialAskTest : public ::testing::TestWithParam<AskCase>
{};

TEST_P(TutorialAskTest, FailsABubbleAskingForAButtonTheScreenDoesNotActOn)
{
    const AskCase& c = GetParam();
    int taps = 0;
    const std::vector<Finding> findings = checkTutorialAsk(c.bubble, c.listed, [&](const std::string&) {
        ++taps;
        return c.tapTaken;
    });
    // Compared before the early return, so a case without findings still proves that no needless
    // tap was made.
    EXPECT_EQ(taps, c.taps) << c.what;
    if (!c.finding) {
        EXPECT_TRUE(findings.empty()) << c.what << ": " << (findings.empty() ? "" : findings[0].detail);
        return;
    }
    ASSERT_EQ(findings.size(), 1u) << c.what;
    EXPECT_EQ(findings[0].check, "tutorial-dead-button");
    EXPECT_EQ(findings[0].subject, c.finding) << c.what;
}

// These two differ only in when the tap is due. With the same page and a tap that changes nothing,
// kTapIt gives one tap and a finding, kLater neither.
const char* const kTapIt = "The left half of a bar is its condition. Tap it to choose another.";
const char* const kLater = "The left half of a bar is its condition. Later you can tap it to choose another.";
const TutorialBubble::Pointed kHalf{"macro.slot.1.condition", true};
// Holds the highlighted button, so a finding on this page comes from the disabled flag or a tap
// without effect, not from a missing entry.
const std::vector<std::string> kDetailPage = {"tutorial.next", "macro.slot.1.condition", "formation.back"};

INSTANTIATE_TEST_SUITE_P(
    Bubbles, TutorialAskTest,
    ::testing::Values(
        AskCase{"a hint at a listed button", {"Now tap Detail.", "formation.detail", "", {}},
                {"tutorial.next", "formation.detail"}, true, nullptr, 0},
        AskCase{"a hint at a disabled button", {"Here you raise the level.", "formation.levelup", "", {}},
                {"tutorial.next"}, true, "formation.levelup", 0},
        AskCase{"a drag onto a button no tap reaches",
                {"Drag it onto the unit.", "formation.items.cell.0", "formation.portrait", {}},
                {"formation.items.cell.0"}, true, "formation.portrait", 0},
        AskCase{"a tap ordered on a highlighted button that acts", {kTapIt, "", "", {kHalf}}, kDetailPage, true,
                nullptr, 1},
        AskCase{"a tap ordered on a highlighted button the tutorial holds", {kTapIt, "", "", {kHalf}}, kDetailPage,
                false, "macro.slot.1.condition", 1},
        AskCase{"a tap ordered on a highlighted disabled button",
                {kTapIt, "", "", {{"macro.slot.1.condition", false}}}, kDetailPage, true, "macro.slot.1.condition", 0},
        AskCase{"the words tell of a later tap", {kLater, "", "", {kHalf}}, kDetailPage, false, nullptr, 0},
        AskCase{"a tap ordered with nothing highlighted: the bubble's own", {"Tap this bubble to go on.", "", "", {}},
                kDetailPage, false, nullptr, 0}));

} // namespace
