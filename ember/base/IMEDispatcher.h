#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "ember/math/Geometry.h"

namespace ember {

// What the platform view reports when the on-screen keyboard moves. The
// dispatcher only passes it on.
struct IMEKeyboardNotificationInfo
{
    Rect begin;      // keyboard frame before the animation, design units
    Rect end;        // keyboard frame after the animation, design units
    float duration = 0.0f;
};

// Editing keys the platform hands to the delegate attached to the keyboard
// while text input is open, before keyboard listeners see them.
enum class IMEControlKey : int32_t
{
    LEFT,
    RIGHT,
    UP,
    DOWN,
    HOME,
    END,
    DELETE_FORWARD,
    SELECT_ALL,
    COPY,
    CUT,
    PASTE,
    // Leaves the field without a return.
    ESCAPE,
};

// Anything that can take text from the on-screen keyboard. It is registered
// with the dispatcher for its whole lifetime; it takes input only when it
// overrides canAttachWithIME / canDetachWithIME to agree.
class IMEDelegate
{
public:
    virtual ~IMEDelegate();

    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    virtual void insertText(const char* text, size_t length) { (void)text; (void)length; }
    virtual void deleteBackward() {}
    // True when the key was used; `extendSelection` is set while Shift is
    // held. An unused key goes on to the keyboard listeners.
    virtual bool controlKey(IMEControlKey key, bool extendSelection)
    {
        (void)key;
        (void)extendSelection;
        return false;
    }
    // What the input method is still composing, replaced on every change;
    // empty when the composition ended or was cancelled. Committed text
    // arrives through insertText.
    virtual void setMarkedText(const char* text, size_t length) { (void)text; (void)length; }
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) { (void)info; }
};

// Routes typed text to the one delegate attached to the keyboard and keyboard
// notifications to every registered delegate. Main thread only.
class IMEDispatcher
{
public:
    static IMEDispatcher* getInstance();

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);

    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    // From the platform view.
    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();
    // False when no attached delegate used the key.
    bool dispatchControlKey(IMEControlKey key, bool extendSelection);
    // A null text counts as empty.
    void dispatchMarkedText(const char* text, size_t length);

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    IMEDelegate* getDelegateWithIME() const { return _delegateWithIme; }
    bool isDelegateRegistered(const IMEDelegate* delegate) const;

private:
    IMEDispatcher() = default;

    template <class Notify>
    void notifyAll(Notify notify);

    // Newest first; not owned.
    std::list<IMEDelegate*> _delegateList;
    IMEDelegate* _delegateWithIme = nullptr;
};

} // namespace ember
