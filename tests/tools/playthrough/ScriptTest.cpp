/*
 * Checks how parseScript turns the text of a script into a list of Step values, one for each line
 * that is neither blank nor a comment. Three tests compare kinds, arguments, waits and distances
 * for lines that parse, including the default waits used when a line gives no seconds. The last
 * test feeds in lines that must fail and compares the whole error text, so a change to the wording
 * of a message has to be made here too.
 */
#include <gtest/gtest.h>

#include "tools/playthrough/Script.h"

namespace playthrough {
namespace {

using Kind = Step::Kind;

TEST(ScriptTest, ReadsEachStep)
{
    struct Case
    {
        const char* line;
        Kind kind;
        std::string argument;
        double seconds;
        int dx, dy;
    };
    // The spellings cover the word splitting. A screen name may hold several words: the last word
    // is the seconds and the rest are joined by single spaces, so "World Map  Scene 8" gives
    // "World Map Scene" and 8. The text of type is kept as written, double spaces included.
    // Leading blanks and a trailing carriage return are dropped.
    const Case cases[] = {
        {"wait-screen title 30", Kind::WAIT_SCREEN, "title", 30.0, 0, 0},
        {"wait-screen World Map  Scene 8", Kind::WAIT_SCREEN, "World Map Scene", 8.0, 0, 0},
        {"expect-button title.start 2.5", Kind::EXPECT_BUTTON, "title.start", 2.5, 0, 0},
        {"expect-gone popup.ok 1", Kind::EXPECT_GONE, "popup.ok", 1.0, 0, 0},
        {"tap title.start", Kind::TAP, "title.start", kDefaultButtonWait, 0, 0},
        {"  tap title.start 12", Kind::TAP, "title.start", 12.0, 0, 0},
        {"drag formation.unit.1 -40 25", Kind::DRAG, "formation.unit.1", kDefaultButtonWait, -40, 25},
        {"drag formation.unit.1 0 10 3", Kind::DRAG, "formation.unit.1", 3.0, 0, 10},
        {"type Zo\xc3\xab  the  bold", Kind::TYPE, "Zo\xc3\xab  the  bold", kDefaultButtonWait, 0, 0},
        {"key Escape", Kind::KEY, "Escape", 0.0, 0, 0},
        {"shot world-map_1.b", Kind::SHOT, "world-map_1.b", kDefaultShotWait, 0, 0},
        {"shot battle 10", Kind::SHOT, "battle", 10.0, 0, 0},
        {"exit 20\r", Kind::EXIT, "", 20.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<Step> steps;
        std::string error;
        ASSERT_TRUE(parseScript(std::string("# a comment\n\n") + c.line + "\n", steps, error)) << error;
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].kind, c.kind);
        EXPECT_EQ(steps[0].line, 3);
        EXPECT_EQ(steps[0].argument, c.argument);
        EXPECT_DOUBLE_EQ(steps[0].seconds, c.seconds);
        EXPECT_EQ(steps[0].dx, c.dx);
        EXPECT_EQ(steps[0].dy, c.dy);
    }
}

TEST(ScriptTest, ReadsTheStepsThatFollowTheGame)
{
    std::vector<Step> steps;
    std::string error;
    // drag-to fills two names, argument with the start and target with the end. The hint and
    // tutorial steps name no button, so their argument stays empty and a single word after them is
    // read as seconds.
    ASSERT_TRUE(parseScript("drag-to formation.roster.0 formation.tile.1.1\n"
                            "drag-to formation.items.cell.0 formation.items.weapon 9\n"
                            "tap-hint\n"
                            "tap-hint 12\n"
                            "tap-while tutorial.next 60\n"
                            "drag-hint\n"
                            "read-tutorial\n"
                            "read-tutorial 300\n",
                            steps, error))
        << error;
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].kind, Kind::DRAG_TO);
    EXPECT_EQ(steps[0].argument, "formation.roster.0");
    EXPECT_EQ(steps[0].target, "formation.tile.1.1");
    EXPECT_DOUBLE_EQ(steps[0].seconds, kDefaultButtonWait);
    EXPECT_EQ(steps[1].target, "formation.items.weapon");
    EXPECT_DOUBLE_EQ(steps[1].seconds, 9.0);
    EXPECT_EQ(steps[2].kind, Kind::TAP_HINT);
    EXPECT_EQ(steps[2].argument, "");
    EXPECT_DOUBLE_EQ(steps[2].seconds, kDefaultButtonWait);
    EXPECT_DOUBLE_EQ(steps[3].seconds, 12.0);
    EXPECT_EQ(steps[4].kind, Kind::TAP_WHILE);
    EXPECT_EQ(steps[4].argument, "tutorial.next");
    EXPECT_DOUBLE_EQ(steps[4].seconds, 60.0);
    EXPECT_EQ(steps[5].kind, Kind::DRAG_HINT);
    EXPECT_EQ(steps[5].argument, "");
    EXPECT_DOUBLE_EQ(steps[5].seconds, kDefaultButtonWait);
    EXPECT_EQ(steps[6].kind, Kind::READ_TUTORIAL);
    EXPECT_EQ(steps[6].argument, "");
    EXPECT_DOUBLE_EQ(steps[6].seconds, kDefaultButtonWait);
    EXPECT_DOUBLE_EQ(steps[7].seconds, 300.0);
}

TEST(ScriptTest, ReadsHowAShotWaits)
{
    using Mode = Step::ShotMode;
    struct Case
    {
        const char* line;
        std::string label;
        double seconds;
        Mode mode;
    };
    // Seconds and mode are each optional after the label: "looping" directly after it selects the
    // mode and leaves the default wait, while "90 live" sets both. Without a mode word the shot is
    // STILL.
    const Case cases[] = {
        {"shot title", "title", kDefaultShotWait, Mode::STILL},
        {"shot title 20", "title", 20.0, Mode::STILL},
        {"shot prologue looping", "prologue", kDefaultShotWait, Mode::LOOPING},
        {"shot battle 90 live", "battle", 90.0, Mode::LIVE},
        // A label alone is a label, whatever it reads.
        {"shot live", "live", kDefaultShotWait, Mode::STILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<Step> steps;
        std::string error;
        ASSERT_TRUE(parseScript(c.line, steps, error)) << error;
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].argument, c.label);
        EXPECT_DOUBLE_EQ(steps[0].seconds, c.seconds);
        EXPECT_EQ(steps[0].shotMode, c.mode);
    }
}

TEST(ScriptTest, NamesTheFirstLineItCannotRead)
{
    // Each pair is a bad line and its exact message. The number of words is checked as well as
    // their content: "tap a 1 2" fails on the count, "drag a 1 x" on the distance. Seconds may be
    // neither negative nor as large as 601, and a label may not hold a path such as "../escape".
    const char* const cases[][2] = {
        {"jump title.start", "line 2: unknown step \"jump\""},
        {"tap", "line 2: tap: wrong number of words"},
        {"wait-screen title", "line 2: wait-screen: wrong number of words"},
        {"tap a 1 2", "line 2: tap: wrong number of words"},
        {"wait-screen title soon", "line 2: bad seconds \"soon\""},
        {"wait-screen Title Scene soon", "line 2: bad seconds \"soon\""},
        // Scripts wait for states, never for times.
        {"sleep 1", "line 2: unknown step \"sleep\""},
        {"exit -1", "line 2: bad seconds \"-1\""},
        {"exit 601", "line 2: bad seconds \"601\""},
        {"drag a 1 x", "line 2: bad distance"},
        {"drag-to a", "line 2: drag-to: wrong number of words"},
        {"drag-to a b soon", "line 2: bad seconds \"soon\""},
        {"tap-hint a b", "line 2: tap-hint: wrong number of words"},
        {"tap-hint soon", "line 2: bad seconds \"soon\""},
        {"read-tutorial tutorial.next 30", "line 2: read-tutorial: wrong number of words"},
        {"tap-while tutorial.next", "line 2: tap-while: wrong number of words"},
        {"shot ../escape", "line 2: bad label \"../escape\""},
        {"shot title soon", "line 2: bad seconds \"soon\""},
        {"shot title 5 live still", "line 2: shot: wrong number of words"},
        {"type", "line 2: type needs text"},
        {"type ", "line 2: type needs text"},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        std::vector<Step> steps;
        std::string error;
        EXPECT_FALSE(parseScript(std::string("key Escape\n") + line + "\nkey Escape\n", steps, error));
        EXPECT_EQ(error, expected);
        EXPECT_TRUE(steps.empty());
    }
}

} // namespace
} // namespace playthrough
