/*
 * Edits a UTF-16 string through two offsets, a caret and an anchor, whose span is the selection.
 * Inserts and deletions end in replaceSelection, arrow and line moves in moveCaret, and steps go
 * by the offsets characterBoundaries lists, so a character is not split. The composition stays out
 * of _text: displayText splices it in for showing, while moving the caret drops it.
 */
#include "ember/ui/linux/EditableText.h"

#include <algorithm>
#include <vector>

#include "ember/ui/TextBoundaries.h"

namespace ember::ui {

namespace tb = text_boundaries;

// The old offsets may lie past the end of the new text, so they are reset with it. Taking the text
// by value lets a caller pass text() itself.
void EditableText::setText(std::u16string text)
{
    _text = std::move(text);
    _composition.clear();
    _caret = _anchor = _text.size();
}

std::u16string EditableText::selectedText() const
{
    return _text.substr(selectionStart(), selectionEnd() - selectionStart());
}

bool EditableText::replaceSelection(const std::u16string& text)
{
    if (!hasSelection() && text.empty()) return false;
    // With 1 to 3 selected in "abcd", putting in "X" gives "aXd" and the caret at 2.
    const std::size_t start = selectionStart();
    _text.replace(start, selectionEnd() - start, text);
    _caret = _anchor = start + text.size();
    return true;
}

bool EditableText::insert(const std::u16string& text, int maxLength)
{
    _composition.clear();
    std::size_t fitting = text.size();
    if (maxLength >= 0) {
        // The selection is about to go, so its units count as free: with a limit of 5 and two
        // units of "hello" selected, 3 are kept and 2 fit.
        const std::size_t kept = _text.size() - (selectionEnd() - selectionStart());
        const auto limit = static_cast<std::size_t>(maxLength);
        // A text set by setText may already exceed the limit; the comparison keeps the unsigned
        // subtraction from wrapping.
        fitting = tb::fittingPrefix(text, kept < limit ? limit - kept : 0);
    }
    // Typing over a selection with nothing that fits leaves the selection.
    if (fitting == 0) return false;
    return replaceSelection(text.substr(0, fitting));
}

bool EditableText::deleteBackward()
{
    // Stretches the selection over one character and deletes that. At offset 0 the anchor lands on
    // the caret, so nothing is selected and the result is false.
    if (!hasSelection()) _anchor = previousBoundary(_caret);
    return replaceSelection(u"");
}

bool EditableText::deleteForward()
{
    if (!hasSelection()) _anchor = nextBoundary(_caret);
    return replaceSelection(u"");
}

std::size_t EditableText::previousBoundary(std::size_t offset) const
{
    std::size_t previous = 0;
    for (std::size_t boundary : tb::characterBoundaries(_text)) {
        if (boundary >= offset) break;
        previous = boundary;
    }
    return previous;
}

std::size_t EditableText::nextBoundary(std::size_t offset) const
{
    for (std::size_t boundary : tb::characterBoundaries(_text))
        if (boundary > offset) return boundary;
    return _text.size();
}

std::size_t EditableText::lineStart(std::size_t offset) const
{
    // At 0, offset - 1 would wrap and search the whole text.
    if (offset == 0) return 0;
    // Starts one unit back because a newline at the offset itself ends this line: in "ab\ncd",
    // offset 2 belongs to the line at 0, offset 3 to the one at 3.
    const std::size_t newline = _text.rfind(u'\n', offset - 1);
    return newline == std::u16string::npos ? 0 : newline + 1;
}

std::size_t EditableText::lineEnd(std::size_t offset) const
{
    const std::size_t newline = _text.find(u'\n', offset);
    return newline == std::u16string::npos ? _text.size() : newline;
}

std::size_t EditableText::columnInLine(std::size_t start, std::size_t column) const
{
    const std::size_t end = lineEnd(start);
    std::size_t offset = start;
    for (std::size_t i = 0; i < column && offset < end; ++i) offset = nextBoundary(offset);
    return std::min(offset, end);
}

void EditableText::moveCaret(std::size_t offset, bool extend)
{
    _composition.clear();
    _caret = offset;
    if (!extend) _anchor = offset;
}

void EditableText::moveLeft(bool extend)
{
    // A selection collapses to its start rather than moving past it.
    if (hasSelection() && !extend)
        moveCaret(selectionStart(), false);
    else
        moveCaret(previousBoundary(_caret), extend);
}

void EditableText::moveRight(bool extend)
{
    if (hasSelection() && !extend)
        moveCaret(selectionEnd(), false);
    else
        moveCaret(nextBoundary(_caret), extend);
}

void EditableText::moveToLineStart(bool extend)
{
    moveCaret(lineStart(_caret), extend);
}

void EditableText::moveToLineEnd(bool extend)
{
    moveCaret(lineEnd(_caret), extend);
}

void EditableText::moveUp(bool extend)
{
    const std::size_t start = lineStart(_caret);
    if (start == 0) {
        moveCaret(0, extend);
        return;
    }
    // The column is counted afresh on each move, so crossing a short line shortens it. From the
    // end of "abc\nde" the line starts at 4, the column is 2, and the caret goes to offset 2.
    const std::size_t column = tb::countCharacters(_text.substr(start, _caret - start));
    moveCaret(columnInLine(lineStart(start - 1), column), extend);
}

void EditableText::moveDown(bool extend)
{
    const std::size_t end = lineEnd(_caret);
    if (end == _text.size()) {
        moveCaret(end, extend);
        return;
    }
    const std::size_t start = lineStart(_caret);
    const std::size_t column = tb::countCharacters(_text.substr(start, _caret - start));
    moveCaret(columnInLine(end + 1, column), extend);
}

void EditableText::selectAll()
{
    _composition.clear();
    // The caret takes the far end, so extending to the left afterwards shrinks the selection from
    // its end.
    _anchor = 0;
    _caret = _text.size();
}

void EditableText::placeCaret(std::size_t offset)
{
    std::size_t placed = 0;
    for (std::size_t boundary : tb::characterBoundaries(_text)) {
        // A boundary equal to the offset is accepted here, unlike in previousBoundary.
        if (boundary > offset) break;
        placed = boundary;
    }
    moveCaret(placed, false);
}

std::u16string EditableText::displayText() const
{
    if (_composition.empty()) return _text;
    std::u16string shown = _text;
    // Composing "xyz" over 1 to 3 of "abcd" shows "axyzd", with the display caret at 1 + 3 = 4.
    shown.replace(selectionStart(), selectionEnd() - selectionStart(), _composition);
    return shown;
}

std::size_t EditableText::displayCaret() const
{
    return _composition.empty() ? _caret : selectionStart() + _composition.size();
}

} // namespace ember::ui
