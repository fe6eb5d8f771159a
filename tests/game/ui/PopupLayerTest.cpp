// The pop-up on a host screen, stepped on a fixed clock and tapped through
// the view: the opening slide and the ready flag, buttons reaching the
// host's callbacks, the closing slide and what a tap during it does, the
// touch blocking of the dim background, and the toast's time on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "PopupTestSupport.h"
#include "ember/ui/UiInspector.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/Label.h"
#include "ember/ui/EditBox.h"

namespace {

using popuptest::PopupTest;
using ember::Vec2;

// Whether the sprite shows the frame of that name.
bool showsFrame(ember::Node* node, const char* frameName)
{
    // A null node, a node that is not a sprite and a name missing from the frame cache all give
    // false. A sheet that failed to load therefore fails the check instead of passing it by
    // comparing nothing with nothing.
    auto* sprite = dynamic_cast<ember::Sprite*>(node);
    ember::SpriteFrame* frame = ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return sprite && frame && sprite->isFrameDisplayed(frame);
}

// The first node of the name under `root`, depth first, or null.
ember::Node* findNamed(ember::Node* root, const std::string& name)
{
    // The root itself is tried before its children, and each child's whole subtree is searched
    // before the next sibling. If two nodes share a name, the one reached first in that order is
    // returned.
    if (root->getName() == name) return root;
    for (ember::Node* child : root->getChildren()) {
        if (ember::Node* found = findNamed(child, name)) return found;
    }
    return nullptr;
}

// The first label among the node's children, or null.
ember::Label* childLabel(ember::Node* node)
{
    // Only direct children are looked at. A label deeper down is not found, so a null result means
    // the node carries no words of its own.
    for (ember::Node* child : node->getChildren()) {
        if (auto* label = dynamic_cast<ember::Label*>(child)) return label;
    }
    return nullptr;
}

// Every variant as it is laid out: the box's frame and opacity, the dim's
// opacity and scale, the message's size, box, alignments, anchor, place,
// colour and z-order, the text box of the input variants, and each
// button's pictures, place and words.
TEST_F(PopupTest, EveryVariantStandsWhereItIsLaidOut)
{
    // The tables have to be in place before a factory below runs, because the rank-up and input
    // variants are given no message format or button words in their calls. Each text is the same
    // in all three columns, so the expected words do not depend on which column is read.
    writeTablesWithTexts({{30122, "%d -> %d", "%d -> %d", "%d -> %d"},
                          {21337, "Name", "Name", "Name"},
                          {21346, "Comment", "Comment", "Comment"},
                          {21347, "Nickname", "Nickname", "Nickname"},
                          {10001, "No", "No", "No"},
                          {10002, "Yes", "Yes", "Yes"}});
    using H = ember::TextHAlignment;
    using V = ember::TextVAlignment;
    // Kept apart from 0, which is a real case: the notice without dim still has a dim node, only
    // with opacity 0. With -1 the node itself must be null.
    constexpr int kNoDim = -1;
    struct Button
    {
        const char* name;
        Vec2 at;
        const char* normal;
        const char* selected;
        const char* words;
    };
    struct Variant
    {
        const char* what;
        // A factory and not a finished pop-up, so each one is built inside the loop after the one
        // before it has left the host.
        std::function<PopupLayer*()> make;
        const char* boxFrame;
        int boxOpacity;
        int dim;
        float fontSize;
        ember::Size textBox;
        H horizontal;
        V vertical;
        // The anchor decides what the position means. The three-button message is anchored at its
        // top middle at (192, 328) and is 220 high, so it covers y 108 to 328 and grows downwards.
        // The other messages are centred on their point.
        Vec2 anchor;
        Vec2 at;
        ember::Color3B colour;
        int z;
        // Zero for no text box.
        float editWidth;
        // The menu's place inside the box; each button's own place is counted from it. For the
        // question's Yes, the box corner (288, 170) plus (194, 44) plus (74, 0) gives (556, 214),
        // the point the tap tests use as kQuestionYes.
        Vec2 menuAt;
        std::vector<Button> buttons;
    };
    const ember::Color3B grey(200, 200, 200);
    const Vec2 middle(0.5f, 0.5f);
    const Variant variants[] = {
        {"blank banner", [] { return PopupLayer::createBlankPop("Wait", ember::Color3B::WHITE); }, "noticePopBG2.png",
         220, 120, 16, {330, 150}, H::CENTER, V::CENTER, middle, {185, 100}, ember::Color3B::WHITE, 2, 0, {}, {}},
        {"toast", [] { return PopupLayer::createToast("Done", ember::Color3B(255, 180, 0), 3.0f); },
         "noticePopBG2.png", 220, kNoDim, 16, {330, 150}, H::CENTER, V::CENTER, middle, {185, 100},
         ember::Color3B(255, 180, 0), 2, 0, {}, {}},
        {"notice", [] { return PopupLayer::createNotice("Saved", "OK", nullptr, true); }, "noticePopBG.png", 255, 120,
         18, {330, 150}, H::LEFT, V::CENTER, middle, {192, 162}, grey, 2, 0, {194, 44},
         {{"popup.ok", {0, 0}, "smallBtn_n.png", "smallBtn_s.png", "OK"}}},
        {"notice without dim", [] { return PopupLayer::createNotice("Saved", "OK", nullptr, false); },
         "noticePopBG.png", 255, 0, 18, {330, 150}, H::LEFT, V::CENTER, middle, {192, 162}, grey, 2, 0, {194, 44},
         {{"popup.ok", {0, 0}, "smallBtn_n.png", "smallBtn_s.png", "OK"}}},
        {"question", [] { return PopupLayer::createYesNo("Leave?", "No", "Yes", nullptr, nullptr, true, true); },
         "noticePopBG.png", 255, 180, 18, {340, 150}, H::LEFT, V::CENTER, middle, {192, 162}, grey, 2, 0, {194, 44},
         {{"popup.no", {-74, 0}, "smallBtn_n.png", "smallBtn_s.png", "No"},
          {"popup.yes", {74, 0}, "smallBtn_n.png", "smallBtn_s.png", "Yes"}}},
        {"rank-up notice", [] { return PopupLayer::createRankUp(3, 4, "OK", nullptr); }, "noticePopBG.png", 255, 120,
         16, {342, 100}, H::CENTER, V::CENTER, middle, {192, 110}, ember::Color3B(255, 216, 0), 5, 0, {194, 44},
         {{"popup.ok", {0, 0}, "smallBtn_n.png", "smallBtn_s.png", "OK"}}},
        {"arena notice", [] { return PopupLayer::createArenaNoti("Won", "OK", nullptr); }, "arena_noticeBG.png", 255,
         120, 18, {320, 250}, H::LEFT, V::CENTER, middle, {185, 200}, grey, 2, 0, {185, 46},
         {{"popup.ok", {0, 0}, "btn_arenaOK_n.png", "btn_arenaOK_s.png", "OK"}}},
        {"three-button question",
         [] { return PopupLayer::createThreeButton("Fight?", "A", "B", "C", nullptr, nullptr, nullptr); },
         "3btnPopBG.png", 255, 180, 16, {340, 220}, H::LEFT, V::TOP, {0.5f, 1.0f}, {192, 328}, grey, 2, 0, {194, 105},
         {{"popup.first", {0, 60}, "btn_arenaOK_n.png", "btn_arenaOK_s.png", "A"},
          {"popup.second", {0, 0}, "btn_arenaOK_n.png", "btn_arenaOK_s.png", "B"},
          {"popup.third", {0, -60}, "btn_arenaOK_n.png", "btn_arenaOK_s.png", "C"}}},
        {"name", [] { return PopupLayer::createNamePop("Aldo", nullptr, nullptr); }, "noticePopBG.png", 255, 120, 18,
         {342, 150}, H::CENTER, V::CENTER, middle, {192, 182}, grey, 2, 292, {194, 44},
         {{"popup.no", {-74, 0}, "smallBtn_n.png", "smallBtn_s.png", "No"},
          {"popup.yes", {74, 0}, "smallBtn_n.png", "smallBtn_s.png", "Yes"},
          {"popup.random", {148, 70}, "btn_random_n.png", "btn_random_s.png", nullptr}}},
        {"comment", [] { return PopupLayer::createCommentPop("Hi", nullptr, nullptr); }, "noticePopBG.png", 255, 120,
         18, {342, 150}, H::CENTER, V::CENTER, middle, {192, 182}, grey, 2, 330, {194, 44},
         {{"popup.no", {-74, 0}, "smallBtn_n.png", "smallBtn_s.png", "No"},
          {"popup.yes", {74, 0}, "smallBtn_n.png", "smallBtn_s.png", "Yes"}}},
        {"nickname", [] { return PopupLayer::createNicknamePop("Ace", nullptr, nullptr, 0.0f); }, "noticePopBG.png",
         255, 120, 18, {342, 150}, H::CENTER, V::CENTER, middle, {192, 182}, grey, 2, 330, {194, 44},
         {{"popup.no", {-74, 0}, "smallBtn_n.png", "smallBtn_s.png", "No"},
          {"popup.yes", {74, 0}, "smallBtn_n.png", "smallBtn_s.png", "Yes"}}},
    };
    // The vertical shift the game applies to label text. It is added to the expected place of the
    // message and of the button words, so the table can hold the plain layout numbers.
    const float offsetY = game()->labelOffsetY;
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        // No frame is stepped between here and the wait further down, so the checks in between see
        // the pop-up as it was built, with the box still parked above the screen.
        PopupLayer* popup = show(v.make());
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->popBG, nullptr);
        EXPECT_TRUE(showsFrame(popup->popBG, v.boxFrame));
        EXPECT_EQ(popup->popBG->getPosition(), Vec2(0, 1000)) << "waiting above the screen";
        EXPECT_EQ(popup->popBG->getLocalZOrder(), 2);
        EXPECT_EQ(popup->popBG->getOpacity(), v.boxOpacity);
        if (v.dim == kNoDim) {
            EXPECT_EQ(popup->popLayerBG, nullptr);
        } else {
            ASSERT_NE(popup->popLayerBG, nullptr);
            EXPECT_TRUE(showsFrame(popup->popLayerBG->getNormalImage(), "popupLayerBG.png"));
            // The dim picture is 128 x 96 in the test sheet, so these scales make it 1280 x 768,
            // which covers the 960 x 640 screen with some to spare.
            EXPECT_EQ(popup->popLayerBG->getScaleX(), 10.0f);
            EXPECT_EQ(popup->popLayerBG->getScaleY(), 8.0f);
            EXPECT_EQ(popup->popLayerBG->getPosition(), Vec2::ZERO);
            // A menu starts with its origin at the window's centre. The pop-up already stands
            // there, so the dim's menu has to be moved back to zero or the dim would sit another
            // half screen up and to the right.
            EXPECT_EQ(popup->popLayerBG->getParent()->getPosition(), Vec2::ZERO);
            EXPECT_EQ(popup->popLayerBG->getParent()->getLocalZOrder(), 2);
        }

        ember::Label* label = popup->popLabel;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getParent(), popup->popBG);
        EXPECT_EQ(label->getRenderingFontSize(), v.fontSize);
        EXPECT_EQ(label->getDimensions(), v.textBox);
        EXPECT_EQ(label->getHorizontalAlignment(), v.horizontal);
        EXPECT_EQ(label->getVerticalAlignment(), v.vertical);
        EXPECT_EQ(label->getAnchorPoint(), v.anchor);
        EXPECT_EQ(label->getPosition(), v.at + Vec2(0, offsetY));
        EXPECT_EQ(label->getColor(), v.colour);
        EXPECT_EQ(label->getLocalZOrder(), v.z);
        EXPECT_TRUE(label->isShadowEnabled());
        EXPECT_EQ(label->getShadowOffset(), ember::Size(2, -2));

        if (v.editWidth > 0) {
            ASSERT_NE(popup->editBox, nullptr);
            EXPECT_EQ(popup->editBox->getContentSize(), ember::Size(v.editWidth, 40));
            EXPECT_EQ(popup->editBox->getAnchorPoint(), Vec2::ZERO);
            EXPECT_EQ(popup->editBox->getPosition(), Vec2(24, 95));
            EXPECT_EQ(popup->editBox->getLocalZOrder(), 2);
            EXPECT_EQ(popup->editBox->getMaxLength(), -1) << "no limit: the hosts cut what they keep";
        } else {
            EXPECT_EQ(popup->editBox, nullptr);
        }

        for (const Button& b : v.buttons) {
            SCOPED_TRACE(b.name);
            // Null when no node has the name and also when the node found is not a sprite button,
            // so the assertion below covers both before the pictures are read.
            auto* button = dynamic_cast<ember::MenuItemSprite*>(findNamed(popup->popBG, b.name));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(showsFrame(button->getNormalImage(), b.normal));
            EXPECT_TRUE(showsFrame(button->getSelectedImage(), b.selected));
            EXPECT_EQ(button->getPosition(), b.at);
            ember::Node* menu = button->getParent();
            EXPECT_EQ(menu->getParent(), popup->popBG);
            EXPECT_EQ(menu->getPosition(), v.menuAt);
            EXPECT_EQ(menu->getLocalZOrder(), 2);
            ember::Label* words = childLabel(button);
            // A picture-only button, such as the random one, must have no label at all. The
            // remaining checks read the label, so they are skipped for it.
            if (!b.words) {
                EXPECT_EQ(words, nullptr);
                continue;
            }
            ASSERT_NE(words, nullptr);
            EXPECT_EQ(words->getString(), b.words);
            EXPECT_EQ(words->getRenderingFontSize(), 20.0f);
            EXPECT_EQ(words->getDimensions(), ember::Size::ZERO);
            EXPECT_EQ(words->getOutlineSize(), 3.0f);
            const ember::Size size = button->getContentSize();
            // The words sit 4 below the button's middle before the offset is added. On a 100 x 40
            // button that is (50, 16), on a 180 x 60 one (90, 26).
            EXPECT_EQ(words->getPosition(), Vec2(size.width / 2, size.height / 2 - 4 + offsetY));
            EXPECT_EQ(words->getLocalZOrder(), 2);
        }

        // 36 frames, six more than the half-second slide needs, so the box has surely arrived.
        seconds(0.6f);
        EXPECT_EQ(popup->popBG->getPosition(), Vec2(0, 0)) << "at rest";
        // The toast closes by itself: with a delay of 3 it is gone after 4 seconds, and 4.6 have
        // passed by the check below. The other variants stay up until they are told to close.
        if (v.dim == kNoDim) {
            seconds(4.0f);
        } else {
            EXPECT_EQ(popup->popLayerBG->getOpacity(), v.dim);
            popup->removePopLayer();
            seconds(0.6f);
        }
        // The pop-up can still be asked for its parent after it has left, because show() retained
        // it and TearDown releases it.
        EXPECT_FALSE(onStage(popup));
    }
}

TEST_F(PopupTest, AQuestionSlidesInAndIsReadyAfterHalfASecond)
{
    int no = 0, yes = 0;
    PopupLayer* popup = show(PopupLayer::createYesNo("Leave?", "No", "Yes", counting(no), counting(yes), true, true));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->popBG->getPosition(), Vec2(0, 1000));
    EXPECT_FALSE(popup->isPopReady);
    ASSERT_NE(popup->popLabel, nullptr);
    EXPECT_EQ(popup->popLabel->getString(), "Leave?");
    // A question's lines start at the box's left edge, as a notice's do.
    EXPECT_EQ(popup->popLabel->getHorizontalAlignment(), ember::TextHAlignment::LEFT);
    EXPECT_TRUE(popup->editText.empty());
    EXPECT_EQ(popup->editBox, nullptr);

    // 27 frames, or 0.45 s, must not be enough, and the six frames after them bring the total to
    // 0.55 s, which must be. Together they pin the ready flag to the half second between. When
    // changing the slide's length, move both waits.
    seconds(0.45f);
    EXPECT_FALSE(popup->isPopReady) << "still sliding";
    seconds(0.1f);
    EXPECT_TRUE(popup->isPopReady);
    EXPECT_EQ(popup->popBG->getPosition(), Vec2(0, 0));
    EXPECT_EQ(popup->popLayerBG->getOpacity(), 180);
}

TEST_F(PopupTest, EachButtonRunsItsCallbackWithTheTappedItem)
{
    int no = 0, yes = 0;
    ember::Ref* sender = nullptr;
    PopupLayer* popup =
        show(PopupLayer::createYesNo("Leave?", "No", "Yes", counting(no), counting(yes, &sender), true, true));
    ASSERT_NE(popup, nullptr);
    seconds(0.6f);
    // Yes goes first because only its callback stores the item it got. The later tap on No adds to
    // its own counter and leaves the stored item alone.
    tap(popuptest::kQuestionYes);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 0);
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(dynamic_cast<ember::Node*>(sender)->getName(), "popup.yes");
    tap(popuptest::kQuestionNo);
    EXPECT_EQ(no, 1);
    EXPECT_TRUE(onStage(popup)) << "a tap never closes the pop-up by itself";
    EXPECT_EQ(hostTaps, 0);
}

TEST_F(PopupTest, RemovePopLayerSlidesOutAndTakesNoFurtherPress)
{
    int no = 0, yes = 0;
    PopupLayer* popup = show(PopupLayer::createYesNo("Leave?", "No", "Yes", counting(no), counting(yes), true, true));
    ASSERT_NE(popup, nullptr);
    seconds(0.6f);
    popup->removePopLayer();
    EXPECT_TRUE(popup->isClosing());
    // 12 frames into a closing slide of about 30, so both taps arrive while the box is still on
    // its way out. The 0.4 s further down brings the total to 36 frames, past the end of the
    // slide.
    seconds(0.2f);
    tap(popuptest::kQuestionYes);
    tap(popuptest::kQuestionNo);
    EXPECT_EQ(yes + no, 0) << "a tap during the closing slide does nothing";
    EXPECT_EQ(hostTaps, 0) << "the dim still blocks the screen";
    EXPECT_TRUE(onStage(popup));
    seconds(0.4f);
    EXPECT_FALSE(onStage(popup));
    EXPECT_FALSE(popup->isPopReady);
    // The counter was 0 up to here, so the single tap that reaches the host's button shows that
    // the dim went away together with the box.
    tap(popuptest::kCentre);
    EXPECT_EQ(hostTaps, 1) << "the screen takes touches again";
}

TEST_F(PopupTest, APopupActsOnOnePressOnly)
{
    // The host contract: the callback closes the pop-up. A quick second tap
    // lands during the closing slide.
    int yes = 0;
    // The callback captures this variable by reference and reads it only when the button is
    // tapped. By then show() has returned and the variable holds the pop-up to close.
    PopupLayer* popup = nullptr;
    popup = show(PopupLayer::createYesNo("Leave?", "No", "Yes", nullptr,
                                         [&](ember::Ref*) {
                                             ++yes;
                                             popup->removePopLayer();
                                         },
                                         true, true));
    ASSERT_NE(popup, nullptr);
    seconds(0.6f);
    tap(popuptest::kQuestionYes);
    frames(2);
    tap(popuptest::kQuestionYes);
    EXPECT_EQ(yes, 1);

    // A press already under way when the closing starts does not act either.
    int ok = 0;
    PopupLayer* notice = show(PopupLayer::createNotice("Saved", "OK", counting(ok), true));
    ASSERT_NE(notice, nullptr);
    // This wait does two jobs: the question above finishes leaving and the notice comes to rest,
    // so only the notice is under the finger.
    seconds(0.6f);
    // The press is split into its two halves so that the closing can start between them. The
    // button acts on release, and by then the pop-up is closing, so the count stays at 0.
    ember::test::Finger finger(view);
    finger.down(popuptest::kNoticeOk);
    notice->removePopLayer();
    finger.up(popuptest::kNoticeOk);
    EXPECT_EQ(ok, 0);
}

TEST_F(PopupTest, ClosingDuringTheOpeningSlideNeverTurnsReadyAndCanBeAskedTwice)
{
    PopupLayer* popup = show(PopupLayer::createNotice("Saved", "OK", nullptr, true));
    ASSERT_NE(popup, nullptr);
    seconds(0.2f);
    popup->removePopLayer();
    popup->removePopLayer();
    // Looked at after every frame and not just at the end, since a flag that came up briefly would
    // otherwise go unseen. The opening slide would have ended 18 frames from here, well inside
    // these 30, so a ready step left over from it would show.
    for (int frame = 0; frame < 30; ++frame) {
        frames(1);
        EXPECT_FALSE(popup->isPopReady) << "frame " << frame;
    }
    seconds(0.1f);
    EXPECT_FALSE(onStage(popup));
}

TEST_F(PopupTest, AToastStaysHalfASecondPlusItsDelayPlusHalfASecondAndLetsTouchesThrough)
{
    struct Case
    {
        float delay;
        float onScreen;
        bool effectsOn;
    };
    // The time on screen is half a second in, the delay, and half a second out: 1 gives 2 and 3
    // gives 4. The second case also turns sound effects off.
    for (Case c : {Case{1.0f, 2.0f, true}, Case{3.0f, 4.0f, false}}) {
        game()->seOn = c.effectsOn;
        // Each round compares the whole list of service calls, so calls from the round before must
        // not remain in it.
        services.calls.clear();
        hostTaps = 0;
        PopupLayer* toast = show(PopupLayer::createToast("Saved", ember::Color3B(107, 218, 255), c.delay));
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->popLayerBG, nullptr) << "no dim";
        EXPECT_EQ(toast->popLabel->getColor(), ember::Color3B(107, 218, 255));
        // The words in a 330 x 150 box centred at (185, 100) of the box,
        // which lets a little of the screen show through.
        EXPECT_EQ(toast->popLabel->getPosition(), Vec2(185, 100 + game()->labelOffsetY));
        EXPECT_EQ(toast->popLabel->getDimensions(), ember::Size(330, 150));
        EXPECT_EQ(toast->popBG->getOpacity(), 220);
        seconds(0.6f);
        tap(popuptest::kScreenCorner);
        EXPECT_EQ(hostTaps, 1) << "the screen below keeps its touches";
        EXPECT_FALSE(toast->isPopReady);
        // With the 0.6 s already passed this ends a tenth of a second before the expected end, and
        // the next wait ends a tenth after it. For a delay of 1 the toast is checked at 1.9 s and
        // at 2.1 s.
        seconds(c.onScreen - 0.7f);
        EXPECT_TRUE(onStage(toast)) << c.delay;
        seconds(0.2f);
        EXPECT_FALSE(onStage(toast)) << c.delay;
        const std::vector<std::string> click{"effect sound/se_click1.wav"};
        EXPECT_EQ(services.calls, c.effectsOn ? click : std::vector<std::string>{});
    }
}

TEST_F(PopupTest, ABlankBannerIsNeverReadyAndClosesBothWays)
{
    PopupLayer* banner = show(PopupLayer::createBlankPop("Saving...", ember::Color3B::WHITE));
    ASSERT_NE(banner, nullptr);
    seconds(2.0f);
    EXPECT_FALSE(banner->isPopReady);
    EXPECT_EQ(banner->popBG->getPosition(), Vec2(0, 0));
    EXPECT_EQ(banner->popBG->getOpacity(), 220);
    EXPECT_EQ(banner->popLabel->getPosition(), Vec2(185, 100 + game()->labelOffsetY));
    EXPECT_EQ(banner->popLayerBG->getOpacity(), 120);
    tap(popuptest::kScreenCorner);
    EXPECT_EQ(hostTaps, 0) << "the banner blocks the screen";

    // Closing without the slide: the box stays where it is while the dim fades.
    banner->removeBlankPopLayer();
    // Six frames in, the box must not have moved; nine more make a quarter of a second, by which
    // time the banner is gone. The ordinary close takes about twice as long, as the second banner
    // shows.
    seconds(0.1f);
    EXPECT_EQ(banner->popBG->getPosition(), Vec2(0, 0));
    seconds(0.15f);
    EXPECT_FALSE(onStage(banner));

    PopupLayer* second = show(PopupLayer::createBlankPop("Loading...", ember::Color3B::WHITE));
    ASSERT_NE(second, nullptr);
    seconds(1.0f);
    second->removePopLayer();
    seconds(0.55f);
    EXPECT_FALSE(onStage(second));
}

TEST_F(PopupTest, ANoticeWithoutDimIsTransparentButStillBlocks)
{
    for (bool dim : {false, true}) {
        int ok = 0;
        hostTaps = 0;
        PopupLayer* notice = show(PopupLayer::createNotice("Thanks", "OK", counting(ok), dim));
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(notice->popLabel, nullptr);
        EXPECT_EQ(notice->popLabel->getHorizontalAlignment(), ember::TextHAlignment::LEFT);
        seconds(0.6f);
        EXPECT_EQ(notice->popLayerBG->getOpacity(), dim ? 120 : 0);
        tap(popuptest::kScreenCorner);
        EXPECT_EQ(hostTaps, 0) << "dim " << dim;
        tap(popuptest::kNoticeOk);
        EXPECT_EQ(ok, 1) << "dim " << dim;
        notice->removePopLayer();
        // The notice has to be off the host before the next round. Its dim would otherwise still
        // catch taps, and its callback refers to this round's counter, which ends with the round.
        seconds(0.6f);
    }
}

TEST_F(PopupTest, TheDimStopsEveryTapOnAWindowWiderThanTwoToOne)
{
    // A 2560 x 1080 window is laid out 1517 x 640; the host's button spans
    // it all, and the pop-up stands at its centre.
    view->setDesignResolutionSize(1517, 640, ember::ResolutionPolicy::SHOW_ALL);
    int wideTaps = 0;
    ember::MenuItem* under = ember::MenuItem::create(counting(wideTaps));
    under->setContentSize(ember::Size(1517, 640));
    under->setPosition(Vec2(758.5f, 320));
    // With the menu at zero, the item's position is counted from the host's corner. At (758.5,
    // 320) and 1517 wide, it then reaches from edge to edge.
    ember::Menu* menu = ember::Menu::create(under);
    menu->setPosition(Vec2::ZERO);
    host->addChild(menu, 0);
    int ok = 0;
    PopupLayer* notice = show(PopupLayer::createNotice("Thanks", "OK", counting(ok), true));
    ASSERT_NE(notice, nullptr);
    // show() places pop-ups at the centre of the 960-wide screen, so the notice is moved to the
    // middle of this wider one.
    notice->setPosition(758.5f, 320);
    seconds(0.6f);

    // All four points lie beside the dim's picture: 1280 wide around 758.5, it reaches only from
    // 118.5 to 1398.5. The blocking must therefore not depend on the picture's size. The counter
    // is not reset between taps, so one that gets through fails the later checks too.
    for (const Vec2& side : {Vec2(8, 320), Vec2(100, 20), Vec2(1417, 620), Vec2(1509, 320)}) {
        tap(side);
        EXPECT_EQ(wideTaps, 0) << "a tap at " << side.x << "," << side.y << " passed the dim";
    }
    EXPECT_EQ(hostTaps, 0);
}

TEST_F(PopupTest, TheOtherVariantsPlaceTheirButtonsAndNameThem)
{
    struct Case
    {
        const char* what;
        std::function<PopupLayer*(const PopupLayer::Callback&, const PopupLayer::Callback&,
                                  const PopupLayer::Callback&)>
            make;
        // Button names and where they are on the screen.
        std::vector<std::pair<std::string, Vec2>> buttons;
        ember::TextHAlignment message;
    };
    // The places follow from the box sizes. The 520 x 320 arena box centred at (480, 320) has its
    // corner at (220, 160), and its menu at (185, 46) puts the button at (405, 206). The 560 x 320
    // box starts at (200, 160), its menu at (194, 105) gives (394, 265), and the outer buttons are
    // 60 above and below.
    const Case cases[] = {
        {"arena notice",
         [](auto& a, auto&, auto&) { return PopupLayer::createArenaNoti("Won", "OK", a); },
         {{"popup.ok", {405, 206}}},
         ember::TextHAlignment::LEFT},
        {"three buttons",
         [](auto& a, auto& b, auto& c) { return PopupLayer::createThreeButton("Fight?", "A", "B", "C", a, b, c); },
         {{"popup.first", {394, 325}}, {"popup.second", {394, 265}}, {"popup.third", {394, 205}}},
         ember::TextHAlignment::LEFT},
        {"rank-up notice",
         [](auto& a, auto&, auto&) { return PopupLayer::createRankUp(3, 4, "OK", a); },
         {{"popup.ok", popuptest::kNoticeOk}},
         ember::TextHAlignment::CENTER},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pressed;
        // One recorder serves all three callbacks. The sender's name tells which button was
        // pressed, so crossed callbacks are not noticed here, only missing or misplaced buttons.
        auto record = [&pressed](ember::Ref* sender) {
            pressed.push_back(dynamic_cast<ember::Node*>(sender)->getName());
        };
        PopupLayer* popup = show(c.make(record, record, record));
        ASSERT_NE(popup, nullptr) << c.what;
        ASSERT_NE(popup->popLabel, nullptr) << c.what;
        EXPECT_EQ(popup->popLabel->getHorizontalAlignment(), c.message) << c.what;
        seconds(0.6f);
        EXPECT_TRUE(popup->isPopReady) << c.what;

        const ember::ui::inspector::ScreenListing listing = ember::ui::inspector::listScene(scene);
        std::vector<std::string> listed, expected;
        for (const auto& button : listing.buttons) listed.push_back(button.name);
        for (const auto& [name, at] : c.buttons) {
            tap(at);
            expected.push_back(name);
        }
        // Compared before the sorting below, so the order of the presses counts as well. The
        // listing's own order is not part of the check, which is why both lists are sorted before
        // they are compared.
        EXPECT_EQ(pressed, expected) << c.what;
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected) << c.what << ": the dim is modal, the screen below hidden";
        EXPECT_EQ(listing.unnamed, 0) << c.what;
        EXPECT_EQ(hostTaps, 0) << c.what;
        popup->removePopLayer();
        seconds(0.6f);
    }
}

TEST_F(PopupTest, TheRankUpNoticeCarriesBothCapacitiesAndBothBadges)
{
    writeTablesWithTexts({{30122, "Capacity %d -> %d!", "Capacity %d -> %d!", "Capacity %d -> %d!"}});
    // The text shows six times each rank: 3 and 4 become 18 and 24, and 5 becomes 30. Equal ranks
    // are a valid call and still show both numbers.
    for (auto [from, to, text] : {std::tuple{3, 4, "Capacity 18 -> 24!"}, std::tuple{5, 5, "Capacity 30 -> 30!"}}) {
        PopupLayer* popup = show(PopupLayer::createRankUp(from, to, "OK", nullptr));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->popLabel->getString(), text);
        EXPECT_EQ(popup->popLabel->getColor(), ember::Color3B(255, 216, 0));
        // The arrow and the two badges, besides the label and the buttons.
        int sprites = 0;
        for (ember::Node* child : popup->popBG->getChildren()) {
            if (dynamic_cast<ember::Sprite*>(child)) ++sprites;
        }
        EXPECT_EQ(sprites, 3) << from << " to " << to;
        popup->removePopLayer();
        seconds(0.6f);
    }
}

TEST_F(PopupTest, AQuestionWithoutTheSlideRestsAndIsReadyAtOnce)
{
    PopupLayer* popup = show(PopupLayer::createYesNo("Leave?", "No", "Yes", nullptr, nullptr, true, false));
    ASSERT_NE(popup, nullptr);
    // Checked before any frame is stepped: without the slide there is no opening to wait for, so a
    // host can act on the pop-up straight away.
    EXPECT_TRUE(popup->isPopReady);
    EXPECT_EQ(popup->popBG->getPosition(), Vec2(0, 0));
    seconds(0.5f);
    // In this form the dim stays transparent, where the sliding question reaches 180, yet it must
    // still keep the tap from the host.
    EXPECT_EQ(popup->popLayerBG->getOpacity(), 0);
    tap(popuptest::kScreenCorner);
    EXPECT_EQ(hostTaps, 0);
}

TEST_F(PopupTest, MissingPicturesShowPlainStandInsAndTheDimStillBlocks)
{
    // SetUp has written both sheets, so they are taken away before the first pop-up is built.
    // Purging the cached file lookups makes the next search go to the disk and find them missing.
    std::filesystem::remove(dir.file("ui/popUp.plist"));
    std::filesystem::remove(dir.file("ui/buttonList.plist"));
    ember::FileUtils::getInstance()->purgeCachedEntries();
    // A white screen below.
    host->addChild(ember::LayerColor::create(ember::Color4B::WHITE), -1);
    int yes = 0;
    PopupLayer* popup = show(PopupLayer::createYesNo("Leave?", "No", "Yes", nullptr, counting(yes), true, true));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->popLabel, nullptr);
    seconds(0.6f);
    EXPECT_TRUE(popup->isPopReady);
    // Black at 180 of 255 over white, in a corner of the 480 x 320 surface.
    expectPixel(5, 5, {75, 75, 75}, "the plain dim darkens the screen");
    expectPixel(474, 314, {75, 75, 75}, "to its far corner");
    tap(popuptest::kScreenCorner);
    EXPECT_EQ(hostTaps, 0);
    popup->removePopLayer();
    seconds(0.6f);
    EXPECT_FALSE(onStage(popup));
    const std::function<PopupLayer*()> others[] = {
        [] { return PopupLayer::createToast("t", ember::Color3B::WHITE, 1.0f); },
        [] { return PopupLayer::createRankUp(1, 2, "OK", nullptr); },
        [] { return PopupLayer::createThreeButton("m", "a", "b", "c", nullptr, nullptr, nullptr); },
        [] { return PopupLayer::createArenaNoti("m", "OK", nullptr); },
    };
    for (const auto& make : others) {
        PopupLayer* other = show(make());
        ASSERT_NE(other, nullptr);
        seconds(0.6f);
        // For the toast this comes before its own end: it is closed at 0.6 s and gone by 1.2 s,
        // while by itself it would stay for 2 s.
        other->removePopLayer();
        seconds(0.6f);
        EXPECT_FALSE(onStage(other));
    }
}

TEST_F(PopupTest, NumbersGoIntoTheirPlacesAndNothingElseIsFormatted)
{
    struct Case
    {
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"%d to %d", "18 to 24"},
        {"100%% and %d", "100% and 18"},
        {"%s stays, %d", "%s stays, 18"},
        {"%d %d %d", "18 24 %d"},
        {"trailing %", "trailing %"},
    };
    // Numbers are used up from left to right by %d only. In "%s stays, %d" the %s is copied as it
    // stands and takes none, so 18 goes to the %d. A third %d finds no number left and stays, %%
    // becomes one percent sign, and a lone % at the end is kept.
    for (const Case& c : cases) EXPECT_EQ(formatTextWithNumbers(c.format, {18, 24}), c.expected) << c.format;
}

} // namespace
