// The text field an edit box opens on Linux, drawn by the engine: there is
// no native one to lay over the GL view. It takes the keyboard through the
// IME dispatcher, which the window feeds with SDL's text input (typed and
// committed text), its editing events (the input method's composition) and
// the editing keys; copy and paste go through SDL's clipboard.
//
// It shows the text (masked for passwords) or the placeholder, a blinking
// caret, the selection and the composition underlined in place of the
// selection, scrolled so that the caret stays in sight and clipped to the
// box. Return ends a one-line field; Escape, or a touch anywhere else, ends
// any field; a touch inside places the caret. It reports to the edit box's
// shared implementation as a native field does.
#pragma once

#include <string>
#include <vector>

#include "ember/base/IMEDispatcher.h"
#include "ember/ui/EditBox.h"
#include "ember/ui/Layout.h"
#include "ember/ui/linux/EditableText.h"

namespace ember {

class DrawNode;
class EventListenerTouchOneByOne;
class Label;
class Touch;

namespace ui {

class EditBoxImplCommon;

class TextInputField : public Layout, public IMEDelegate
{
public:
    // A hidden field of `size` reporting to `owner`.
    static TextInputField* create(const Size& size, EditBoxImplCommon* owner);
    ~TextInputField() override;

    // The owner is going away: editing stops without reports.
    void detachFromOwner();

    // --- settings, as a native field takes them --------------------------------
    // An empty name or a size below 1 keeps the current one.
    void setFont(const std::string& fontName, int fontSize);
    const std::string& getFontName() const;
    void setTextColor(const Color4B& color);
    void setPlaceholderFont(const std::string& fontName, int fontSize);
    void setPlaceholderTextColor(const Color4B& color);
    void setInputMode(EditBox::InputMode mode);
    void setInputFlag(EditBox::InputFlag flag);
    void setReturnType(EditBox::KeyboardReturnType type) { _returnType = type; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    // Room between the field's edges and its text, in points (the edit
    // box's text padding).
    void setPadding(float padding);
    float getPadding() const { return _padding; }
    // Text that is not valid UTF-8 is refused with a log line.
    void setText(const std::string& text);
    std::string getText() const;
    void setPlaceholder(const std::string& text);
    // Where the box shows, in frame pixels: the input method places its
    // candidates beside it.
    void setScreenRect(const Rect& rect);

    // --- editing ------------------------------------------------------------------
    // Takes the keyboard (from any other field) and reports the beginning;
    // false when the keyboard could not be had.
    bool openKeyboard();
    // Commits what is being composed, gives the keyboard back and reports the end.
    void closeKeyboard();
    bool isEditing() const { return _editing; }
    // How the last editing ended: by the return key of a one-line field, as
    // the return key type says, or else unspecified.
    EditBoxDelegate::EditBoxEndAction getEndAction() const;

    // --- what it shows --------------------------------------------------------------
    const EditableText& getEditableText() const { return _editable; }
    Label* getTextLabel() const { return _textLabel; }
    Label* getPlaceholderLabel() const { return _placeholderLabel; }
    // The caret's box in the field's space.
    const Rect& getCaretRect() const { return _caretRect; }

protected:
    TextInputField() = default;

    bool canAttachWithIME() override { return _owner != nullptr; }
    bool canDetachWithIME() override { return true; }
    void didDetachWithIME() override;
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    bool controlKey(IMEControlKey key, bool extendSelection) override;
    void setMarkedText(const char* text, size_t length) override;

    void onSizeChanged() override;

private:
    bool initField(const Size& size, EditBoxImplCommon* owner);
    bool isMultiLine() const { return _inputMode == EditBox::InputMode::ANY; }
    bool isPassword() const { return _inputFlag == EditBox::InputFlag::PASSWORD; }

    void endEditing();
    // Reports a change, when there was one, after showing it.
    void finishEdit(bool changed);
    // Typed text: keys the mode's keyboard has not are dropped.
    void insertTyped(std::u16string text);
    static std::string utf8(const std::u16string& text);
    // Line breaks of a one-line field become spaces; control characters go.
    std::u16string cleaned(const std::u16string& text) const;
    void copySelection(bool cut);
    void paste();
    bool onTouchBegan(Touch* touch);

    // --- drawing (TextInputFieldLayout.cpp) -------------------------------------
    void refresh();
    void placeCaretAt(const Vec2& point);
    // The displayed text between two offsets as drawn (masked or not).
    std::u16string shown(const std::u16string& display, size_t from, size_t to) const;
    // The width of a line of text in the field's font, from the glyphs'
    // advances: no bitmap is made, so any length can be measured.
    float measure(const std::u16string& text) const;
    // A one-line field draws only the part of its text in sight: a bitmap
    // of the whole could be too wide to make.
    void showVisibleLine(const std::u16string& display, float left);
    // x of an offset of the displayed text, from the text's left edge
    // before scrolling; its line's index.
    float offsetX(const std::u16string& display, size_t offset) const;
    size_t lineIndex(const std::u16string& display, size_t offset) const;
    float lineTop(size_t line) const;
    float alignmentShift(float width) const;
    void scrollToCaret(float caretX, size_t caretLine, float textWidth);
    void drawBox(DrawNode* node, float x0, float y0, float x1, float y1, const Color4F& color);
    void blinkCaret(float delta);

    EditBoxImplCommon* _owner = nullptr;
    EditableText _editable;
    bool _editing = false;
    bool _returnPressed = false;
    EditBox::InputMode _inputMode = EditBox::InputMode::ANY;
    EditBox::InputFlag _inputFlag = EditBox::InputFlag::LOWERCASE_ALL_CHARACTERS;
    EditBox::KeyboardReturnType _returnType = EditBox::KeyboardReturnType::DEFAULT;
    TextHAlignment _alignment = TextHAlignment::LEFT;
    float _padding = EditBox::kDefaultTextPadding;
    Color4B _textColor = Color4B::WHITE;

    Label* _textLabel = nullptr;
    Label* _placeholderLabel = nullptr;
    // Measures the line height of the field's font; never drawn.
    Label* _measureLabel = nullptr;
    DrawNode* _marks = nullptr; // selection and composition underline
    DrawNode* _caret = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Rect _caretRect;
    Rect _screenRect;
    float _lineHeight = 0.0f;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
    // The width of the whole displayed text as drawn.
    float _textWidth = 0.0f;
    // The last text measured whole and where each of its UTF-16 units
    // starts, then its end: the caret, the selection and the part in sight
    // are all measured on starts of the shown text.
    mutable std::u16string _measuredText;
    mutable std::vector<float> _measuredStarts;
};

} // namespace ui
} // namespace ember
