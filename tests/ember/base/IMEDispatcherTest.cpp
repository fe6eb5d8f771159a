/*
 * Exercises the keyboard-focus protocol between the IMEDispatcher singleton and the IMEDelegate
 * objects, which register themselves on construction and leave on destruction. Attaching and
 * detaching are negotiated through the dispatcher; text, editing keys and composition then go to
 * the attached delegate alone, while keyboard notifications go to all registered ones. A recording
 * delegate writes its callbacks into a log owned by the fixture, and the tests compare that log.
 * The dispatcher outlives each test, so a test relies on its delegates dying at scope end to leave
 * nobody attached for the next one.
 */
#include "ember/base/IMEDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ember {
namespace {

using CallLog = std::vector<std::string>;

// A text field of the test's own: records what reaches it and agrees to
// attach or detach as told.
class RecordingDelegate : public IMEDelegate
{
public:
    RecordingDelegate(std::string name, CallLog* log) : _name(std::move(name)), _log(log) {}

    // Read afresh at each negotiation, so a test can change its mind between two calls on the same
    // object.
    bool canAttach = true;
    bool canDetach = true;
    bool takesKeys = true;
    std::string text;

protected:
    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { record("attached"); }
    void didDetachWithIME() override { record("detached"); }
    // Typed text goes to the text member and not to the log, so the log comparisons stay limited
    // to callbacks.
    void insertText(const char* data, size_t length) override { text.append(data, length); }
    void deleteBackward() override
    {
        // pop_back on an empty string is undefined, hence the check.
        if (!text.empty()) text.pop_back();
    }
    bool controlKey(IMEControlKey key, bool extend) override
    {
        // The key is logged by its enumerator value: HOME with extend gives "key 4 extend".
        // Renumbering IMEControlKey breaks the expected strings below.
        record(("key " + std::to_string(static_cast<int>(key)) + (extend ? " extend" : "")).c_str());
        return takesKeys;
    }
    void setMarkedText(const char* data, size_t length) override
    {
        record(("marked [" + std::string(data, length) + "]").c_str());
    }
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override { record("willShow"); }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { record("didShow"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { record("willHide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { record("didHide"); }

private:
    void record(const char* what) { _log->push_back(_name + ":" + what); }

    std::string _name;
    // Borrowed from the fixture, which outlives the delegates a test creates on its stack.
    CallLog* _log;
};

// A delegate that keeps every base behaviour.
class PlainDelegate : public IMEDelegate
{
};

class IMEDispatcherTest : public ::testing::Test
{
protected:
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    CallLog log;
};

TEST_F(IMEDispatcherTest, DelegatesRegisterForTheirLifetime)
{
    // Outlives the object on purpose. The last check hands over a dead address, so the lookup has
    // to work by comparing pointers without touching the delegate.
    const IMEDelegate* address = nullptr;
    {
        RecordingDelegate field("a", &log);
        address = &field;
        EXPECT_TRUE(ime->isDelegateRegistered(&field));
    }
    EXPECT_FALSE(ime->isDelegateRegistered(address));
}

TEST_F(IMEDispatcherTest, BaseDelegateNeverTakesTheKeyboard)
{
    PlainDelegate plain;
    // The base class refuses to attach unless canAttachWithIME is overridden. The detach below
    // fails as well, because this delegate never became the attached one.
    EXPECT_FALSE(plain.attachWithIME());
    EXPECT_EQ(ime->getDelegateWithIME(), nullptr);
    EXPECT_FALSE(plain.detachWithIME());
}

TEST_F(IMEDispatcherTest, AttachAndTypeAndDetach)
{
    RecordingDelegate field("a", &log);
    ASSERT_TRUE(field.attachWithIME());
    EXPECT_EQ(ime->getDelegateWithIME(), &field);
    // Attaching again answers true without a second didAttach.
    EXPECT_TRUE(field.attachWithIME());
    EXPECT_EQ(log, CallLog{"a:attached"});

    // Of these four calls two have an effect: "hey" arrives and the backspace leaves "he". Zero
    // length and null data must stop at the dispatcher, since append would read four bytes from a
    // null pointer.
    ime->dispatchInsertText("hey", 3);
    ime->dispatchInsertText("ignored", 0);
    ime->dispatchInsertText(nullptr, 4);
    ime->dispatchDeleteBackward();
    EXPECT_EQ(field.text, "he");

    EXPECT_TRUE(field.detachWithIME());
    EXPECT_EQ(ime->getDelegateWithIME(), nullptr);
    EXPECT_FALSE(field.detachWithIME()); // not attached any more
    ime->dispatchInsertText("x", 1);
    EXPECT_EQ(field.text, "he");
    EXPECT_EQ(log, (CallLog{"a:attached", "a:detached"}));
}

TEST_F(IMEDispatcherTest, EditingKeysAndCompositionGoToTheAttachedDelegateOnly)
{
    // Registered but never attached, so any "b:" entry in the final log would mean that events
    // leak to bystanders.
    RecordingDelegate other("b", &log);
    // Nobody attached: the key stays unused.
    EXPECT_FALSE(ime->dispatchControlKey(IMEControlKey::LEFT, false));
    ime->dispatchMarkedText("ka", 2);

    RecordingDelegate field("a", &log);
    ASSERT_TRUE(field.attachWithIME());
    EXPECT_TRUE(ime->dispatchControlKey(IMEControlKey::HOME, true));
    // The dispatcher returns the delegate's own answer. A declined key has still been delivered,
    // which is why "key 11" is in the log.
    field.takesKeys = false;
    EXPECT_FALSE(ime->dispatchControlKey(IMEControlKey::ESCAPE, false));
    ime->dispatchMarkedText("ka", 2);
    ime->dispatchMarkedText(nullptr, 3); // a null text is an empty one
    EXPECT_EQ(log, (CallLog{"a:attached", "a:key 4 extend", "a:key 11", "a:marked [ka]", "a:marked []"}));
}

TEST_F(IMEDispatcherTest, SwitchingDelegatesNegotiatesWithBoth)
{
    struct Case
    {
        bool oldCanDetach;
        bool newCanAttach;
        bool switched;
        CallLog expected;
    };
    // The last row matters for the order of the questions: when the newcomer refuses, the old
    // delegate must not have been told to detach yet, so its log shows no "detached".
    const Case cases[] = {
        {true, true, true, {"a:attached", "a:detached", "b:attached"}},
        {false, true, false, {"a:attached"}},
        {true, false, false, {"a:attached"}},
    };
    for (const Case& c : cases) {
        log.clear();
        RecordingDelegate a("a", &log);
        RecordingDelegate b("b", &log);
        ASSERT_TRUE(a.attachWithIME());
        a.canDetach = c.oldCanDetach;
        b.canAttach = c.newCanAttach;
        EXPECT_EQ(b.attachWithIME(), c.switched);
        EXPECT_EQ(ime->getDelegateWithIME(), c.switched ? static_cast<IMEDelegate*>(&b) : &a);
        EXPECT_EQ(log, c.expected);
    }
    // In the second row the old delegate still refuses to detach when it goes out of scope.
    // Destruction does not wait for consent, otherwise the next row could not attach its own
    // delegate.
    EXPECT_EQ(ime->getDelegateWithIME(), nullptr);
}

TEST_F(IMEDispatcherTest, DetachNeedsTheDelegatesConsent)
{
    RecordingDelegate field("a", &log);
    field.attachWithIME();
    field.canDetach = false;
    EXPECT_FALSE(field.detachWithIME());
    EXPECT_EQ(ime->getDelegateWithIME(), &field);
    field.canDetach = true;
}

TEST_F(IMEDispatcherTest, DestroyingTheAttachedDelegateDropsTypedText)
{
    auto field = std::make_unique<RecordingDelegate>("a", &log);
    field->attachWithIME();
    // Destroyed while attached. The dispatcher has to drop its pointer here, or the two dispatches
    // below would call into freed memory.
    field.reset();
    EXPECT_EQ(ime->getDelegateWithIME(), nullptr);
    ime->dispatchInsertText("lost", 4);
    ime->dispatchDeleteBackward();
    EXPECT_EQ(log, CallLog{"a:attached"}); // no didDetach on a dying object
}

TEST_F(IMEDispatcherTest, KeyboardNotificationsReachEveryDelegateNewestFirst)
{
    RecordingDelegate first("first", &log);
    RecordingDelegate second("second", &log);
    RecordingDelegate third("third", &log);
    // The middle delegate is attached to show that attachment changes neither who is notified nor
    // the order. The log is then cleared to remove its "attached" entry.
    second.attachWithIME();
    log.clear();

    IMEKeyboardNotificationInfo info;
    ime->dispatchKeyboardWillShow(info);
    ime->dispatchKeyboardDidHide(info);
    EXPECT_EQ(log, (CallLog{"third:willShow", "second:willShow", "first:willShow",
                            "third:didHide", "second:didHide", "first:didHide"}));
}

TEST_F(IMEDispatcherTest, NullAndUnknownDelegatesAreIgnored)
{
    EXPECT_FALSE(ime->attachDelegateWithIME(nullptr));
    EXPECT_FALSE(ime->detachDelegateWithIME(nullptr));
    ime->addDelegate(nullptr);
    ime->removeDelegate(nullptr);

    RecordingDelegate field("a", &log);
    // Unregisters a living delegate by hand. It would agree to attach, so the refusal that follows
    // comes from the registry check.
    ime->removeDelegate(&field);
    EXPECT_FALSE(field.attachWithIME()); // no longer registered
    ime->addDelegate(&field);
    ime->addDelegate(&field); // a second add does not duplicate it
    IMEKeyboardNotificationInfo info;
    // A single "didShow" proves the delegate is listed once; a duplicate entry would log it twice.
    ime->dispatchKeyboardDidShow(info);
    EXPECT_EQ(log, CallLog{"a:didShow"});
}

} // namespace
} // namespace ember
