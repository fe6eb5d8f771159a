// The display variants of the pop-up: banners, toast, notice, question,
// rank-up notice, arena notice and three-button question.
#include <utility>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/text/Label.h"
#include "game/model/GameData.h"
#include "game/model/RankTables.h"
#include "game/model/SpriteLoading.h"
#include "game/ui/PopupLayer.h"
#include "game/ui/PopupStyle.h"

using ember::Color3B;
using ember::Size;
using ember::TextHAlignment;
using ember::TextVAlignment;
using ember::Vec2;

namespace {

// The blank banner's and the toast's box lets a little of the screen show
// through; its picture holds an opaque dark plate under the words, so that
// they read over whatever the screen shows there.
constexpr std::uint8_t kBannerOpacity = 220;
// Their words, centred in the middle of the box's picture.
const Size kBannerTextBox(330, 150);
const Vec2 kBannerTextPosition(185, 100);
const Color3B kRankUpColour(255, 216, 0);
constexpr std::int32_t kTextRankUp = 30122;
const Color3B kSaveFailureColour(255, 180, 0);
constexpr float kSaveFailureSeconds = 3.0f;

} // namespace

// Gives slideBoxIn no follow-up action, where initToast hands it a timed removal, so nothing in
// this method schedules the banner's closing.
bool PopupLayer::initBlankPop(std::string text, const Color3B& color)
{
    // Each init in this file starts with this check and returns false before it adds a dim, a box
    // or words.
    if (!beginVariant()) return false;
    addDimBackground(kDimLight);
    addBox("noticePopBG2.png");
    slideBoxIn(0.0f, nullptr);
    popBG->setOpacity(kBannerOpacity);
    addMessage(text, 16.0f, kBannerTextBox, TextHAlignment::CENTER, TextVAlignment::CENTER, kBannerTextPosition);
    // The colour goes on popLabel after addMessage, just as popBG is touched only after the box is
    // added; keep that order.
    popLabel->setColor(color);
    return true;
}

bool PopupLayer::initToast(std::string text, const Color3B& color, float delay)
{
    if (!beginVariant()) return false;
    // No dim: touches reach the screen below.
    addBox("noticePopBG2.png");
    popBG->setOpacity(kBannerOpacity);
    // The follow-up waits `delay` seconds and then calls removePopCallback, so the toast leaves
    // without a tap. The lambda holds a bare `this`, so the layer must still be alive when the
    // wait ends.
    slideBoxIn(0.0f, ember::Sequence::create(
                         ember::DelayTime::create(delay),
                         ember::CallFuncN::create([this](ember::Node* sender) { removePopCallback(sender); })));
    addMessage(text, 16.0f, kBannerTextBox, TextHAlignment::CENTER, TextVAlignment::CENTER, kBannerTextPosition);
    popLabel->setColor(color);
    return true;
}

// Shows nothing when the host is null or the toast could not be made. The position is half of
// visibleSize in the host's own coordinates, (568, 320) for 1136 by 640, which is the screen
// centre only if the host's origin is the visible area's lower left corner.
void showSaveFailure(ember::Node* host, const Size& visibleSize, std::int32_t textId)
{
    PopupLayer* toast = PopupLayer::createToast(GameData::getInstance()->getLocalString(textId), kSaveFailureColour,
                                                kSaveFailureSeconds);
    if (!host || !toast) return;
    toast->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    host->addChild(toast, kPopupZOrder);
}

bool PopupLayer::init(std::string message, std::string buttonText, const Callback& callback, bool dim)
{
    if (!beginVariant()) return false;
    openFrame("noticePopBG.png", dim ? kDimLight : 0);
    addMessage(message, 18.0f, Size(330, 150), TextHAlignment::LEFT, TextVAlignment::CENTER, Vec2(192, 162));
    // The entry carries the address of the caller's callback, which may be a temporary that ends
    // with this call, so that pointer must not be kept afterwards. The other button variants pass
    // theirs the same way.
    addButtons("smallBtn_n.png", "smallBtn_s.png", {{std::move(buttonText), &callback, Vec2::ZERO, "popup.ok"}},
               kButtonMenu);
    return true;
}

// `dim` counts only together with `slide`: without the slide the opacity is 0 whatever `dim` says.
// With it, becomeReady() is the slide's follow-up, and PopupSlot::handleBackKey will not close the
// pop-up until isPopReady is set.
bool PopupLayer::init(std::string message, std::string firstText, std::string secondText, const Callback& first,
                      const Callback& second, bool dim, bool slide)
{
    if (!beginVariant()) return false;
    // Without the slide the box is shown at rest and ready at once, and
    // still blocks the screen below.
    addDimBackground(dim && slide ? kDimDark : 0);
    addBox("noticePopBG.png");
    if (slide)
        slideBoxIn(0.0f, becomeReady());
    else
        showBoxAtRest();
    addMessage(message, 18.0f, Size(340, 150), TextHAlignment::LEFT, TextVAlignment::CENTER, Vec2(192, 162));
    // The button places are offsets from the menu at (194, 44), so the first stands at x 120 and
    // the second at x 268 in the box.
    addButtons("smallBtn_n.png", "smallBtn_s.png",
               {{std::move(firstText), &first, kLeftButton, "popup.no"},
                {std::move(secondText), &second, kRightButton, "popup.yes"}},
               kButtonMenu);
    return true;
}

bool PopupLayer::initRankUp(std::int32_t oldRankLevel, std::int32_t newRankLevel, std::string buttonText,
                            const Callback& callback)
{
    if (!beginVariant()) return false;
    openFrame("noticePopBG.png", kDimLight);
    // The numbers go in as old capacity, then new, so the localised text has to take them in that
    // order.
    const std::string message =
        formatTextWithNumbers(GameData::getInstance()->getLocalString(kTextRankUp),
                              {getFormationCapacity(oldRankLevel), getFormationCapacity(newRankLevel)});
    addMessage(message, 16.0f, Size(342, 100), TextHAlignment::CENTER, TextVAlignment::CENTER, Vec2(192, 110), 5);
    popLabel->setColor(kRankUpColour);

    // The pictures are placed from the middle of the box and are its children, so they move with
    // it. In a box 380 wide the arrow is at x 190, the old grade at 82 and the new one at 290,
    // both grades 20 points above the arrow.
    const Size box = popBG->getContentSize();
    ember::Sprite* arrow = spriteFromFrame("rankupArrowBG.png");
    arrow->setPosition(box.width / 2.0f, box.height / 2.0f + 45.0f);
    popBG->addChild(arrow, 2);
    ember::Sprite* oldGrade = getRankGradeSprite(oldRankLevel);
    oldGrade->setPosition(box.width / 2.0f - 108.0f, box.height / 2.0f + 65.0f);
    popBG->addChild(oldGrade, 2);
    ember::Sprite* newGrade = getRankGradeSprite(newRankLevel);
    newGrade->setPosition(box.width / 2.0f + 100.0f, box.height / 2.0f + 65.0f);
    popBG->addChild(newGrade, 2);

    addButtons("smallBtn_n.png", "smallBtn_s.png", {{std::move(buttonText), &callback, Vec2::ZERO, "popup.ok"}},
               kButtonMenu);
    return true;
}

bool PopupLayer::initArenaNoti(std::string message, std::string buttonText, const Callback& callback)
{
    if (!beginVariant()) return false;
    openFrame("arena_noticeBG.png", kDimLight);
    addMessage(message, 18.0f, Size(320, 250), TextHAlignment::LEFT, TextVAlignment::CENTER, Vec2(185, 200));
    // This box has its own menu place instead of kButtonMenu, at the same x of 185 as the message.
    addButtons("btn_arenaOK_n.png", "btn_arenaOK_s.png",
               {{std::move(buttonText), &callback, Vec2::ZERO, "popup.ok"}}, Vec2(185, 46));
    return true;
}

bool PopupLayer::threeBtnPopInit(std::string message, std::string firstText, std::string secondText,
                                 std::string thirdText, const Callback& first, const Callback& second,
                                 const Callback& third)
{
    if (!beginVariant()) return false;
    openFrame("3btnPopBG.png", kDimDark);
    addMessage(message, 16.0f, Size(340, 220), TextHAlignment::LEFT, TextVAlignment::TOP, Vec2(192, 328));
    // With the anchor at the top middle, y 328 is the upper edge of the 220 high text area, so
    // words start there and run downwards.
    popLabel->setAnchorPoint(Vec2(0.5f, 1.0f));
    // The offsets stack the buttons around the menu's y of 105: the first at 165, the second at
    // 105, the third at 45.
    addButtons("btn_arenaOK_n.png", "btn_arenaOK_s.png",
               {{std::move(firstText), &first, Vec2(0, 60), "popup.first"},
                {std::move(secondText), &second, Vec2(0, 0), "popup.second"},
                {std::move(thirdText), &third, Vec2(0, -60), "popup.third"}},
               Vec2(194, 105));
    return true;
}
