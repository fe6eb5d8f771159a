/*
 * Carries out the native side of an edit box with a TextInputField, a node added as a child of the
 * box. The common base class drives it through the native hooks, and most of them hand their value
 * straight to the field. createNativeControl makes that field, so it has to run before the
 * setters, which use the pointer unchecked. Opening the keyboard can fail, and the box then
 * returns to its inactive look.
 */
#include "ember/ui/linux/EditBoxImplLinux.h"

#include "ember/ui/linux/TextInputField.h"

namespace ember::ui {

// Hands out a plain new object, so the caller is responsible for deleting it.
EditBoxImpl* createEditBoxImpl(EditBox* editBox)
{
    return new EditBoxImplLinux(editBox);
}

EditBoxImplLinux::EditBoxImplLinux(EditBox* editBox) : EditBoxImplCommon(editBox)
{}

EditBoxImplLinux::~EditBoxImplLinux()
{
    // The box's children outlive this; the field must not report to it.
    if (_field) {
        // Detached before the release, since the box may still hold the field as its child and
        // keep it alive.
        _field->detachFromOwner();
        _field->release();
    }
}

void EditBoxImplLinux::createNativeControl(const Rect& frame)
{
    _field = TextInputField::create(frame.size, this);
    // A reference of its own beside the one the box holds for its child, so the pointer stays
    // valid even if the box drops the field first. The destructor gives it back.
    _field->retain();
    _editBox->addChild(_field, kFieldZOrder);
}

bool EditBoxImplLinux::isEditing() const
{
    // May be asked before the field exists, and then answers false.
    return _field && _field->isEditing();
}

void EditBoxImplLinux::setContentSize(const Size& size)
{
    // The base class takes the new size first, then the field is given the same one.
    EditBoxImplCommon::setContentSize(size);
    _field->setContentSize(size);
}

void EditBoxImplLinux::setNativeFont(const std::string& fontName, int fontSize)
{
    _field->setFont(fontName, fontSize);
}

void EditBoxImplLinux::setNativeFontColor(const Color4B& color)
{
    _field->setTextColor(color);
}

void EditBoxImplLinux::setNativePlaceholderFont(const std::string& fontName, int fontSize)
{
    _field->setPlaceholderFont(fontName, fontSize);
}

void EditBoxImplLinux::setNativePlaceholderFontColor(const Color4B& color)
{
    _field->setPlaceholderTextColor(color);
}

void EditBoxImplLinux::setNativeInputMode(EditBox::InputMode mode)
{
    _field->setInputMode(mode);
}

void EditBoxImplLinux::setNativeInputFlag(EditBox::InputFlag flag)
{
    _field->setInputFlag(flag);
}

void EditBoxImplLinux::setNativeReturnType(EditBox::KeyboardReturnType type)
{
    _field->setReturnType(type);
}

void EditBoxImplLinux::setNativeTextHorizontalAlignment(TextHAlignment alignment)
{
    _field->setTextHorizontalAlignment(alignment);
}

void EditBoxImplLinux::setNativeTextPadding(float padding)
{
    _field->setPadding(padding);
}

void EditBoxImplLinux::setNativeText(const std::string& text)
{
    _field->setText(text);
}

void EditBoxImplLinux::setNativePlaceHolder(const std::string& text)
{
    _field->setPlaceholder(text);
}

void EditBoxImplLinux::setNativeVisible(bool visible)
{
    _field->setVisible(visible);
}

void EditBoxImplLinux::updateNativeFrame(const Rect& rect)
{
    // The rectangle goes to the field as a screen rectangle, apart from the content size set
    // above.
    _field->setScreenRect(rect);
}

std::string EditBoxImplLinux::getNativeDefaultFontName()
{
    return _field->getFontName();
}

void EditBoxImplLinux::nativeOpenKeyboard()
{
    // No keyboard to be had: the box stays closed.
    if (_field->openKeyboard()) return;
    // The field is hidden again and the inactive text refreshed, so the box does not stay in its
    // editing look without a keyboard.
    _field->setVisible(false);
    refreshInactiveText();
}

void EditBoxImplLinux::nativeCloseKeyboard()
{
    _field->closeKeyboard();
}

} // namespace ember::ui
