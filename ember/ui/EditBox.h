// The text-entry widget: a nine-slice background with the text (or, while
// it is empty, a placeholder) drawn over it. A tap opens a text field over
// the box and the keyboard; what is typed is reported to the box's
// delegate. The platform's side is an implementation object that the box
// creates and owns (EditBoxImpl).
//
// A screen makes one, sets its look and delegate, and reads the text from
// the delegate's notifications or getText:
//
//     auto* box = ui::EditBox::create(Size(292, 40), ui::Scale9Sprite::create("nameEditBar.png"));
//     box->setInputMode(ui::EditBox::InputMode::SINGLE_LINE);
//     box->setReturnType(ui::EditBox::KeyboardReturnType::SEND);
//     box->setDelegate(this);
#pragma once

#include <cstdint>
#include <string>

#include "ember/base/IMEDispatcher.h"
#include "ember/math/Colors.h"
#include "ember/platform/FontDefinition.h"
#include "ember/ui/Widget.h"

namespace ember::ui {

class EditBox;
class EditBoxImpl;
class Scale9Sprite;

// What an edit box reports, on the main thread. Every notification does
// nothing unless overridden.
class EditBoxDelegate
{
public:
    // How editing ended.
    enum class EditBoxEndAction : int32_t
    {
        UNKNOWN = 0,
        TAB_TO_NEXT = 1,
        TAB_TO_PREVIOUS = 2,
        RETURN = 3,
    };

    virtual ~EditBoxDelegate() = default;

    virtual void editBoxEditingDidBegin(EditBox* /*editBox*/) {}
    // At the end of editing, after editBoxEditingDidEndWithAction and before
    // editBoxReturn; the box already holds the final text.
    virtual void editBoxEditingDidEnd(EditBox* /*editBox*/) {}
    // After every change the player makes, with the whole text (UTF-8).
    virtual void editBoxTextChanged(EditBox* /*editBox*/, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox* /*editBox*/) {}
    virtual void editBoxEditingDidEndWithAction(EditBox* /*editBox*/, EditBoxEndAction /*action*/) {}
};

class EditBox : public Widget, public IMEDelegate
{
public:
    enum class InputMode : int32_t
    {
        // Any text over several lines.
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6,
    };

    enum class InputFlag : int32_t
    {
        // Shown masked; never copied out.
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
        LOWERCASE_ALL_CHARACTERS = 5,
    };

    enum class KeyboardReturnType : int32_t
    {
        DEFAULT = 0,
        DONE = 1,
        SEND = 2,
        SEARCH = 3,
        GO = 4,
        NEXT = 5,
    };

    // The pressed and disabled backgrounds are not used. Without a normal
    // background the box draws only its text.
    static EditBox* create(const Size& size, Scale9Sprite* normalBackground,
                           Scale9Sprite* pressedBackground = nullptr,
                           Scale9Sprite* disabledBackground = nullptr);

    ~EditBox() override;

    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

    // --- what the box holds and how it looks ---------------------------------
    // Not owned.
    void setDelegate(EditBoxDelegate* delegate);
    EditBoxDelegate* getDelegate() const;
    // Shown at once; the delegate is not told. A null text is ignored.
    void setText(const char* text);
    std::string getText() const;
    // A null text is ignored.
    void setPlaceHolder(const char* text);
    std::string getPlaceHolder() const;
    // A system font name (or font file) and a size in points; an empty name
    // or a size below 1 keeps the current one.
    void setFont(const std::string& fontName, int fontSize);
    void setPlaceholderFont(const std::string& fontName, int fontSize);
    // Shown opaque.
    void setFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color3B& color);
    void setInputMode(InputMode mode);
    void setInputFlag(InputFlag flag);
    void setReturnType(KeyboardReturnType type);
    // In UTF-16 units; negative for no limit (the default).
    void setMaxLength(int maxLength);
    int getMaxLength() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    // Room in points between the box's left edge and its text or
    // placeholder, open or closed (several lines hang that far below the
    // top too; one line is centred in the box's height). The open field
    // keeps it from the right edge as well; the closed text is cut at the
    // box's width from where it starts. A negative padding counts as none.
    void setTextPadding(float padding);
    float getTextPadding() const;
    // A box whose background has a wider border gets a padding of its own,
    // or a background whose border fits inside this one.
    static constexpr float kDefaultTextPadding = 5.0f;

    // --- editing ----------------------------------------------------------------
    // What a tap does: the field opens over the box and takes the keyboard.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const;
    EditBoxImpl* getImpl() const { return _impl; }
    // How far the view was asked to move up at the last keyboard that
    // covered the box.
    float getAdjustHeight() const { return _adjustHeight; }

    // --- node overrides: the base's, then the implementation's ----------------
    std::string getDescription() const override;
    void setPosition(const Vec2& position) override;
    using Widget::setPosition;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Widget::draw;

    // --- keyboard notifications from the IME dispatcher -------------------------
    // A keyboard that would cover the box (with a 4-point margin) asks the
    // view to move up by the overlap; a keyboard that takes no room on the
    // screen covers nothing.
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override {}
    // Asks the view to move back.
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override {}

protected:
    EditBox() = default;

    void onSizeChanged() override;
    void adaptRenderers() override;

private:
    void checkPosition(float delta);

    EditBoxImpl* _impl = nullptr;
    Scale9Sprite* _background = nullptr;
    float _adjustHeight = 0.0f;
    bool _backgroundSizeDirty = true;
};

} // namespace ember::ui
