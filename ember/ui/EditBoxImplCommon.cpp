/*
 * Holds an edit box's text and look for the platforms to share, and shows them in two labels while
 * the field is closed. A setter stores its value, passes it to the matching setNative call and,
 * where needed, updates the labels; refreshInactiveText decides which label shows. During editing
 * the editBoxEditing methods keep _text current and tell the delegate, and the one for the end
 * hides the field and brings the labels back. The labels are filled from _text, so it must be
 * current before a refresh.
 */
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
    // The order matters: createInactiveLabels sends fonts to the native control, and
    // setContentSize places the labels, so each step needs the one before.
    createNativeControl(Rect(0.0f, 0.0f, size.width, size.height));
    createInactiveLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::createInactiveLabels(const Size& size)
{
    const std::string fontName = getNativeDefaultFontName();

    _label = Label::create();
    // Anchored at the top left, so the positions set in placeInactiveLabels are those of the
    // label's top left corner.
    _label->setAnchorPoint(Vec2(0.0f, 1.0f));
    _label->setOverflow(Label::Overflow::CLAMP);
    _label->setVisible(false);
    _editBox->addChild(_label, kLabelZOrder);

    // The grey is the node's: a placeholder colour set later is tinted by it.
    _placeholderLabel = Label::create();
    _placeholderLabel->setAnchorPoint(Vec2(0.0f, 1.0f));
    _placeholderLabel->setColor(Color3B::GRAY);
    _placeholderLabel->enableWrap(false);
    _editBox->addChild(_placeholderLabel, kLabelZOrder);

    // Two thirds of the height, rounded down: a box 40 high gives 80 / 3, so 26. A height of 1
    // gives 0, which applySystemFont does not pass to the labels.
    const int fontSize = static_cast<int>(size.height * 2.0f / 3.0f);
    setFont(fontName, fontSize);
    setPlaceholderFont(fontName, fontSize);
}

void EditBoxImplCommon::placeInactiveLabels(const Size& size)
{
    // The text gets the whole box and starts the padding in from its left
    // edge; the placeholder keeps its own size. Several lines hang from the
    // padding below the top; one line is centred in the height.
    _label->setDimensions(size.width, size.height);
    if (_inputMode == EditBox::InputMode::ANY) {
        _label->setPosition(Vec2(_textPadding, size.height - _textPadding));
        _label->setVerticalAlignment(TextVAlignment::TOP);
        _label->enableWrap(true);
        _placeholderLabel->setPosition(Vec2(_textPadding, size.height - _textPadding));
        _placeholderLabel->setVerticalAlignment(TextVAlignment::TOP);
    } else {
        _label->enableWrap(false);
        // The label is as tall as the box, so its top sits at the box's top and the label centres
        // the text itself.
        _label->setPosition(Vec2(_textPadding, size.height));
        _label->setVerticalAlignment(TextVAlignment::CENTER);
        // The placeholder keeps its own height, so its top goes half the spare room below the
        // box's top: height 40 and label 30 give y = 35, leaving 5 above and below.
        _placeholderLabel->setPosition(
            Vec2(_textPadding, (size.height + _placeholderLabel->getContentSize().height) / 2.0f));
        _placeholderLabel->setVerticalAlignment(TextVAlignment::CENTER);
    }
}

void EditBoxImplCommon::showInactiveText(const std::string& text)
{
    if (_inputFlag == EditBox::InputFlag::PASSWORD) {
        // One mask for every character, as the open field shows it.
        std::u16string utf16;
        std::string shown;
        // The mask is made from UTF-16 because bytes would miscount: é is two bytes in UTF-8 and
        // one unit here.
        if (!StringUtils::UTF8ToUTF16(text, utf16)
            || !StringUtils::UTF16ToUTF8(text_boundaries::masked(utf16), shown)) {
            log("EditBox: the text is not valid UTF-8; the password shows empty");
            shown.clear();
        }
        _label->setString(shown);
    } else {
        _label->setString(text);
    }
    // A text larger than the box is cut to the box.
    const Size& shown = _label->getContentSize();
    if (shown.width > _contentSize.width || shown.height > _contentSize.height)
        _label->setDimensions(_contentSize.width, _contentSize.height);
}

void EditBoxImplCommon::refreshInactiveText()
{
    showInactiveText(_text);
    // setAlignment takes both axes, so the vertical one chosen by placeInactiveLabels is handed
    // back unchanged.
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
    // The decoded form is thrown away; only the success counts. On failure the field, _text and
    // the labels keep the previous text.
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
    // Hidden here directly, before the field is asked for the keyboard, so this does not depend on
    // isEditing as refreshInactiveText does.
    _label->setVisible(false);
    _placeholderLabel->setVisible(false);
    setNativeVisible(true);
    nativeOpenKeyboard();
}

void EditBoxImplCommon::closeKeyboard()
{
    // The labels are left alone: they come back through onEndEditing once the end of editing is
    // reported.
    nativeCloseKeyboard();
}

void EditBoxImplCommon::setVisible(bool visible)
{
    if (visible) {
        // The field comes back only during editing; otherwise it would lie over the labels that
        // refreshInactiveText shows next.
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
    // Flags of 0 leave the field's frame alone and save the conversion to screen coordinates.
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
    // The delegate may drop the last reference to the box, and with it this object; keep holds
    // both until the method returns.
    const KeepAlive keep(_editBox);
    if (_delegate) _delegate->editBoxEditingDidBegin(_editBox);
}

void EditBoxImplCommon::editBoxEditingChanged(const std::string& text)
{
    const KeepAlive keep(_editBox);
    // Stored before the delegate runs, so that the box already holds the new text in the callback.
    // The labels are hidden during editing and need no refresh.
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
        // Sent whatever the action was, not only for RETURN.
        _delegate->editBoxReturn(_editBox);
    }
    // The delegates may have set another text: the labels show that one.
    onEndEditing(_text);
}

} // namespace ember::ui
