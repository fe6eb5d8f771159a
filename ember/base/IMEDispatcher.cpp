/*
 * Keeps the list of live input delegates and the one currently attached to the keyboard. Delegates
 * enter the list on construction and leave it on destruction. Attaching hands over the single slot
 * once both sides agree; text, deletions, control keys and composing text then go to that delegate
 * alone, while keyboard show and hide notices go to all registered ones.
 */
#include "ember/base/IMEDispatcher.h"

#include <algorithm>

namespace ember {

// --- delegate ---------------------------------------------------------------

IMEDelegate::IMEDelegate()
{
    // Runs before any derived constructor, so addDelegate must only store the pointer and call no
    // virtual method on it.
    IMEDispatcher::getInstance()->addDelegate(this);
}

IMEDelegate::~IMEDelegate()
{
    IMEDispatcher::getInstance()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME()
{
    return IMEDispatcher::getInstance()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME()
{
    return IMEDispatcher::getInstance()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText()
{
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return empty;
}

// --- dispatcher -------------------------------------------------------------

IMEDispatcher* IMEDispatcher::getInstance()
{
    // Created once (thread-safe) and kept to the end of the program, so that
    // delegates destroyed during static teardown still find it.
    static IMEDispatcher* instance = new IMEDispatcher();
    return instance;
}

bool IMEDispatcher::isDelegateRegistered(const IMEDelegate* delegate) const
{
    return std::find(_delegateList.begin(), _delegateList.end(), delegate) != _delegateList.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    // A second registration is ignored, so one removal is enough to take a delegate out.
    if (!delegate || isDelegateRegistered(delegate)) return;
    _delegateList.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (!delegate) return;
    auto it = std::find(_delegateList.begin(), _delegateList.end(), delegate);
    if (it == _delegateList.end()) return;
    // The delegate is going away: no didDetachWithIME on a half-destroyed object.
    if (_delegateWithIme == delegate) _delegateWithIme = nullptr;
    _delegateList.erase(it);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    // Only registered delegates may attach, since removeDelegate is what clears the slot when one
    // is destroyed.
    if (!delegate || !isDelegateRegistered(delegate)) return false;

    if (_delegateWithIme) {
        // Attaching again counts as success, without a second didAttachWithIME.
        if (_delegateWithIme == delegate) return true;
        // Both are asked before anything changes, so a refusal leaves the old delegate attached.
        // If the old one refuses, the new one is not asked.
        if (!_delegateWithIme->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        IMEDelegate* old = _delegateWithIme;
        // Cleared before the callback, so didDetachWithIME already sees no delegate attached.
        _delegateWithIme = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }

    _delegateWithIme = delegate;
    // The slot is set by now, so the handler sees itself as the attached delegate.
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    // A delegate that is not attached gets false and no callbacks.
    if (!delegate || delegate != _delegateWithIme) return false;
    if (!delegate->canDetachWithIME()) return false;
    _delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length)
{
    if (!text || length == 0 || !_delegateWithIme) return;
    _delegateWithIme->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_delegateWithIme) _delegateWithIme->deleteBackward();
}

bool IMEDispatcher::dispatchControlKey(IMEControlKey key, bool extendSelection)
{
    return _delegateWithIme && _delegateWithIme->controlKey(key, extendSelection);
}

void IMEDispatcher::dispatchMarkedText(const char* text, size_t length)
{
    if (!_delegateWithIme) return;
    if (!text) length = 0;
    // Empty text is still passed on, because it tells the delegate that composing ended. The
    // delegate gets a valid pointer even for null input.
    _delegateWithIme->setMarkedText(length ? text : "", length);
}

template <class Notify>
void IMEDispatcher::notifyAll(Notify notify)
{
    // A copy, so that a delegate may register or unregister from its handler.
    const std::list<IMEDelegate*> delegates = _delegateList;
    for (IMEDelegate* delegate : delegates) {
        // Checks the live list again: with C, B, A registered, if C's handler destroys A, B is
        // notified and A is skipped. A delegate added during the round is not in the copy and
        // waits for the next notice.
        if (delegate && isDelegateRegistered(delegate)) notify(delegate);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    // The same info object goes to each delegate in turn, so a change made by one is seen by those
    // after it.
    notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardDidHide(info); });
}

} // namespace ember
