#include "ember/ui/linux/TextInputField.h"

#include <algorithm>
#include <new>

#include <SDL.h>

#include "ember/2d/Director.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/text/Label.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/KeepAlive.h"
#include "ember/base/Log.h"
#include "ember/base/StringUtils.h"
#include "ember/base/Touch.h"
#include "ember/platform/linux/GLViewImpl.h"
#include "ember/ui/EditBoxImplCommon.h"
#include "ember/ui/TextBoundaries.h"

namespace ember::ui {

namespace {

// Ahead of every other touch listener: a touch elsewhere closes the field
// before anything else hears of it.
constexpr int kTouchPriority = -1000;
constexpr float kBlinkInterval = 0.5f;
constexpr float kCaretWidth = 2.0f;
const Color4F kSelectionColor(0.35f, 0.55f, 0.95f, 0.45f);


std::string toUtf8(const std::u16string& text)
{
    std::string utf8;
    StringUtils::UTF16ToUTF8(text, utf8);
    return utf8;
}

// Whether a key of the mode's keyboard types `c`: the number pads have
// digits and a few signs only.
bool isOnKeyboard(EditBox::InputMode mode, char16_t c)
{
    const bool digit = c >= u'0' && c <= u'9';
    switch (mode)
    {
    case EditBox::InputMode::NUMERIC:
    case EditBox::InputMode::DECIMAL: return digit || c == u'.';
    case EditBox::InputMode::PHONE_NUMBER: return digit || std::u16string_view(u"+*#,;").find(c) != std::u16string_view::npos;
    default: return true;
    }
}

} // namespace

TextInputField* TextInputField::create(const Size& size, EditBoxImplCommon* owner)
{
    auto* field = new (std::nothrow) TextInputField();
    if (field && field->initField(size, owner))
    {
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

TextInputField::~TextInputField()
{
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
    _measureLabel->retain();

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };

    // The native fields' default: a system font two thirds of the box high.
    setFont(_textLabel->getSystemFontName(), static_cast<int>(size.height * 2.0f / 3.0f));
    setContentSize(size);
    setVisible(false);
    return true;
}

void TextInputField::detachFromOwner()
{
    _owner = nullptr;
    if (!_editing) return;
    _editing = false;
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    unschedule(schedule_selector(&TextInputField::blinkCaret));
    if (IMEDispatcher::getInstance()->getDelegateWithIME() == this)
    {
        if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(false);
        detachWithIME();
    }
}

// --- settings ------------------------------------------------------------------------

void TextInputField::setFont(const std::string& fontName, int fontSize)
{
    for (Label* label : {_textLabel, _measureLabel})
    {
        if (!fontName.empty()) label->setSystemFontName(fontName);
        if (fontSize >= 1) label->setSystemFontSize(static_cast<float>(fontSize));
    }
    _measureLabel->setString("Ay");
    _lineHeight = _measureLabel->getContentSize().height;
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
    if (!fontName.empty()) _placeholderLabel->setSystemFontName(fontName);
    if (fontSize >= 1) _placeholderLabel->setSystemFontSize(static_cast<float>(fontSize));
    refresh();
}

void TextInputField::setPlaceholderTextColor(const Color4B& color)
{
    _placeholderLabel->setTextColor(color);
}

void TextInputField::setInputMode(EditBox::InputMode mode)
{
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

void TextInputField::setText(const std::string& text)
{
    std::u16string utf16;
    if (!StringUtils::UTF8ToUTF16(text, utf16))
    {
        log("EditBox: a text set by the program is not valid UTF-8; the field keeps its text");
        return;
    }
    if (utf16 == _editable.text()) return;
    _editable.setText(std::move(utf16));
    refresh();
}

std::string TextInputField::getText() const
{
    return toUtf8(_editable.text());
}

void TextInputField::setPlaceholder(const std::string& text)
{
    _placeholderLabel->setString(text);
    refresh();
}

void TextInputField::setScreenRect(const Rect& rect)
{
    _screenRect = rect;
    if (!_editing) return;
    if (auto* view = dynamic_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView()))
        view->setTextInputRect(rect);
}

void TextInputField::onSizeChanged()
{
    Layout::onSizeChanged();
    if (_textLabel) refresh();
}

// --- editing ---------------------------------------------------------------------------

bool TextInputField::openKeyboard()
{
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
    _editable.setText(_editable.text());
    _scrollX = _scrollY = 0.0f;
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithFixedPriority(_touchListener, kTouchPriority);
    schedule(schedule_selector(&TextInputField::blinkCaret), kBlinkInterval);
    setVisible(true);
    refresh();

    _owner->editBoxEditingDidBegin();
    if (!_editing || !view) return _editing;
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
    if (!_editing) return;
    if (!detachWithIME() && _editing) endEditing();
}

void TextInputField::didDetachWithIME()
{
    if (_editing) endEditing();
}

void TextInputField::endEditing()
{
    const KeepAlive keep(this);
    // Without a window to commit it, what is composed is committed here.
    if (_editable.isComposing()) finishEdit(_editable.insert(_editable.composition(), _owner ? _owner->getMaxLength() : -1));
    if (!_editing) return;
    _editing = false;
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    unschedule(schedule_selector(&TextInputField::blinkCaret));
    refresh();
    if (_owner) _owner->editBoxEditingDidEnd(getText(), getEndAction());
}

EditBoxDelegate::EditBoxEndAction TextInputField::getEndAction() const
{
    using Action = EditBoxDelegate::EditBoxEndAction;
    if (!_returnPressed) return Action::UNKNOWN;
    switch (_returnType)
    {
    case EditBox::KeyboardReturnType::NEXT: return Action::TAB_TO_NEXT;
    case EditBox::KeyboardReturnType::GO:
    case EditBox::KeyboardReturnType::SEND: return Action::RETURN;
    default: return Action::UNKNOWN;
    }
}

void TextInputField::finishEdit(bool changed)
{
    refresh();
    if (changed && _owner)
    {
        const KeepAlive keep(this);
        _owner->editBoxEditingChanged(getText());
    }
}

// --- input from the IME dispatcher -------------------------------------------------

void TextInputField::insertText(const char* text, size_t length)
{
    if (!_editing) return;
    std::u16string typed;
    if (!StringUtils::UTF8ToUTF16(std::string(text, length), typed))
    {
        log("EditBox: the input method sent text that is not valid UTF-8; it is ignored");
        return;
    }
    if (typed == u"\n" && !isMultiLine())
    {
        _editable.setComposition(u"");
        _returnPressed = true;
        closeKeyboard();
        return;
    }
    insertTyped(std::move(typed));
}

void TextInputField::insertTyped(std::u16string text)
{
    text = cleaned(text);
    std::erase_if(text, [this](char16_t c) { return !isOnKeyboard(_inputMode, c); });
    const int maxLength = _owner ? _owner->getMaxLength() : -1;
    // Even when nothing fits, the composition the text commits is over.
    const bool wasComposing = _editable.isComposing();
    const bool changed = !text.empty() && _editable.insert(text, maxLength);
    if (wasComposing) _editable.setComposition(u"");
    finishEdit(changed);
}

std::u16string TextInputField::cleaned(const std::u16string& text) const
{
    std::u16string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (c == u'\r')
        {
            if (i + 1 < text.size() && text[i + 1] == u'\n') continue;
            c = u'\n';
        }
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
    if (_editable.isComposing())
    {
        _editable.setComposition(u"");
        refresh();
        return;
    }
    finishEdit(_editable.deleteBackward());
}

void TextInputField::setMarkedText(const char* text, size_t length)
{
    if (!_editing) return;
    std::u16string composition;
    if (!StringUtils::UTF8ToUTF16(std::string(text, length), composition))
    {
        log("EditBox: the input method sent a composition that is not valid UTF-8; it is ignored");
        return;
    }
    // Nothing changes until it is committed: no report, no cutting.
    _editable.setComposition(cleaned(composition));
    refresh();
}

bool TextInputField::controlKey(IMEControlKey key, bool extend)
{
    if (!_editing) return false;
    if (key == IMEControlKey::ESCAPE)
    {
        closeKeyboard();
        return true;
    }
    // The input method owns the keys while it composes.
    if (_editable.isComposing()) return true;
    switch (key)
    {
    case IMEControlKey::LEFT: _editable.moveLeft(extend); break;
    case IMEControlKey::RIGHT: _editable.moveRight(extend); break;
    case IMEControlKey::UP: _editable.moveUp(extend); break;
    case IMEControlKey::DOWN: _editable.moveDown(extend); break;
    case IMEControlKey::HOME: _editable.moveToLineStart(extend); break;
    case IMEControlKey::END: _editable.moveToLineEnd(extend); break;
    case IMEControlKey::SELECT_ALL: _editable.selectAll(); break;
    case IMEControlKey::DELETE_FORWARD: finishEdit(_editable.deleteForward()); return true;
    case IMEControlKey::COPY: copySelection(false); return true;
    case IMEControlKey::CUT: copySelection(true); return true;
    case IMEControlKey::PASTE: paste(); return true;
    case IMEControlKey::ESCAPE: break;
    }
    refresh();
    return true;
}

// --- clipboard ---------------------------------------------------------------------------

void TextInputField::copySelection(bool cut)
{
    // A password never leaves its field.
    if (isPassword() || !_editable.hasSelection()) return;
    if (SDL_SetClipboardText(toUtf8(_editable.selectedText()).c_str()) != 0)
    {
        log("EditBox: cannot copy to the clipboard: %s", SDL_GetError());
        return;
    }
    if (cut) finishEdit(_editable.deleteBackward());
}

void TextInputField::paste()
{
    char* raw = SDL_GetClipboardText();
    if (!raw)
    {
        log("EditBox: cannot read the clipboard: %s", SDL_GetError());
        return;
    }
    const std::string text(raw);
    SDL_free(raw);
    if (text.empty()) return;
    std::u16string pasted;
    if (!StringUtils::UTF8ToUTF16(text, pasted))
    {
        log("EditBox: the clipboard holds text that is not valid UTF-8; nothing is pasted");
        return;
    }
    pasted = cleaned(pasted);
    finishEdit(!pasted.empty() && _editable.insert(pasted, _owner ? _owner->getMaxLength() : -1));
}

// --- touches -------------------------------------------------------------------------------

bool TextInputField::onTouchBegan(Touch* touch)
{
    if (!_editing) return false;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    if (Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height).containsPoint(point))
    {
        if (!_editable.isComposing()) placeCaretAt(point);
        return true;
    }
    // A touch anywhere else ends editing and goes on as usual.
    closeKeyboard();
    return false;
}

void TextInputField::placeCaretAt(const Vec2& point)
{
    const std::u16string& text = _editable.text();
    // The line under the point, then the nearest boundary on it.
    size_t line = 0;
    if (isMultiLine() && _lineHeight > 0.0f)
        line = static_cast<size_t>(std::max(0.0f, (lineTop(0) - point.y) / _lineHeight));
    size_t start = 0;
    for (size_t i = 0; i < line; ++i)
    {
        const size_t newline = text.find(u'\n', start);
        if (newline == std::u16string::npos) break;
        start = newline + 1;
    }
    const size_t end = std::min(text.find(u'\n', start), text.size());
    const float x = point.x - kPadding + _scrollX;
    std::vector<size_t> boundaries;
    for (size_t b : text_boundaries::characterBoundaries(text))
        if (b >= start && b <= end) boundaries.push_back(b);
    // Offsets grow with x: the first boundary at or right of the point, or
    // the one before it when that is nearer.
    const auto right = std::partition_point(boundaries.begin(), boundaries.end(),
                                            [&](size_t b) { return offsetX(text, b) < x; });
    size_t chosen = right == boundaries.end() ? boundaries.back() : *right;
    if (right != boundaries.begin() && right != boundaries.end() &&
        x - offsetX(text, *(right - 1)) < offsetX(text, *right) - x)
        chosen = *(right - 1);
    _editable.placeCaret(chosen);
    refresh();
}

// --- drawing -------------------------------------------------------------------------------

std::u16string TextInputField::shown(const std::u16string& display, size_t from, size_t to) const
{
    const std::u16string part = display.substr(from, to - from);
    return isPassword() ? text_boundaries::masked(part) : part;
}

float TextInputField::measure(const std::u16string& text) const
{
    if (text.empty()) return 0.0f;
    _measureLabel->setString(toUtf8(text));
    return _measureLabel->getContentSize().width;
}

size_t TextInputField::lineIndex(const std::u16string& display, size_t offset) const
{
    if (!isMultiLine()) return 0;
    return static_cast<size_t>(std::count(display.begin(), display.begin() + static_cast<long>(offset), u'\n'));
}

float TextInputField::alignmentShift(float width) const
{
    const float room = _contentSize.width - 2.0f * kPadding - width;
    if (room <= 0.0f) return 0.0f;
    switch (_alignment)
    {
    case TextHAlignment::CENTER: return room / 2.0f;
    case TextHAlignment::RIGHT: return room;
    default: return 0.0f;
    }
}

float TextInputField::offsetX(const std::u16string& display, size_t offset) const
{
    size_t start = 0;
    if (isMultiLine() && offset > 0)
    {
        const size_t newline = display.rfind(u'\n', offset - 1);
        if (newline != std::u16string::npos) start = newline + 1;
    }
    // The label aligns its lines within its own width, and the field
    // aligns the label within the box.
    const float labelWidth = _textLabel->getContentSize().width;
    const float lineWidth = isMultiLine() ? measure(shown(display, start, std::min(display.find(u'\n', start), display.size())))
                                          : labelWidth;
    float lineShift = 0.0f;
    if (_alignment == TextHAlignment::CENTER) lineShift = (labelWidth - lineWidth) / 2.0f;
    if (_alignment == TextHAlignment::RIGHT) lineShift = labelWidth - lineWidth;
    return alignmentShift(labelWidth) + lineShift + measure(shown(display, start, offset));
}

float TextInputField::lineTop(size_t line) const
{
    if (!isMultiLine()) return (_contentSize.height + _lineHeight) / 2.0f;
    return _contentSize.height - kPadding + _scrollY - static_cast<float>(line) * _lineHeight;
}

void TextInputField::scrollToCaret(float caretX, size_t caretLine, float textWidth)
{
    const float roomX = std::max(0.0f, _contentSize.width - 2.0f * kPadding);
    if (caretX - _scrollX > roomX) _scrollX = caretX - roomX;
    if (caretX < _scrollX) _scrollX = caretX;
    _scrollX = std::clamp(_scrollX, 0.0f, std::max(0.0f, textWidth - roomX));
    if (!isMultiLine()) return;
    const float roomY = std::max(_lineHeight, _contentSize.height - 2.0f * kPadding);
    const float caretBottom = static_cast<float>(caretLine + 1) * _lineHeight;
    const float caretTop = caretBottom - _lineHeight;
    if (caretBottom - _scrollY > roomY) _scrollY = caretBottom - roomY;
    if (caretTop < _scrollY) _scrollY = caretTop;
}

void TextInputField::drawBox(DrawNode* node, float x0, float y0, float x1, float y1, const Color4F& color)
{
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    node->drawPolygon(corners, 4, color, 0.0f, color);
}

void TextInputField::refresh()
{
    if (!_textLabel) return;
    const std::u16string display = _editable.displayText();
    const TextHAlignment alignment = _alignment;
    _textLabel->setAlignment(alignment, TextVAlignment::TOP);
    _textLabel->setString(toUtf8(shown(display, 0, display.size())));
    _placeholderLabel->setVisible(display.empty());
    _marks->clear();
    _caret->clear();

    const size_t caretOffset = _editable.displayCaret();
    const float textWidth = _textLabel->getContentSize().width;
    const size_t caretLine = lineIndex(display, caretOffset);
    const float caretX = offsetX(display, caretOffset);
    if (_editing) scrollToCaret(caretX, caretLine, textWidth);

    // The label's top left corner sits at the first line's top.
    const float left = kPadding - _scrollX;
    _textLabel->setAnchorPoint(Vec2(0.0f, 1.0f));
    _textLabel->setPosition(Vec2(left + alignmentShift(textWidth), lineTop(0)));
    _placeholderLabel->setAnchorPoint(Vec2(0.0f, 1.0f));
    const float placeholderWidth = _placeholderLabel->getContentSize().width;
    _placeholderLabel->setPosition(Vec2(kPadding + alignmentShift(placeholderWidth),
                                        isMultiLine() ? lineTop(0)
                                                      : (_contentSize.height + _placeholderLabel->getContentSize().height) / 2.0f));

    // The selection and the composition, line by line.
    auto spans = [&](size_t from, size_t to, auto&& each) {
        size_t start = from;
        while (true)
        {
            const size_t lineEnd = std::min(to, std::min(display.find(u'\n', start), display.size()));
            each(start, lineEnd, lineIndex(display, start));
            if (lineEnd >= to) break;
            start = lineEnd + 1;
        }
    };
    const Color4F textColor(_textColor.r / 255.0f, _textColor.g / 255.0f, _textColor.b / 255.0f, _textColor.a / 255.0f);
    if (_editable.isComposing())
    {
        const size_t from = _editable.selectionStart();
        spans(from, from + _editable.composition().size(), [&](size_t a, size_t b, size_t line) {
            const float y = lineTop(line) - _lineHeight;
            drawBox(_marks, left + offsetX(display, a), y, left + offsetX(display, b), y + 1.0f, textColor);
        });
    }
    else if (_editable.hasSelection())
    {
        spans(_editable.selectionStart(), _editable.selectionEnd(), [&](size_t a, size_t b, size_t line) {
            const float top = lineTop(line);
            drawBox(_marks, left + offsetX(display, a), top - _lineHeight, left + offsetX(display, b), top,
                    kSelectionColor);
        });
    }

    const float top = lineTop(caretLine);
    _caretRect = Rect(left + caretX - kCaretWidth / 2.0f, top - _lineHeight, kCaretWidth, _lineHeight);
    drawBox(_caret, _caretRect.getMinX(), _caretRect.getMinY(), _caretRect.getMaxX(), _caretRect.getMaxY(), textColor);
    _caret->setVisible(_editing);
}

void TextInputField::blinkCaret(float)
{
    _caret->setVisible(!_caret->isVisible());
}

} // namespace ember::ui
