// The editing rules of a text field: the length limit in UTF-16 units that
// never cuts a character apart, caret and selection moves by whole
// characters, deletions, lines, and the input method's composition.
#include "ember/ui/linux/EditableText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ember/ui/TextBoundaries.h"

namespace ember {
namespace {

using ui::EditableText;

// "a", a grinning face (a surrogate pair), "e" with a combining acute
// accent, "b": 4 characters in 6 UTF-16 units.
const std::u16string kMixed = u"a\U0001F600e\u0301b";

TEST(TextBoundariesTest, CharactersNeverSplitPairsOrAccents)
{
    // An empty text still has one boundary, its start, which is also its end.
    EXPECT_EQ(ui::text_boundaries::characterBoundaries(u""), (std::vector<size_t>{0}));
    // Both ends are included: "a" is unit 0, the face units 1 and 2, "e" with its accent units 3
    // and 4, "b" unit 5, and 6 is the end. Units 2 and 4 are missing as they lie inside a
    // character.
    EXPECT_EQ(ui::text_boundaries::characterBoundaries(kMixed), (std::vector<size_t>{0, 1, 3, 5, 6}));
    // A family emoji joined by zero-width joiners is one character.
    EXPECT_EQ(ui::text_boundaries::countCharacters(u"\U0001F468\u200D\U0001F469\u200D\U0001F467!"), 2u);
    struct Case
    {
        size_t units;
        size_t fitting;
    };
    // The result is the last boundary not past the units given: 2 would split the pair and falls
    // back to 1, 4 would part the accent from its letter and falls back to 3, and 9 is more than
    // the text has and gives its whole length, 6.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{4, 3}, Case{5, 5}, Case{9, 6}})
        EXPECT_EQ(ui::text_boundaries::fittingPrefix(kMixed, c.units), c.fitting) << c.units;
}

TEST(EditableTextTest, InsertionKeepsToTheLimitInWholeCharacters)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        size_t anchor, caret;  // the selection before
        std::u16string inserted;
        int maxLength;
        std::u16string expected;
        bool changed;
    };
    // The room is the limit less what stays once the selection is gone. Pasting "XYZW" over "cde"
    // in "abcdefgh" leaves 5 units, so 3 of the 4 letters fit in 8. Cutting stops at the first
    // character that does not fit: with one unit left, the accented letter needs two, and the "x"
    // after it is not taken in its place. A limit of -1 is none, whereas 0 is a real limit that
    // lets nothing in.
    const Case cases[] = {
        {"no limit", u"ab", 2, 2, u"cd", -1, u"abcd", true},
        {"a ninth letter at a limit of 8", u"abcdefgh", 8, 8, u"i", 8, u"abcdefgh", false},
        {"pasting over a selection that fits", u"abcdefgh", 2, 5, u"XYZ", 8, u"abXYZfgh", true},
        {"a longer paste over a selection is cut", u"abcdefgh", 5, 2, u"XYZW", 8, u"abXYZfgh", true},
        {"an over-long paste is cut at the limit", u"", 0, 0, u"hello world", 5, u"hello", true},
        {"a surrogate pair with one unit left", u"abcdefg", 7, 7, u"\U0001F600", 8, u"abcdefg", false},
        {"a surrogate pair with two units left", u"abcdef", 6, 6, u"\U0001F600", 8, u"abcdef\U0001F600", true},
        {"an accented letter with one unit left", u"ab", 2, 2, u"e\u0301x", 3, u"ab", false},
        {"an accented letter with two units left", u"ab", 2, 2, u"e\u0301x", 4, u"abe\u0301", true},
        {"in the middle", u"ad", 1, 1, u"bc", 4, u"abcd", true},
        {"a limit of 0", u"", 0, 0, u"a", 0, u"", false},
        {"a text set longer than the limit", u"abcdefghij", 10, 10, u"k", 8, u"abcdefghij", false},
    };
    for (const Case& c : cases)
    {
        EditableText editable;
        editable.setText(c.text);
        // Placing the caret puts both ends of the selection there; the extending moves then leave
        // the anchor and carry the caret to its place. With an anchor of 5 and a caret of 2 this
        // selects backwards, and with both equal neither loop moves.
        editable.placeCaret(c.anchor);
        if (c.caret > c.anchor)
            while (editable.caret() < c.caret) editable.moveRight(true);
        else
            while (editable.caret() > c.caret) editable.moveLeft(true);
        EXPECT_EQ(editable.insert(c.inserted, c.maxLength), c.changed) << c.what;
        EXPECT_EQ(editable.text(), c.expected) << c.what;
        // Only a changed text must end without a selection; what a refused insertion leaves
        // selected is not checked here.
        EXPECT_FALSE(c.changed && editable.hasSelection()) << c.what;
    }
}

// Each case is a list of editing steps run in order on a fresh text, and text, anchor and caret
// are all compared, so a step that moves the right end of the selection but loses the other fails
// too.
TEST(EditableTextTest, CaretAndDeletionsMoveByWholeCharacters)
{
    using Op = std::function<void(EditableText&)>;
    const Op left = [](EditableText& e) { e.moveLeft(false); };
    const Op right = [](EditableText& e) { e.moveRight(false); };
    const Op shiftLeft = [](EditableText& e) { e.moveLeft(true); };
    const Op shiftRight = [](EditableText& e) { e.moveRight(true); };
    const Op home = [](EditableText& e) { e.moveToLineStart(false); };
    const Op shiftEnd = [](EditableText& e) { e.moveToLineEnd(true); };
    const Op backspace = [](EditableText& e) { e.deleteBackward(); };
    const Op del = [](EditableText& e) { e.deleteForward(); };
    const Op all = [](EditableText& e) { e.selectAll(); };
    struct Case
    {
        const char* what;
        std::vector<Op> ops;  // from the caret at the end of kMixed
        std::u16string text;
        size_t anchor, caret;
    };
    // Positions count UTF-16 units, with characters starting at 0, 1, 3 and 5. Two lefts from 6
    // pass 5 and stop at 3. With 3 to 6 selected, a plain left goes to 3 and no further, not on to
    // 1; likewise a plain right with 0 to 3 selected stays at 3 instead of going to 5.
    const Case cases[] = {
        {"left over an accented letter", {left, left}, kMixed, 3, 3},
        {"left past the start stays", {home, left}, kMixed, 0, 0},
        {"right past the end stays", {right}, kMixed, 6, 6},
        {"backspace takes the accent with its letter", {left, backspace}, u"a\U0001F600b", 3, 3},
        {"delete takes the whole pair", {home, right, del}, u"ae\u0301b", 1, 1},
        {"shift+left selects characters", {shiftLeft, shiftLeft}, kMixed, 6, 3},
        {"left collapses a selection to its start", {shiftLeft, shiftLeft, left}, kMixed, 3, 3},
        {"right collapses a selection to its end", {home, shiftRight, shiftRight, right}, kMixed, 3, 3},
        {"backspace deletes the selection", {shiftLeft, shiftLeft, backspace}, u"a\U0001F600", 3, 3},
        {"home then shift+end selects the line", {home, shiftEnd}, kMixed, 0, 6},
        {"select all then delete", {all, del}, u"", 0, 0},
        {"backspace at the start does nothing", {home, backspace}, kMixed, 0, 0},
    };
    for (const Case& c : cases)
    {
        EditableText editable;
        editable.setText(kMixed);
        for (const Op& op : c.ops) op(editable);
        EXPECT_EQ(editable.text(), c.text) << c.what;
        EXPECT_EQ(editable.anchor(), c.anchor) << c.what;
        EXPECT_EQ(editable.caret(), c.caret) << c.what;
    }
    // A caret placed inside a character goes to its start.
    EditableText editable;
    editable.setText(kMixed);
    // Unit 2 is the second half of the face's surrogate pair, which starts at 1.
    editable.placeCaret(2);
    EXPECT_EQ(editable.caret(), 1u);
}

TEST(EditableTextTest, LinesGuideUpDownHomeAndEnd)
{
    EditableText editable;
    // The lines start at 0, 6 and 9, with breaks at 5 and 8, and the text ends at 14, where
    // setting it leaves the caret.
    editable.setText(u"first\nab\nthird");
    editable.moveUp(false);  // from the end of "third" (column 5)
    EXPECT_EQ(editable.caret(), 8u) << "the short line's end";
    // The column comes from where the caret stands now: the short line cut it from 5 to 2, and the
    // 5 is not remembered for the longer line above.
    editable.moveUp(false);
    EXPECT_EQ(editable.caret(), 2u) << "column 2 of the first line";
    editable.moveUp(true);
    EXPECT_EQ(editable.caret(), 0u) << "up from the first line goes to the start";
    EXPECT_EQ(editable.anchor(), 2u);
    // Unit 7 is column 1 of the middle line, which starts at 6, so down leads to 9 + 1 = 10.
    editable.placeCaret(7);
    editable.moveDown(false);
    EXPECT_EQ(editable.caret(), 10u) << "column 1 of the third line";
    editable.moveDown(false);
    EXPECT_EQ(editable.caret(), 14u) << "down from the last line goes to the end";
    // Back in the middle line, so that line start and line end must stop at its own edges, 6 and
    // 8, and not at those of the text.
    editable.placeCaret(7);
    editable.moveToLineStart(false);
    EXPECT_EQ(editable.caret(), 6u);
    editable.moveToLineEnd(false);
    EXPECT_EQ(editable.caret(), 8u);
}

TEST(EditableTextTest, CompositionShowsInPlaceOfTheSelectionUntilCommitted)
{
    EditableText editable;
    editable.setText(u"abcd");
    editable.placeCaret(1);
    editable.moveRight(true);
    editable.moveRight(true);  // "bc" selected
    // The composed text stands in for the selection from 1 to 3 on display only, so the display
    // caret is 1 + 1 = 2 while the stored text keeps its "bc".
    editable.setComposition(u"\u304B");
    EXPECT_TRUE(editable.isComposing());
    EXPECT_EQ(editable.text(), u"abcd") << "composing changes nothing yet";
    EXPECT_EQ(editable.displayText(), u"a\u304Bd");
    EXPECT_EQ(editable.displayCaret(), 2u);

    // Cancelled: the selection is back as it was.
    editable.setComposition(u"");
    // This works because composing never removed the selected text, only hid it.
    EXPECT_EQ(editable.displayText(), u"abcd");
    EXPECT_EQ(editable.selectedText(), u"bc");

    // Committed: the committed text replaces the selection, past any limit
    // only as far as it fits.
    editable.setComposition(u"\u304B\u304D");
    // Without "bc" two units remain, so a limit of 4 takes two of the three letters, and the caret
    // ends after them at 1 + 2 = 3. Inserting also ends the composition, with no empty one needed
    // first.
    EXPECT_TRUE(editable.insert(u"\u304B\u304D\u304F", 4));
    EXPECT_FALSE(editable.isComposing());
    EXPECT_EQ(editable.text(), u"a\u304B\u304Dd");
    EXPECT_EQ(editable.caret(), 3u);
}

} // namespace
} // namespace ember
