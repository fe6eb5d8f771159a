// The text of a field being edited: a caret and a selection that always sit
// between whole characters, the input method's composition shown in place
// of the selection until it is committed, and a length limit counted in
// UTF-16 units that never cuts a character apart.
#pragma once

#include <cstddef>
#include <string>

namespace ember::ui {

class EditableText
{
public:
    const std::u16string& text() const { return _text; }
    // Caret at the end, nothing selected, no composition.
    void setText(std::u16string text);

    // The caret is the moving end of the selection, the anchor the fixed one.
    std::size_t caret() const { return _caret; }
    std::size_t anchor() const { return _anchor; }
    std::size_t selectionStart() const { return _caret < _anchor ? _caret : _anchor; }
    std::size_t selectionEnd() const { return _caret < _anchor ? _anchor : _caret; }
    bool hasSelection() const { return _caret != _anchor; }
    std::u16string selectedText() const;

    // --- edits: true when the text changed ----------------------------------
    // Replaces the selection with the longest leading part of `text` that
    // keeps the whole at most `maxLength` units long (a negative maximum: no
    // limit) and ends between two characters. Ends the composition.
    bool insert(const std::u16string& text, int maxLength);
    // Delete the selection, or else the character before or after the caret.
    bool deleteBackward();
    bool deleteForward();

    // --- caret: with `extend` the selection grows, else it collapses ----------
    void moveLeft(bool extend);
    void moveRight(bool extend);
    // To the start or end of the caret's line.
    void moveToLineStart(bool extend);
    void moveToLineEnd(bool extend);
    // To the same character column of the line above or below; from the
    // first line up goes to the start, from the last line down to the end.
    void moveUp(bool extend);
    void moveDown(bool extend);
    void selectAll();
    // Puts the caret at the character boundary nearest at or before
    // `offset`, with nothing selected.
    void placeCaret(std::size_t offset);

    // --- composition ------------------------------------------------------------
    const std::u16string& composition() const { return _composition; }
    bool isComposing() const { return !_composition.empty(); }
    // Shown in place of the selection, which it leaves alone until it is
    // committed through insert; an empty text ends it.
    void setComposition(std::u16string composition) { _composition = std::move(composition); }
    // The text as shown: the composition in place of the selection.
    std::u16string displayText() const;
    // Where the caret shows in the displayed text: after the composition
    // while there is one.
    std::size_t displayCaret() const;

private:
    std::size_t previousBoundary(std::size_t offset) const;
    std::size_t nextBoundary(std::size_t offset) const;
    std::size_t lineStart(std::size_t offset) const;
    std::size_t lineEnd(std::size_t offset) const;
    // Offset `column` characters into the line that starts at `start`,
    // stopping at its end.
    std::size_t columnInLine(std::size_t start, std::size_t column) const;
    void moveCaret(std::size_t offset, bool extend);
    bool replaceSelection(const std::u16string& text);

    std::u16string _text;
    std::u16string _composition;
    std::size_t _caret = 0;
    std::size_t _anchor = 0;
};

} // namespace ember::ui
