// What an edit box asks of its platform: the interface between the widget
// and the text field that takes the keyboard. The shared behaviour is in
// EditBoxImplCommon; each platform adds its field.
#pragma once

#include <cstdint>
#include <string>

#include "ember/math/Colors.h"
#include "ember/math/Geometry.h"
#include "ember/math/Mat4.h"
#include "ember/ui/EditBox.h"

namespace ember {

class Renderer;

namespace ui {

class EditBoxImpl
{
public:
    explicit EditBoxImpl(EditBox* editBox) : _editBox(editBox) {}
    virtual ~EditBoxImpl() = default;

    EditBoxImpl(const EditBoxImpl&) = delete;
    EditBoxImpl& operator=(const EditBoxImpl&) = delete;

    virtual bool initWithSize(const Size& size) = 0;
    virtual void setFont(const std::string& fontName, int fontSize) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const std::string& fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(EditBox::InputMode mode) = 0;
    virtual void setInputFlag(EditBox::InputFlag flag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() const = 0;
    virtual void setTextHorizontalAlignment(TextHAlignment alignment) = 0;
    virtual void setTextPadding(float padding) = 0;
    virtual float getTextPadding() const = 0;
    virtual void setReturnType(EditBox::KeyboardReturnType type) = 0;
    virtual bool isEditing() const = 0;
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() const = 0;
    // A null text is ignored.
    virtual void setPlaceHolder(const char* text) = 0;
    virtual const std::string& getPlaceHolder() const = 0;
    virtual const std::string& getFontName() const = 0;
    virtual int getFontSize() const = 0;
    virtual const Color4B& getFontColor() const = 0;
    virtual const std::string& getPlaceholderFontName() const = 0;
    virtual int getPlaceholderFontSize() const = 0;
    virtual const Color4B& getPlaceholderFontColor() const = 0;
    virtual EditBox::InputMode getInputMode() const = 0;
    virtual EditBox::InputFlag getInputFlag() const = 0;
    virtual EditBox::KeyboardReturnType getReturnType() const = 0;
    virtual TextHAlignment getTextHorizontalAlignment() const = 0;
    // Moves the view by `distance` design units over `duration` seconds so
    // that the keyboard does not cover the box.
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    virtual void updatePosition(float delta) = 0;
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) = 0;
    virtual void onEnter() = 0;
    virtual void refreshInactiveText() = 0;
    virtual void onEndEditing(const std::string& text) = 0;

    // Copied from the edit box; not owned.
    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }
    EditBox* getEditBox() const { return _editBox; }

protected:
    EditBoxDelegate* _delegate = nullptr;
    EditBox* _editBox;
};

// This platform's implementation for `editBox`, which owns it.
EditBoxImpl* createEditBoxImpl(EditBox* editBox);

} // namespace ui
} // namespace ember
