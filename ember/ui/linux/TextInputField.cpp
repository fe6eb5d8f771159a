/*
 * Runs text entry for an edit box with labels and draw nodes of the engine. Text arriving through
 * the IME delegate calls is decoded from UTF-8, cleaned and handed to _editable; finishEdit then
 * redraws and reports a change to the owner. The input handlers do nothing unless _editing is set,
 * which openKeyboard does and endEditing or detachFromOwner undoes. Reports to the owner run
 * foreign code that may close or drop the field, hence the KeepAlive objects and the repeated
 * checks of _editing.
 */
#include "ember/ui/linux/TextInputField.h"

#include <new>
#include <string_view>

#include <SDL.h>

#include "ember/2d/Director.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/text/Label.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Ref.h"
#include "ember/base/Log.h"
#include "ember/base/StringUtils.h"
#include "ember/base/Touch.h"
#include "ember/platform/linux/GLViewImpl.h"
#include "ember/ui/EditBoxImplCommon.h"

namespace ember::ui {

namespace {

// Ahead of every other touch listener: a touch elsewhere closes the field
// before anything else hears of it.
constexpr int kTouchPriority = -1000;
constexpr float kBlinkInterval = 0.5f;

// False, with a log line naming where the text came from, when it is not
// valid UTF-8.
bool decodeUtf8(const std::string& text, std::u16string& decoded, const char* source)
{
    if (StringUtils::UTF8ToUTF16(text, decoded)) return true;
    log("EditBox: %s is not valid UTF-8; it is refused", source);
    return false;
}

// Whether a key of the mode's keyboard types `c`: the number pads have
// digits and a few signs only.
bool isOnKeyboard(EditBox::InputMode mode, char16_t c)
{
    // Tested one UTF-16 unit at a time: "+1 (555)" on the phone pad leaves "+1555", and "1a.5" on
    // a number pad leaves "1.5".
    const bool digit = c >= u'0' && c <= u'9';
    switch (mode) {
    case EditBox::InputMode::NUMERIC:
    case EditBox::InputMode::DECIMAL:
        return digit || c == u'.';
    case EditBox::InputMode::PHONE_NUMBER:
        return digit || std::u16string_view(u"+*#,;").find(c) != std::u16string_view::npos;
    default:
        return true;
    }
}

} // namespace

// The field comes back autoreleased, so a caller that keeps it must retain it or add it to a
// parent. A field whose setup fails is deleted directly, which is why the destructor checks its
// pointers.
TextInputField* TextInputField::create(const Size& size, EditBoxImplCommon* owner)
{
    auto* field = new (std::nothrow) TextInputField();
    if (field && field->initField(size, owner)) {
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

TextInputField::~TextInputField()
{
    // The listener's callback holds a bare pointer to this field, so it must leave the dispatcher
    // before the field is gone.
    if (_touchListener && _eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    if (_touchListener) _touchListener->release();
    if (_measureLabel) _measureLabel->release();
}

bool TextInputField::initField(const Size& size, EditBoxImplCommon* owner)
{
    if (!Layout::init()) return false;
    _owner = owner;
    setClippingType(ClippingType::SCISSOR);
    setClippingEnabled(true);

    // The z orders put the selection and underline behind the text and the caret in front of it.
    _marks = DrawNode::create();
    addProtectedChild(_marks, -1);
    _textLabel = Label::create();
    addProtectedChild(_textLabel, 0);
    _placeholderLabel = Label::create();
    _placeholderLabel->setTextColor(Color4B(211, 211, 211, 255));
    addProtectedChild(_placeholderLabel, 0);
    _caret = DrawNode::create();
    addProtectedChild(_caret, 1);
    _measureLabel = Label::create();
    // This label is not added as a child, so the field holds its own reference, released in the
    // destructor.
    _measureLabel->retain();

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->retain();
    // Together with the true that onTouchBegan returns, this keeps a touch inside the field from
    // the listeners after it. The listener is registered in openKeyboard, not here.
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };

    // The native fields' default: a system font two thirds of the box high.
    setFont(_textLabel->getSystemFontName(), static_cast<int>(size.height * 2.0f / 3.0f));
    // The size comes after the labels and the font because onSizeChanged lays the text out with
    // them.
    setContentSize(size);
    setVisible(false);
    return true;
}

void TextInputField::detachFromOwner()
{
    _owner = nullptr;
    if (!_editing) return;
    // Cleared before the keyboard is given back, so text the window still commits is ignored and
    // didDetachWithIME does not run endEditing. With _owner already null, the field cannot be
    // opened again either.
    _editing = false;
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    unschedule(schedule_selector(&TextInputField::blinkCaret));
    if (IMEDispatcher::getInstance()->getDelegateWithIME() == this) {
        if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(false);
        detachWithIME();
    }
}

// --- settings ------------------------------------------------------------------------

void TextInputField::setFont(const std::string& fontName, int fontSize)
{
    EditBoxImplCommon::applySystemFont(_textLabel, fontName, fontSize);
    EditBoxImplCommon::applySystemFont(_measureLabel, fontName, fontSize);
    // The cached glyph positions belong to the old font and must go before refresh measures again.
    _measuredText.clear();
    _measuredStarts.clear();
    // A tall letter and one with a descender, so that the height covers both.
    _measureLabel->setString("Ay");
    _lineHeight = _measureLabel->getContentSize().height;
    // Stands in when the label reports no height: a font size of 20 gives a line of 24.
    if (_lineHeight <= 0.0f) _lineHeight = _measureLabel->getSystemFontSize() * 1.2f;
    refresh();
}

const std::string& TextInputField::getFontName() const
{
    return _textLabel->getSystemFontName();
}

void TextInputField::setTextColor(const Color4B& color)
{
    _textColor = color;
    _textLabel->setTextColor(color);
    refresh();
}

void TextInputField::setPlaceholderFont(const std::string& fontName, int fontSize)
{
    EditBoxImplCommon::applySystemFont(_placeholderLabel, fontName, fontSize);
    refresh();
}

void TextInputField::setPlaceholderTextColor(const Color4B& color)
{
    _placeholderLabel->setTextColor(color);
}

void TextInputField::setInputMode(EditBox::InputMode mode)
{
    // The mode decides whether the field has several lines as well as which typed characters pass,
    // so the text is laid out again.
    _inputMode = mode;
    refresh();
}

void TextInputField::setInputFlag(EditBox::InputFlag flag)
{
    _inputFlag = flag;
    refresh();
}

void TextInputField::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _alignment = alignment;
    refresh();
}

void TextInputField::setPadding(float padding)
{
    _padding = padding;
    refresh();
}

void TextInputField::setText(const std::string& text)
{
    std::u16string utf16;
    if (!decodeUtf8(text, utf16, "a text set by the program")) return;
    // Setting the text the field already holds keeps the caret, selection and composition, for
    // instance when the program writes back what a change report gave it. A differing text puts
    // the caret at the end; neither case is reported to the owner.
    if (utf16 == _editable.text()) return;
    _editable.setText(std::move(utf16));
    refresh();
}

std::string TextInputField::getText() const
{
    return utf8(_editable.text());
}

void TextInputField::setPlaceholder(const std::string& text)
{
    _placeholderLabel->setString(text);
    refresh();
}

void TextInputField::setScreenRect(const Rect& rect)
{
    // Remembered even while not editing, since openKeyboard hands it to the window later.
    _screenRect = rect;
    if (!_editing) return;
    if (auto* view = dynamic_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView()))
        view->setTextInputRect(rect);
}

void TextInputField::onSizeChanged()
{
    Layout::onSizeChanged();
    // The size can change during the base class's setup, before the labels exist.
    if (_textLabel) refresh();
}

// --- editing ---------------------------------------------------------------------------

bool TextInputField::openKeyboard()
{
    // A field already open reports no second beginning.
    if (_editing) return true;
    if (!_owner) return false;
    const KeepAlive keep(this);
    GLView* view = Director::getInstance()->getOpenGLView();
    // Another field's composition is committed to that field, not to this.
    IMEDelegate* current = IMEDispatcher::getInstance()->getDelegateWithIME();
    if (current && current != this && view) view->setIMEKeyboardState(false);
    if (!attachWithIME()) return false;

    _editing = true;
    _returnPressed = false;
    // Setting its own text again moves the caret to the end and drops any earlier selection or
    // composition.
    _editable.setText(_editable.text());
    _scrollX = _scrollY = 0.0f;
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithFixedPriority(_touchListener, kTouchPriority);
    schedule(schedule_selector(&TextInputField::blinkCaret), kBlinkInterval);
    setVisible(true);
    refresh();

    // The owner may close the field from this report, so _editing is read again before the
    // window's keyboard is turned on. Without a view the field still counts as open.
    _owner->editBoxEditingDidBegin();
    if (!_editing || !view) return _editing;
    // The rectangle goes first, so the input method knows where the box is when it starts.
    if (auto* window = dynamic_cast<GLViewImpl*>(view)) window->setTextInputRect(_screenRect);
    view->setIMEKeyboardState(true);
    return _editing;
}

void TextInputField::closeKeyboard()
{
    if (!_editing) return;
    const KeepAlive keep(this);
    // Closing the keyboard commits the composition to this field first.
    if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(false);
    // Text committed by the line above is reported to the owner, who may have ended the editing in
    // turn.
    if (!_editing) return;
    // A successful detach ends the editing through didDetachWithIME. When it is refused, the
    // editing is ended here, unless that has already happened.
    if (!detachWithIME() && _editing) endEditing();
}

void TextInputField::didDetachWithIME()
{
    // Also covers the keyboard being taken away without closeKeyboard, as when another field
    // attaches.
    if (_editing) endEditing();
}

void TextInputField::endEditing()
{
    const KeepAlive keep(this);
    // Without a window to commit it, what is composed is committed here.
    if (_editable.isComposing())
        finishEdit(_editable.insert(_editable.composition(), _owner ? _owner->getMaxLength() : -1));
    // A change report may already have ended the editing; going on would report the end twice.
    if (!_editing) return;
    // Cleared before the owner hears of the end, so a closeKeyboard from that report returns at
    // once and an openKeyboard can start afresh.
    _editing = false;
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    unschedule(schedule_selector(&TextInputField::blinkCaret));
    refresh();
    if (_owner) _owner->editBoxEditingDidEnd(getText(), getEndAction());
}

EditBoxDelegate::EditBoxEndAction TextInputField::getEndAction() const
{
    using Action = EditBoxDelegate::EditBoxEndAction;
    // The flag stays set until the next openKeyboard, so the answer holds after the editing is
    // over. With the type NEXT, Return gives TAB_TO_NEXT, while Escape or a touch elsewhere gives
    // UNKNOWN.
    if (!_returnPressed) return Action::UNKNOWN;
    switch (_returnType) {
    case EditBox::KeyboardReturnType::NEXT:
        return Action::TAB_TO_NEXT;
    case EditBox::KeyboardReturnType::GO:
    case EditBox::KeyboardReturnType::SEND:
        return Action::RETURN;
    default:
        return Action::UNKNOWN;
    }
}

void TextInputField::finishEdit(bool changed)
{
    // Redraws even without a change to the text, since the composition may have ended.
    refresh();
    if (changed && _owner) {
        const KeepAlive keep(this);
        _owner->editBoxEditingChanged(getText());
    }
}

// --- input from the IME dispatcher -------------------------------------------------

void TextInputField::insertText(const char* text, size_t length)
{
    if (!_editing) return;
    std::u16string typed;
    if (!decodeUtf8(std::string(text, length), typed, "text from the input method")) return;
    // Just a lone newline counts as the return key. A longer text with a newline in it goes on to
    // insertTyped, where a one-line field turns the break into a space.
    if (typed == u"\n" && !isMultiLine()) {
        _editable.setComposition(u"");
        // Must be set before closing, because endEditing asks getEndAction for the reason it
        // reports.
        _returnPressed = true;
        closeKeyboard();
        return;
    }
    insertTyped(std::move(typed));
}

void TextInputField::insertTyped(std::u16string text)
{
    // Cleaning comes first: on a number pad "1\t2" becomes "1 2", and the filter below then drops
    // the space, leaving "12".
    text = cleaned(text);
    std::erase_if(text, [this](char16_t c) { return !isOnKeyboard(_inputMode, c); });
    const int maxLength = _owner ? _owner->getMaxLength() : -1;
    // Even when nothing fits, the composition the text commits is over.
    const bool wasComposing = _editable.isComposing();
    // Text the filter emptied never reaches insert, which would have cleared the composition; the
    // next line does it for that case.
    const bool changed = !text.empty() && _editable.insert(text, maxLength);
    if (wasComposing) _editable.setComposition(u"");
    finishEdit(changed);
}

std::string TextInputField::utf8(const std::u16string& text)
{
    std::string converted;
    StringUtils::UTF16ToUTF8(text, converted);
    return converted;
}

std::u16string TextInputField::cleaned(const std::u16string& text) const
{
    std::u16string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r') {
            // The carriage return of a pair is skipped and its newline kept, so a pair makes one
            // break; a lone one becomes a newline itself.
            if (i + 1 < text.size() && text[i + 1] == u'\n') continue;
            c = u'\n';
        }
        // Has to follow the carriage return step, so that its newlines become spaces too.
        // "a\r\nb\tc" ends as "a b c" in a one-line field and as "a\nb c" in a multi-line one.
        if (c == u'\n' && !isMultiLine()) c = u' ';
        if (c == u'\t') c = u' ';
        if ((c < 0x20 && c != u'\n') || c == 0x7F) continue;
        kept.push_back(c);
    }
    return kept;
}

void TextInputField::deleteBackward()
{
    if (!_editing) return;
    // A key the input method let through ends its composition, nothing more.
    if (_editable.isComposing()) {
        _editable.setComposition(u"");
        refresh();
        return;
    }
    // At the start of the text with nothing selected this yields false, so the owner gets no
    // report.
    finishEdit(_editable.deleteBackward());
}

// Each call replaces the whole composition; an empty one ends it and brings the selected text back
// into view.
void TextInputField::setMarkedText(const char* text, size_t length)
{
    if (!_editing) return;
    std::u16string composition;
    if (!decodeUtf8(std::string(text, length), composition, "a composition from the input method")) return;
    // Nothing changes until it is committed: no report, no cutting.
    _editable.setComposition(cleaned(composition));
    refresh();
}

bool TextInputField::controlKey(IMEControlKey key, bool extend)
{
    if (!_editing) return false;
    // Tested ahead of the composition check, so Escape closes the field even in the middle of
    // composing.
    if (key == IMEControlKey::ESCAPE) {
        closeKeyboard();
        return true;
    }
    // The input method owns the keys while it composes.
    if (_editable.isComposing()) return true;
    // Caret moves break out to the shared refresh below, while edits and clipboard keys return
    // directly, having redrawn through finishEdit where the text could change.
    switch (key) {
    case IMEControlKey::LEFT:
        _editable.moveLeft(extend);
        break;
    case IMEControlKey::RIGHT:
        _editable.moveRight(extend);
        break;
    case IMEControlKey::UP:
        _editable.moveUp(extend);
        break;
    case IMEControlKey::DOWN:
        _editable.moveDown(extend);
        break;
    case IMEControlKey::HOME:
        _editable.moveToLineStart(extend);
        break;
    case IMEControlKey::END:
        _editable.moveToLineEnd(extend);
        break;
    case IMEControlKey::SELECT_ALL:
        _editable.selectAll();
        break;
    case IMEControlKey::DELETE_FORWARD:
        finishEdit(_editable.deleteForward());
        return true;
    case IMEControlKey::COPY:
        copySelection(false);
        return true;
    case IMEControlKey::CUT:
        copySelection(true);
        return true;
    case IMEControlKey::PASTE:
        paste();
        return true;
    // Already handled above; the case keeps the switch complete.
    case IMEControlKey::ESCAPE:
        break;
    }
    refresh();
    return true;
}

// --- clipboard ---------------------------------------------------------------------------

void TextInputField::copySelection(bool cut)
{
    // A password never leaves its field.
    if (isPassword() || !_editable.hasSelection()) return;
    if (SDL_SetClipboardText(utf8(_editable.selectedText()).c_str()) != 0) {
        log("EditBox: cannot copy to the clipboard: %s", SDL_GetError());
        return;
    }
    // Deleted after the copy has succeeded, so a failing clipboard loses no text. A selection
    // exists here, so exactly that is removed.
    if (cut) finishEdit(_editable.deleteBackward());
}

void TextInputField::paste()
{
    char* raw = SDL_GetClipboardText();
    if (!raw) {
        log("EditBox: cannot read the clipboard: %s", SDL_GetError());
        return;
    }
    // SDL hands over a buffer the caller must free with SDL_free, so the text is copied out first.
    const std::string text(raw);
    SDL_free(raw);
    if (text.empty()) return;
    std::u16string pasted;
    if (!decodeUtf8(text, pasted, "the clipboard's text")) return;
    pasted = cleaned(pasted);
    // Replaces the selection with as much as the limit allows: with 8 of 10 units used and nothing
    // selected, "abc" adds "ab".
    finishEdit(!pasted.empty() && _editable.insert(pasted, _owner ? _owner->getMaxLength() : -1));
}

// --- touches -------------------------------------------------------------------------------

bool TextInputField::onTouchBegan(Touch* touch)
{
    if (!_editing) return false;
    // In the field's own space its box starts at 0, 0, wherever the edit box stands.
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    if (Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height).containsPoint(point)) {
        // Moving the caret would drop the composition, so a touch inside while composing is taken
        // without effect.
        if (!_editable.isComposing()) placeCaretAt(point);
        return true;
    }
    // A touch anywhere else ends editing and goes on as usual.
    closeKeyboard();
    // Returning false leaves the touch to the other listeners, so a button elsewhere reacts to the
    // same touch. No member is used after closeKeyboard, whose report may have released the field.
    return false;
}

} // namespace ember::ui
