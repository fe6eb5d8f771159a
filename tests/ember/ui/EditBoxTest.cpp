// The edit box on the desktop, driven through SDL's event queue: a click
// opens the field, typed and committed text, the input method's
// composition, editing keys and the clipboard reach it, and the delegate
// hears of it in order. Also what the box shows open and closed, and the
// room it asks of an on-screen keyboard.
#include "ember/ui/EditBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ember/2d/EventDispatcher.h"
#include "ember/2d/text/Label.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/ui/EditBoxImplCommon.h"
#include "ember/ui/Scale9Sprite.h"
#include "ember/ui/linux/EditBoxImplLinux.h"
#include "ember/ui/linux/TextInputField.h"
#include "support/WindowScene.h"
#include "tests/ember/ui/WidgetTestSupport.h"

namespace ember {
namespace {

using ui::EditBox;
using ui::EditBoxDelegate;
using Log = std::vector<std::string>;
using Action = EditBoxDelegate::EditBoxEndAction;

class RecordingDelegate : public EditBoxDelegate
{
public:
    void editBoxEditingDidBegin(EditBox* box) override
    {
        log.push_back("begin");
        if (onBegin) onBegin(box);
    }
    void editBoxTextChanged(EditBox*, const std::string& text) override { log.push_back("changed " + text); }
    void editBoxEditingDidEndWithAction(EditBox*, Action action) override
    {
        log.push_back("end with " + std::to_string(static_cast<int>(action)));
    }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("end"); }
    void editBoxReturn(EditBox* box) override
    {
        log.push_back("return");
        if (onReturn) onReturn(box);
    }

    Log take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    Log log;
    std::function<void(EditBox*)> onBegin;
    std::function<void(EditBox*)> onReturn;
};

// A one-line box with the send key, 120 x 30 at (20, 20) in a 200 x 100
// window.
class EditBoxTest : public test::WindowSceneTest
{
protected:
    EditBoxTest() : WindowSceneTest(200, 100) {}

    void SetUp() override
    {
        WindowSceneTest::SetUp();
        if (!view) return;
        box = EditBox::create(Size(120, 30), ui::Scale9Sprite::create());
        box->setAnchorPoint(Vec2::ZERO);
        box->setPosition(Vec2(20, 20));
        box->setInputMode(EditBox::InputMode::SINGLE_LINE);
        box->setReturnType(EditBox::KeyboardReturnType::SEND);
        box->setDelegate(&delegate);
        scene->addChild(box);
        director->mainLoop();
    }

    ui::TextInputField* field() const { return static_cast<ui::EditBoxImplLinux*>(box->getImpl())->getTextField(); }
    ui::EditBoxImplCommon* common() const { return static_cast<ui::EditBoxImplCommon*>(box->getImpl()); }
    std::u16string shownWhileEditing() const { return field()->getEditableText().displayText(); }

    void open()
    {
        click(kInside);
        ASSERT_TRUE(box->isEditing());
        delegate.take();
    }
    void type(const char* text)
    {
        test::pushTextEvent(SDL_TEXTINPUT, text);
        pump();
    }
    void compose(const char* text)
    {
        test::pushTextEvent(SDL_TEXTEDITING, text);
        pump();
    }
    void key(SDL_Keycode code, uint16_t modifiers = KMOD_NONE)
    {
        test::pushKeyPress(code, modifiers);
        pump();
    }

    const Vec2 kInside{60, 35};
    const Vec2 kOutside{180, 90};
    EditBox* box = nullptr;
    RecordingDelegate delegate;
};

TEST_F(EditBoxTest, DelegateHearsBeginEveryChangeAndTheEndInOrder)
{
    EXPECT_EQ(box->getDescription(), "EditBox");
    click(kInside);
    EXPECT_TRUE(box->isEditing());
    EXPECT_TRUE(view->isKeyboardShown());
    type("hi!");
    key(SDLK_BACKSPACE);
    key(SDLK_LEFT);
    type("\xC3\xA9"); // é
    key(SDLK_DELETE);
    key(SDLK_HOME);
    type("0");
    key(SDLK_RETURN);
    EXPECT_EQ(delegate.take(), (Log{"begin", "changed hi!", "changed hi", "changed h\xC3\xA9i", "changed h\xC3\xA9",
                                   "changed 0h\xC3\xA9", "end with 3", "end", "return"}));
    EXPECT_FALSE(box->isEditing());
    EXPECT_FALSE(view->isKeyboardShown());
    EXPECT_EQ(box->getText(), "0h\xC3\xA9");

    // Typing after the end goes nowhere.
    type("lost");
    EXPECT_TRUE(delegate.take().empty());
    EXPECT_EQ(box->getText(), "0h\xC3\xA9");
}

TEST_F(EditBoxTest, ABoxItsDelegateRemovesAsTheProgramOpensOrClosesItGoesQuietly)
{
    // The scene holds the only reference; the delegate takes the box off it
    // as editing begins (opened by the program, not by a touch): leaving
    // the stage ends the editing. Then a second box goes as editing ends.
    const size_t withBox = scene->getChildrenCount();
    delegate.onBegin = [](EditBox* opened) { opened->removeFromParent(); };
    box->openKeyboard();
    EXPECT_EQ(delegate.take(), (Log{"begin", "end with 0", "end", "return"}));
    EXPECT_EQ(scene->getChildrenCount(), withBox - 1);
    EXPECT_FALSE(view->isKeyboardShown());
    type("lost");
    EXPECT_TRUE(delegate.take().empty());

    delegate.onBegin = nullptr;
    EditBox* second = EditBox::create(Size(120, 30), ui::Scale9Sprite::create());
    second->setDelegate(&delegate);
    scene->addChild(second);
    director->mainLoop();
    second->openKeyboard();
    ASSERT_TRUE(second->isEditing());
    delegate.onReturn = [](EditBox* closed) { closed->removeFromParent(); };
    second->closeKeyboard();
    EXPECT_EQ(delegate.take(), (Log{"begin", "end with 0", "end", "return"}));
    EXPECT_EQ(scene->getChildrenCount(), withBox - 1);
    EXPECT_FALSE(view->isKeyboardShown());
}

TEST_F(EditBoxTest, TheEndActionFollowsHowEditingEndedAndTheReturnKey)
{
    using Kind = EditBox::KeyboardReturnType;
    enum class Ending { RETURN_KEY, ESCAPE, CLICK_ELSEWHERE, CLOSED_BY_PROGRAM };
    struct Case
    {
        Kind kind;
        Ending ending;
        Action action;
    };
    const Case cases[] = {
        {Kind::SEND, Ending::RETURN_KEY, Action::RETURN},   {Kind::GO, Ending::RETURN_KEY, Action::RETURN},
        {Kind::NEXT, Ending::RETURN_KEY, Action::TAB_TO_NEXT}, {Kind::DONE, Ending::RETURN_KEY, Action::UNKNOWN},
        {Kind::SEARCH, Ending::RETURN_KEY, Action::UNKNOWN}, {Kind::DEFAULT, Ending::RETURN_KEY, Action::UNKNOWN},
        {Kind::SEND, Ending::ESCAPE, Action::UNKNOWN},      {Kind::SEND, Ending::CLICK_ELSEWHERE, Action::UNKNOWN},
        // A return ended the editing before; this one did not.
        {Kind::NEXT, Ending::CLOSED_BY_PROGRAM, Action::UNKNOWN},
    };
    std::vector<std::string> keysHeard;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) { keysHeard.push_back(std::to_string(int(code))); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    for (const Case& c : cases)
    {
        box->setReturnType(c.kind);
        open();
        switch (c.ending)
        {
        case Ending::RETURN_KEY: key(SDLK_RETURN); break;
        case Ending::ESCAPE: key(SDLK_ESCAPE); break;
        case Ending::CLICK_ELSEWHERE: click(kOutside); break;
        case Ending::CLOSED_BY_PROGRAM: box->closeKeyboard(); break;
        }
        EXPECT_FALSE(box->isEditing());
        EXPECT_EQ(delegate.take(), (Log{"end with " + std::to_string(static_cast<int>(c.action)), "end", "return"}))
            << static_cast<int>(c.kind) << " " << static_cast<int>(c.ending);
    }
    // Escape and Return went to the field, not to the screen's back key.
    EXPECT_TRUE(keysHeard.empty());

    // In a box of several lines Return is a line break.
    box->setInputMode(EditBox::InputMode::ANY);
    open();
    type("a");
    key(SDLK_RETURN);
    type("b");
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->getText(), "a\nb");
}

TEST_F(EditBoxTest, CompositionShowsInTheFieldWithoutReportsUntilCommitted)
{
    box->setMaxLength(4);
    open();
    type("ab");
    delegate.take();
    // か, き, く: composing shows them all, past the limit, and reports nothing.
    compose("\xE3\x81\x8B\xE3\x81\x8D\xE3\x81\x8F");
    EXPECT_EQ(shownWhileEditing(), u"ab\u304B\u304D\u304F");
    EXPECT_TRUE(delegate.log.empty());
    EXPECT_EQ(box->getText(), "ab");
    // Editing keys wait while the input method composes.
    key(SDLK_LEFT);
    EXPECT_EQ(field()->getEditableText().displayCaret(), 5u);
    // Committed: cut at the limit, one report.
    type("\xE3\x81\x8B\xE3\x81\x8D\xE3\x81\x8F");
    compose("");
    EXPECT_EQ(delegate.take(), (Log{"changed ab\xE3\x81\x8B\xE3\x81\x8D"}));

    // A cancelled composition leaves the text as it was.
    key(SDLK_BACKSPACE);
    delegate.take();
    compose("x");
    compose("");
    EXPECT_EQ(shownWhileEditing(), u"ab\u304B");
    EXPECT_TRUE(delegate.log.empty());

    // Closing commits what is still composed, before the end.
    compose("z");
    key(SDLK_ESCAPE);
    EXPECT_EQ(delegate.take(), (Log{"changed ab\xE3\x81\x8Bz", "end with 0", "end", "return"}));
}

TEST_F(EditBoxTest, TextThatIsNotUtf8IsRefusedWithALogLine)
{
    open();
    type("ok");
    delegate.take();
    testing::internal::CaptureStdout();
    type("\xFF\xFE");
    compose("\xC3");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("text from the input method is not valid UTF-8"), std::string::npos) << output;
    EXPECT_NE(output.find("composition from the input method is not valid UTF-8"), std::string::npos) << output;
    EXPECT_TRUE(delegate.log.empty());
    EXPECT_EQ(shownWhileEditing(), u"ok");
    compose("");
}

TEST_F(EditBoxTest, AProgramTextThatIsNotUtf8IsRefusedWhole)
{
    box->setText("Mia");
    testing::internal::CaptureStdout();
    box->setText("ab\xFF");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("a text set by the program is not valid UTF-8"), std::string::npos) << output;
    EXPECT_EQ(box->getText(), "Mia");
    EXPECT_EQ(common()->getLabel()->getString(), "Mia");

    // Opening and closing the box keeps it too.
    open();
    EXPECT_EQ(shownWhileEditing(), u"Mia");
    key(SDLK_ESCAPE);
    EXPECT_EQ(box->getText(), "Mia");
}

TEST_F(EditBoxTest, ClipboardCopiesCutsAndPastesThroughSdl)
{
    test::ProcessClipboard clipboard;
    if (!clipboard.ready()) GTEST_SKIP() << "no SDL clipboard: " << SDL_GetError();
    box->setMaxLength(12);
    open();
    type("hello");
    key(SDLK_HOME, KMOD_LSHIFT); // selects to the start
    key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard.get(), "hello");
    key(SDLK_END);
    key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(box->getText(), "hellohello");
    // An over-long paste is cut at the limit.
    key(SDLK_v, KMOD_RCTRL);
    EXPECT_EQ(box->getText(), "hellohellohe");
    key(SDLK_LEFT, KMOD_LSHIFT);
    key(SDLK_LEFT, KMOD_LSHIFT);
    key(SDLK_x, KMOD_LCTRL);
    EXPECT_EQ(clipboard.get(), "he");
    EXPECT_EQ(box->getText(), "hellohello");
    delegate.take();

    // Text that is not UTF-8 is refused whole, with a log line.
    clipboard.set("bad\xFF");
    testing::internal::CaptureStdout();
    key(SDLK_v, KMOD_LCTRL);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("the clipboard's text is not valid UTF-8"),
              std::string::npos);
    EXPECT_TRUE(delegate.take().empty());

    // A one-line box takes line breaks as spaces.
    clipboard.set("a\r\nb");
    key(SDLK_a, KMOD_LCTRL);
    key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(box->getText(), "a b");

    // A password is never copied out.
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    clipboard.set("before");
    key(SDLK_a, KMOD_LCTRL);
    key(SDLK_c, KMOD_LCTRL);
    key(SDLK_x, KMOD_LCTRL);
    EXPECT_EQ(clipboard.get(), "before");
    EXPECT_EQ(box->getText(), "a b");
}

TEST_F(EditBoxTest, TypedTextKeepsToTheKeysOfTheInputMode)
{
    struct Case
    {
        EditBox::InputMode mode;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {EditBox::InputMode::NUMERIC, "a1.b2", "1.2"},
        {EditBox::InputMode::DECIMAL, "3,5.0", "35.0"},
        {EditBox::InputMode::PHONE_NUMBER, "+1 (2)#", "+12#"},
        {EditBox::InputMode::EMAIL_ADDRESS, "a@b.c", "a@b.c"},
        {EditBox::InputMode::URL, "x.y/z", "x.y/z"},
    };
    for (const Case& c : cases)
    {
        box->setInputMode(c.mode);
        box->setText("");
        open();
        type(c.typed);
        EXPECT_EQ(box->getText(), c.kept) << c.typed;
        box->closeKeyboard();
    }
}

TEST_F(EditBoxTest, WhatTheBoxShowsClosedAndOpen)
{
    box->setPlaceHolder("name");
    struct Case
    {
        EditBox::InputFlag flag;
        const char* text;
        const char* label;  // empty: the placeholder shows instead
    };
    const Case cases[] = {
        {EditBox::InputFlag::SENSITIVE, "Mia", "Mia"},
        {EditBox::InputFlag::SENSITIVE, "", ""},
        // One mask a character, however many bytes or code points it has.
        {EditBox::InputFlag::PASSWORD, "\xC3\xA9", "\xE2\x97\x8F"},
        {EditBox::InputFlag::PASSWORD, "e\xCC\x81!", "\xE2\x97\x8F\xE2\x97\x8F"},
    };
    Label* label = common()->getLabel();
    Label* placeholder = common()->getPlaceholderLabel();
    for (const Case& c : cases)
    {
        box->setInputFlag(c.flag);
        box->setText(c.text);
        const bool empty = *c.label == '\0';
        EXPECT_EQ(label->isVisible(), !empty) << c.text;
        EXPECT_EQ(placeholder->isVisible(), empty) << c.text;
        if (!empty) {
            EXPECT_EQ(label->getString(), c.label);
        }
        EXPECT_FALSE(field()->isVisible());
    }
    EXPECT_EQ(placeholder->getString(), "name");

    // Made a password after the text was set, the box masks it at once.
    box->setInputFlag(EditBox::InputFlag::SENSITIVE);
    box->setText("abc");
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    EXPECT_EQ(label->getString(), "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");

    // A font size of 0 or an empty name keeps the current one.
    const float size = label->getSystemFontSize();
    const std::string name = label->getSystemFontName();
    box->setFont("", 0);
    EXPECT_EQ(label->getSystemFontSize(), size);
    EXPECT_EQ(label->getSystemFontName(), name);
    EXPECT_EQ(size, 20.0f) << "two thirds of the box's height";

    // A null text changes nothing.
    box->setText("kept");
    box->setText(nullptr);
    EXPECT_EQ(box->getText(), "kept");

    // Open: the labels give way to the field, which shows the text (masked)
    // with the caret after it.
    open();
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(field()->isVisible());
    EXPECT_EQ(field()->getTextLabel()->getString(), "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");
    const float caretAfterFour = field()->getCaretRect().getMinX();
    type("x");
    EXPECT_GT(field()->getCaretRect().getMinX(), caretAfterFour);
    // A program's text while open shows in the field, not in the labels.
    box->setText("");
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(field()->getPlaceholderLabel()->isVisible());

    // A text far wider than the box scrolls: the caret stays inside.
    box->setInputFlag(EditBox::InputFlag::SENSITIVE);
    for (int i = 0; i < 6; ++i) type("wide text ");
    EXPECT_LE(field()->getCaretRect().getMaxX(), 120.0f);
    EXPECT_GE(field()->getCaretRect().getMinX(), 0.0f);
    key(SDLK_HOME);
    EXPECT_LE(field()->getCaretRect().getMinX(), field()->getPadding());

    // After the end the labels come back with what the delegate set last.
    delegate.onReturn = [](EditBox* b) { b->setText("from the delegate"); };
    key(SDLK_RETURN);
    EXPECT_FALSE(field()->isVisible());
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "from the delegate");
}

// The text and the placeholder, open or closed, start the padding (5 points
// unless the box is given another) in from the box's left edge and sit
// centred in its height. Open, the field keeps the padding from the right
// edge too; closed, the text has the box's width from where it starts.
TEST_F(EditBoxTest, TextKeepsThePaddingFromTheEdgesOpenAndClosed)
{
    EXPECT_EQ(box->getTextPadding(), 5.0f);
    box->setPlaceHolder("name");
    // Places the labels again, now for the placeholder's height.
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    // The node's box in the edit box's space.
    auto inBox = [this](const Node* node) {
        const Size size = node->getContentSize();
        const Vec2 low = box->convertToNodeSpace(node->convertToWorldSpace(Vec2::ZERO));
        const Vec2 high = box->convertToNodeSpace(node->convertToWorldSpace(Vec2(size.width, size.height)));
        return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    };
    struct Case
    {
        float padding; // below 0: the default
        const char* text;
        bool open;
    };
    const Case cases[] = {
        {-1.0f, "Mia", false}, {-1.0f, "", false}, {-1.0f, "Mia", true}, {-1.0f, "", true},
        {20.0f, "Mia", false}, {20.0f, "", false}, {20.0f, "Mia", true}, {20.0f, "", true},
    };
    for (const Case& c : cases) {
        if (c.padding >= 0.0f) box->setTextPadding(c.padding);
        const float padding = box->getTextPadding();
        box->setText(c.text);
        if (c.open) open();
        const bool empty = *c.text == '\0';
        const Label* shown = c.open ? (empty ? field()->getPlaceholderLabel() : field()->getTextLabel())
                                    : (empty ? common()->getPlaceholderLabel() : common()->getLabel());
        const std::string what = std::string(c.open ? "open " : "closed ") + (empty ? "placeholder" : c.text) +
                                 " with padding " + std::to_string(padding);
        ASSERT_TRUE(shown->isVisible()) << what;
        const Rect drawn = inBox(shown);
        EXPECT_GE(drawn.getMinX(), padding - 0.01f) << what;
        if (c.open) {
            EXPECT_LE(drawn.getMaxX(), 120.0f - padding + 0.01f) << what;
        } else if (!empty) {
            EXPECT_NEAR(drawn.getMinX(), padding, 0.01f) << what;
            EXPECT_NEAR(drawn.getMaxX(), padding + 120.0f, 0.01f) << what << ": the box's width";
        } else {
            EXPECT_NEAR(drawn.getMinX(), padding, 0.01f) << what;
            EXPECT_NEAR(drawn.size.width, shown->getContentSize().width, 0.01f) << what << ": its own width";
        }
        EXPECT_NEAR(drawn.origin.y + drawn.size.height / 2.0f, 15.0f, 1.0f) << what;
        if (c.open) key(SDLK_ESCAPE);
        ASSERT_FALSE(box->isEditing()) << what;
    }
    box->setTextPadding(-4.0f);
    EXPECT_EQ(box->getTextPadding(), 0.0f) << "a negative padding is none";
}

// Closed, the text's label takes the box's size and the placeholder keeps
// its own, one line centred, several lines hanging from the padding below
// the top; the placeholder's grey is the node's, so it tints a placeholder
// colour; a label whose text outgrew the box is cut back to it.
TEST_F(EditBoxTest, TheClosedLabelsTakeTheBoxOrTheirOwnSizeAndThePlaceholderIsTintedGrey)
{
    Label* label = common()->getLabel();
    Label* placeholder = common()->getPlaceholderLabel();
    box->setPlaceHolder("name");
    struct Case
    {
        EditBox::InputMode mode;
        Vec2 labelAt;
        TextVAlignment alignment;
        bool wraps;
    };
    const float placeholderHeight = placeholder->getContentSize().height;
    ASSERT_GT(placeholderHeight, 0.0f);
    const Case cases[] = {
        {EditBox::InputMode::SINGLE_LINE, Vec2(5, 30), TextVAlignment::CENTER, false},
        {EditBox::InputMode::ANY, Vec2(5, 25), TextVAlignment::TOP, true},
    };
    for (const Case& c : cases) {
        box->setInputMode(c.mode);
        const bool multiLine = c.mode == EditBox::InputMode::ANY;
        SCOPED_TRACE(multiLine ? "several lines" : "one line");
        EXPECT_EQ(label->getDimensions(), Size(120, 30));
        EXPECT_EQ(label->getPosition(), c.labelAt);
        EXPECT_EQ(label->getVerticalAlignment(), c.alignment);
        EXPECT_EQ(label->isWrapEnabled(), c.wraps);
        EXPECT_EQ(label->getOverflow(), Label::Overflow::CLAMP);
        EXPECT_EQ(placeholder->getDimensions(), Size::ZERO);
        EXPECT_EQ(placeholder->getOverflow(), Label::Overflow::NONE);
        EXPECT_EQ(placeholder->getPosition(), multiLine ? Vec2(5, 25) : Vec2(5, (30 + placeholderHeight) / 2));
        EXPECT_EQ(placeholder->getVerticalAlignment(), c.alignment);
    }

    EXPECT_EQ(placeholder->getColor(), Color3B::GRAY);
    EXPECT_EQ(placeholder->getTextColor(), Color4B::WHITE);
    box->setPlaceholderFontColor(Color3B::GREEN);
    EXPECT_EQ(placeholder->getTextColor(), Color4B::GREEN);
    EXPECT_EQ(placeholder->getColor(), Color3B::GRAY) << "green shows as (0, 166, 0)";

    // The label's size taken from it (by a caller reaching the label): a
    // text wider than the box gets the box's size back.
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    label->setDimensions(0, 0);
    box->setText("a text far wider than the box it is shown in");
    EXPECT_EQ(label->getDimensions(), Size(120, 30));
    box->setText("Mia");
    EXPECT_EQ(label->getDimensions(), Size(120, 30));
}

TEST_F(EditBoxTest, ALineTooWideForOneBitmapShowsThePartInSight)
{
    // Some 40,000 pixels of twenty-pixel letters: wider than a text bitmap
    // may be.
    box->setText(std::string(2000, 'W').c_str());
    open();
    Label* text = field()->getTextLabel();
    const Rect caret = field()->getCaretRect();
    EXPECT_GT(caret.getMinX(), 60.0f) << "the caret after the last letter, at the right";
    EXPECT_LE(caret.getMaxX(), 120.0f);
    EXPECT_GE(text->getContentSize().width, 120.0f - 2.0f * field()->getPadding()) << "the whole room inside the padding";
    EXPECT_LT(text->getContentSize().width, 200.0f) << "only the part in sight is drawn";
    EXPECT_NEAR(text->getPositionX() + text->getContentSize().width, caret.getMinX() + caret.size.width / 2.0f, 3.0f)
        << "the text ends at the caret";

    key(SDLK_HOME);
    EXPECT_LE(field()->getCaretRect().getMinX(), field()->getPadding());
    EXPECT_FLOAT_EQ(text->getPositionX(), field()->getPadding());
    type("a");
    EXPECT_EQ(text->getString().substr(0, 3), "aWW");
    EXPECT_GT(field()->getCaretRect().getMinX(), field()->getPadding());
    EXPECT_EQ(box->getText().size(), 2001u);
}

TEST_F(EditBoxTest, ClicksOpenTheFieldPlaceTheCaretAndCloseIt)
{
    int sceneTouches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++sceneTouches;
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    // A press that leaves the box before it lifts opens nothing.
    drag(kInside, kOutside);
    EXPECT_FALSE(box->isEditing());

    click(kInside);
    ASSERT_TRUE(box->isEditing());
    type("abcdef");
    // A click inside moves the caret there, near the text's start.
    click(Vec2(20 + field()->getPadding() + 1, 35));
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(field()->getEditableText().caret(), 0u);
    // A click elsewhere ends editing and still reaches the scene.
    sceneTouches = 0;
    click(kOutside);
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(sceneTouches, 1);

    // Leaving the scene closes the field.
    click(kInside);
    ASSERT_TRUE(box->isEditing());
    box->retain();
    box->removeFromParent();
    EXPECT_FALSE(box->isEditing());
    EXPECT_FALSE(view->isKeyboardShown());
    box->release();
}

TEST_F(EditBoxTest, OpeningAnotherBoxEndsTheFirst)
{
    RecordingDelegate second;
    EditBox* other = EditBox::create(Size(120, 30), ui::Scale9Sprite::create());
    other->setAnchorPoint(Vec2::ZERO);
    other->setPosition(Vec2(20, 60));
    other->setDelegate(&second);
    scene->addChild(other);
    open();
    compose("k");
    other->openKeyboard();
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(other->isEditing());
    EXPECT_EQ(delegate.take(), (Log{"changed k", "end with 0", "end", "return"}));
    EXPECT_EQ(second.take(), Log{"begin"});
    type("2");
    EXPECT_EQ(other->getText(), "2");
    EXPECT_EQ(box->getText(), "k");
    other->setDelegate(nullptr);
}

using EditBoxKeyboardTest = test::WidgetTestBase;

TEST_F(EditBoxKeyboardTest, AKeyboardThatWouldCoverTheBoxAsksForRoom)
{
    struct Case
    {
        const char* what;
        float boxBottom;  // the box is 30 high
        Rect keyboard;
        float adjust;
    };
    const Case cases[] = {
        {"3 points below the box counts, by the 4-point margin", 20, Rect(0, 0, 200, 17), 1.0f},
        {"5 points below the box does not", 20, Rect(0, 0, 200, 15), 0.0f},
        {"reaching 20 points into the box", 20, Rect(0, 0, 200, 40), 24.0f},
        {"a desktop keyboard takes no room, even at the screen's corner", 0, Rect::ZERO, 0.0f},
    };
    for (const Case& c : cases)
    {
        EditBox* box = EditBox::create(Size(120, 30), nullptr);
        box->setAnchorPoint(Vec2::ZERO);
        box->setPosition(Vec2(0, c.boxBottom));
        IMEKeyboardNotificationInfo info;
        info.end = c.keyboard;
        info.duration = 0.25f;
        box->keyboardWillShow(info);
        EXPECT_FLOAT_EQ(box->getAdjustHeight(), c.adjust) << c.what;
    }
}

} // namespace
} // namespace ember
