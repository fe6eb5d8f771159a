// The edit box on Linux: the shared behaviour with the engine-drawn text
// field (TextInputField) as its native field. The field is a child of the
// box, above its labels, so it follows the box wherever the box goes.
#pragma once

#include "ember/ui/EditBoxImplCommon.h"

namespace ember::ui {

class TextInputField;

class EditBoxImplLinux : public EditBoxImplCommon
{
public:
    // Above the labels.
    static constexpr int kFieldZOrder = kLabelZOrder + 1;

    explicit EditBoxImplLinux(EditBox* editBox);
    ~EditBoxImplLinux() override;

    bool isEditing() const override;
    void setContentSize(const Size& size) override;
    // A desktop keyboard takes no room: the view never moves.
    void doAnimationWhenKeyboardMove(float, float) override {}

    TextInputField* getTextField() const { return _field; }

protected:
    void createNativeControl(const Rect& frame) override;
    void setNativeFont(const std::string& fontName, int fontSize) override;
    void setNativeFontColor(const Color4B& color) override;
    void setNativePlaceholderFont(const std::string& fontName, int fontSize) override;
    void setNativePlaceholderFontColor(const Color4B& color) override;
    void setNativeInputMode(EditBox::InputMode mode) override;
    void setNativeInputFlag(EditBox::InputFlag flag) override;
    void setNativeReturnType(EditBox::KeyboardReturnType type) override;
    void setNativeTextHorizontalAlignment(TextHAlignment alignment) override;
    void setNativeTextPadding(float padding) override;
    void setNativeText(const std::string& text) override;
    void setNativePlaceHolder(const std::string& text) override;
    void setNativeVisible(bool visible) override;
    void updateNativeFrame(const Rect& rect) override;
    std::string getNativeDefaultFontName() override;
    void nativeOpenKeyboard() override;
    void nativeCloseKeyboard() override;

private:
    TextInputField* _field = nullptr;
};

} // namespace ember::ui
