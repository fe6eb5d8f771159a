#include "ember/ui/EditBoxImplCommon.h"

#include <algorithm>

#include "ember/2d/text/Label.h"
#include "ember/base/Ref.h"
#include "ember/base/Log.h"
#include "ember/base/StringUtils.h"
#include "ember/ui/TextBoundaries.h"
#include "ember/ui/WidgetUtils.h"

namespace ember::ui {

EditBoxImplCommon::EditBoxImplCommon(EditBox* editBox) : EditBoxImpl(editBox)
{}

bool EditBoxImplCommon::initWithSize(const Size& size)
{
    createNativeControl(Rect(0.0f, 0.0f, size.width, size.height));
    createInactiveLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::createInactiveLabels(const Size& size)
{
    const std::string fontName = getNativeDefaultFontName();

    _label = Label::create();
    _label->setAnchorPoint(Vec2(0.0f, 1.0f));
    _label->setOverflow(Label::Overflow::CLAMP);
    _label->setVisible(false);
    _editBox->addChild(_label, kLabelZOrder);

    _placeholderLabel = Label::create();
    _placeholderLabel->setAnchorPoint(Vec2(0.0f, 1.0f));
    _placeholderLabel->setOverflow(Label::Overflow::CLAMP);
    _placeholderLabel->setTextColor(Color4B::GRAY);
    _placeholderLabel->enableWrap(false);
    _editBox->addChild(_placeholderLabel, kLabelZOrder);

    const int fontSize = static_cast<int>(size.height * 2.0f / 3.0f);
    setFont(fontName, fontSize);
    setPlaceholderFont(fontName, fontSize);
}

void EditBoxImplCommon::placeInactiveLabels(const Size& size)
{
    // Both labels fill the box inside its padding: several lines from the
    // top down, one line centred in the whole height whatever its font.
    const bool multiLine = _inputMode == EditBox::InputMode::ANY;
    const float width = std::max(0.0f, size.width - 2.0f * _textPadding);
    const float height = multiLine ? std::max(0.0f, size.height - 2.0f * _textPadding) : size.height;
    const float top = multiLine ? size.height - _textPadding : size.height;
    for (Label* label : {_label, _placeholderLabel}) {
        label->setDimensions(width, height);
        label->setPosition(Vec2(_textPadding, top));
        label->setVerticalAlignment(multiLine ? TextVAlignment::TOP : TextVAlignment::CENTER);
    }
    _label->enableWrap(multiLine);
}

void EditBoxImplCommon::showInactiveText(const std::string& text)
{
    if (_inputFlag == EditBox::InputFlag::PASSWORD) {
        // One mask for every character, as the open field shows it.
        std::u16string utf16;
        std::string shown;
        if (!StringUtils::UTF8ToUTF16(text, utf16)
            || !StringUtils::UTF16ToUTF8(text_boundaries::masked(utf16), shown)) {
            log("EditBox: the text is not valid UTF-8; the password shows empty");
            shown.clear();
        }
        _label->setString(shown);
    } else {
        _label->setString(text);
    }
}

void EditBoxImplCommon::refreshInactiveText()
{
    showInactiveText(_text);
    _label->setAlignment(_alignment, _label->getVerticalAlignment());
    _placeholderLabel->setAlignment(_alignment, _placeholderLabel->getVerticalAlignment());
    // While the field is open it shows the text; labels beneath it would
    // show through.
    const bool editing = isEditing();
    _label->setVisible(!editing && !_text.empty());
    _placeholderLabel->setVisible(!editing && _text.empty());
}

void EditBoxImplCommon::setFont(const std::string& fontName, int fontSize)
{
    _fontName = fontName;
    _fontSize = fontSize;
    // The field draws in the box's own space: it takes the size unscaled.
    setNativeFont(fontName, fontSize);
    applySystemFont(_label, fontName, fontSize);
}

void EditBoxImplCommon::setPlaceholderFont(const std::string& fontName, int fontSize)
{
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    setNativePlaceholderFont(fontName, fontSize);
    applySystemFont(_placeholderLabel, fontName, fontSize);
}

void EditBoxImplCommon::applySystemFont(Label* label, const std::string& fontName, int fontSize)
{
    if (!fontName.empty()) label->setSystemFontName(fontName);
    if (fontSize >= 1) label->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setFontColor(const Color4B& color)
{
    _colText = color;
    setNativeFontColor(color);
    _label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color)
{
    _colPlaceholder = color;
    setNativePlaceholderFontColor(color);
    _placeholderLabel->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(EditBox::InputMode mode)
{
    _inputMode = mode;
    setNativeInputMode(mode);
    placeInactiveLabels(_editBox->getContentSize());
}

void EditBoxImplCommon::setInputFlag(EditBox::InputFlag flag)
{
    _inputFlag = flag;
    setNativeInputFlag(flag);
    // A text already shown must not stay readable once it is a password.
    refreshInactiveText();
}

void EditBoxImplCommon::setMaxLength(int maxLength)
{
    _maxLength = maxLength;
    setNativeMaxLength(maxLength);
}

void EditBoxImplCommon::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _alignment = alignment;
    setNativeTextHorizontalAlignment(alignment);
}

void EditBoxImplCommon::setTextPadding(float padding)
{
    _textPadding = std::max(0.0f, padding);
    setNativeTextPadding(_textPadding);
    placeInactiveLabels(_contentSize);
}

void EditBoxImplCommon::setReturnType(EditBox::KeyboardReturnType type)
{
    _returnType = type;
    setNativeReturnType(type);
}

void EditBoxImplCommon::setText(const std::string& text)
{
    // Refused whole: the field would not show it, and getText must never
    // hand out bytes that are not text.
    std::u16string decoded;
    if (!StringUtils::UTF8ToUTF16(text, decoded)) {
        log("EditBox: a text set by the program is not valid UTF-8; it is refused");
        return;
    }
    setNativeText(text);
    _text = text;
    refreshInactiveText();
}

void EditBoxImplCommon::setPlaceHolder(const char* text)
{
    if (!text) return;
    _placeholder = text;
    _placeholderLabel->setString(_placeholder);
    setNativePlaceHolder(_placeholder);
}

void EditBoxImplCommon::openKeyboard()
{
    _label->setVisible(false);
    _placeholderLabel->setVisible(false);
    setNativeVisible(true);
    nativeOpenKeyboard();
}

void EditBoxImplCommon::closeKeyboard()
{
    nativeCloseKeyboard();
}

void EditBoxImplCommon::setVisible(bool visible)
{
    if (visible) {
        if (isEditing()) setNativeVisible(true);
        refreshInactiveText();
        return;
    }
    setNativeVisible(false);
    _label->setVisible(false);
    _placeholderLabel->setVisible(false);
}

void EditBoxImplCommon::setContentSize(const Size& size)
{
    _contentSize = size;
    placeInactiveLabels(size);
}

void EditBoxImplCommon::draw(Renderer*, const Mat4&, uint32_t flags)
{
    if (flags != 0) updateNativeFrame(WidgetUtils::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter()
{
    showInactiveText(getText());
}

void EditBoxImplCommon::onEndEditing(const std::string&)
{
    setNativeVisible(false);
    refreshInactiveText();
}

void EditBoxImplCommon::editBoxEditingDidBegin()
{
    const KeepAlive keep(_editBox);
    if (_delegate) _delegate->editBoxEditingDidBegin(_editBox);
}

void EditBoxImplCommon::editBoxEditingChanged(const std::string& text)
{
    const KeepAlive keep(_editBox);
    _text = text;
    if (_delegate) _delegate->editBoxTextChanged(_editBox, text);
}

void EditBoxImplCommon::editBoxEditingDidEnd(const std::string& text,
                                             EditBoxDelegate::EditBoxEndAction action)
{
    const KeepAlive keep(_editBox);
    _text = text;
    if (_delegate) {
        _delegate->editBoxEditingDidEndWithAction(_editBox, action);
        _delegate->editBoxEditingDidEnd(_editBox);
        _delegate->editBoxReturn(_editBox);
    }
    // The delegates may have set another text: the labels show that one.
    onEndEditing(_text);
}

} // namespace ember::ui
