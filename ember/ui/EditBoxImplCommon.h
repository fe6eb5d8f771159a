// What every platform's edit box shares: the two labels that show the text
// or the placeholder while the field is closed (masked for passwords), the
// stored settings, and the delegate's notifications in their order. A
// platform adds the native field through the protected native operations
// and reports its editing through the three editBoxEditing* calls.
#pragma once

#include <string>

#include "ember/ui/EditBoxImpl.h"

namespace ember {

class Label;

namespace ui {

class EditBoxImplCommon : public EditBoxImpl
{
public:
    // The labels' local z-order in the box.
    static constexpr int kLabelZOrder = 9999;

    explicit EditBoxImplCommon(EditBox* editBox);

    bool initWithSize(const Size& size) override;
    void setFont(const std::string& fontName, int fontSize) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const std::string& fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(EditBox::InputMode mode) override;
    void setInputFlag(EditBox::InputFlag flag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() const override { return _maxLength; }
    void setTextHorizontalAlignment(TextHAlignment alignment) override;
    // Store (none below 0); native padding; place the labels again.
    void setTextPadding(float padding) override;
    float getTextPadding() const override { return _textPadding; }
    void setReturnType(EditBox::KeyboardReturnType type) override;
    void setText(const std::string& text) override;
    std::string getText() const override { return _text; }
    void setPlaceHolder(const char* text) override;
    const std::string& getPlaceHolder() const override { return _placeholder; }
    const std::string& getFontName() const override { return _fontName; }
    int getFontSize() const override { return _fontSize; }
    const Color4B& getFontColor() const override { return _colText; }
    const std::string& getPlaceholderFontName() const override { return _placeholderFontName; }
    int getPlaceholderFontSize() const override { return _placeholderFontSize; }
    const Color4B& getPlaceholderFontColor() const override { return _colPlaceholder; }
    EditBox::InputMode getInputMode() const override { return _inputMode; }
    EditBox::InputFlag getInputFlag() const override { return _inputFlag; }
    EditBox::KeyboardReturnType getReturnType() const override { return _returnType; }
    TextHAlignment getTextHorizontalAlignment() const override { return _alignment; }
    void doAnimationWhenKeyboardMove(float, float) override {}
    // Hides the labels and opens the native field over the box.
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2&) override {}
    // Hiding hides the field and both labels.
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2&) override {}
    void updatePosition(float) override {}
    // Places the native field where the box shows on the screen.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    // The labels show the stored text or, when it is empty, the
    // placeholder; while the field is open they stay hidden under it.
    void refreshInactiveText() override;
    void onEndEditing(const std::string& text) override;

    // --- reported by the native field ----------------------------------------
    void editBoxEditingDidBegin();
    // Stores the text, then tells the delegate.
    void editBoxEditingChanged(const std::string& text);
    // Stores the text, tells the delegate (end with action, end, return) and
    // then shows the labels again with the text as it stands after them.
    void editBoxEditingDidEnd(const std::string& text, EditBoxDelegate::EditBoxEndAction action);

    // A label's system font: an empty name or a size below 1 keeps the
    // current one.
    static void applySystemFont(Label* label, const std::string& fontName, int fontSize);

    // What shows while the field is closed.
    Label* getLabel() const { return _label; }
    Label* getPlaceholderLabel() const { return _placeholderLabel; }

protected:
    // --- the native field ---------------------------------------------------------
    virtual void createNativeControl(const Rect& frame) = 0;
    virtual void setNativeFont(const std::string& fontName, int fontSize) = 0;
    virtual void setNativeFontColor(const Color4B& color) = 0;
    virtual void setNativePlaceholderFont(const std::string& fontName, int fontSize) = 0;
    virtual void setNativePlaceholderFontColor(const Color4B& color) = 0;
    virtual void setNativeInputMode(EditBox::InputMode mode) = 0;
    virtual void setNativeInputFlag(EditBox::InputFlag flag) = 0;
    virtual void setNativeReturnType(EditBox::KeyboardReturnType type) = 0;
    virtual void setNativeTextHorizontalAlignment(TextHAlignment alignment) = 0;
    virtual void setNativeText(const std::string& text) = 0;
    virtual void setNativePlaceHolder(const std::string& text) = 0;
    virtual void setNativeVisible(bool visible) = 0;
    // The box's rectangle in frame pixels, origin top left.
    virtual void updateNativeFrame(const Rect& rect) = 0;
    virtual std::string getNativeDefaultFontName() = 0;
    virtual void nativeOpenKeyboard() = 0;
    virtual void nativeCloseKeyboard() = 0;
    // Fields that read getMaxLength themselves need nothing more.
    virtual void setNativeMaxLength(int) {}
    // Fields that read getTextPadding themselves need nothing more.
    virtual void setNativeTextPadding(float) {}

private:
    void createInactiveLabels(const Size& size);
    void placeInactiveLabels(const Size& size);
    void showInactiveText(const std::string& text);

    Label* _label = nullptr;
    Label* _placeholderLabel = nullptr;
    EditBox::InputMode _inputMode = EditBox::InputMode::SINGLE_LINE;
    EditBox::InputFlag _inputFlag = EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    EditBox::KeyboardReturnType _returnType = EditBox::KeyboardReturnType::DEFAULT;
    TextHAlignment _alignment = TextHAlignment::LEFT;
    std::string _text;
    std::string _placeholder;
    std::string _fontName;
    std::string _placeholderFontName;
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText = Color4B::WHITE;
    Color4B _colPlaceholder = Color4B::GRAY;
    int _maxLength = -1;
    float _textPadding = EditBox::kDefaultTextPadding;
    Size _contentSize;
};

} // namespace ui
} // namespace ember
