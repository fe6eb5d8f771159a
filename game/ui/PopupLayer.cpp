/*
 * Builds modal pop-ups from shared parts and takes them down again. Each create function goes
 * through make, which allocates the layer, runs one init variant on it and hands it out
 * autoreleased, or returns null when the variant fails. The parts depend on order: addBox sets
 * popBG, and addMessage, addButtons and the slides all work on that node. The closing methods
 * share _closing, so whichever starts first shuts out the others, and all of them end in
 * finishClosing. isPopReady turns true when the box has settled and false again just before the
 * layer leaves its parent.
 */
#include "game/ui/PopupLayer.h"

#include <new>
#include <utility>
#include <vector>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/Label.h"
#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/SpriteLoading.h"
#include "game/model/TextFormat.h"
#include "game/ui/PopupStyle.h"
#include "game/ui/ScreenShade.h"

using ember::Color3B;
using ember::Size;
using ember::TextHAlignment;
using ember::TextVAlignment;
using ember::Vec2;

namespace {

const char* const kPopupSheet = "ui/popUp.plist";
const char* const kButtonSheet = "ui/buttonList.plist";

// Where the box rests, where its slide overshoots to and where it waits
// above the screen.
const Vec2 kBoxRest(0.0f, 0.0f);
const Vec2 kBoxOvershoot(0.0f, -10.0f);
const Vec2 kBoxAbove(0.0f, 1000.0f);
// The opening drops the box from 1000 to -10 in 0.4 s and lifts it to 0 in 0.1 s. The closing
// passes the same points backwards, so either way takes 0.5 s.
constexpr float kSlideLong = 0.4f;
constexpr float kSlideShort = 0.1f;
constexpr float kDimFadeIn = 0.4f;
constexpr float kDimFadeOut = 0.2f;

const Size kDimPlaceholderSize(160.0f, 96.0f);

const Color3B kMessageColour(200, 200, 200);

// The dim picture; a plain black rectangle of the same size when the frame
// is missing, so the pop-up still blocks touches.
ember::Sprite* dimPicture()
{
    if (ember::Sprite* sprite = ember::Sprite::createWithSpriteFrameName("popupLayerBG.png")) return sprite;
    ember::log("missing sprite frame \"popupLayerBG.png\"; a plain dim stands in");
    ember::Sprite* plain = ember::Sprite::create();
    plain->setTextureRect(ember::Rect(Vec2::ZERO, kDimPlaceholderSize));
    plain->setColor(Color3B::BLACK);
    return plain;
}

// Has to run before a variant makes its sprites, because the dim, the box and the buttons ask for
// their frames by name.
void loadSheets()
{
    // A sheet already loaded is not read again.
    ember::SpriteFrameCache* cache = ember::SpriteFrameCache::getInstance();
    for (const char* sheet : {kPopupSheet, kButtonSheet}) {
        if (!cache->isSpriteFramesWithFileLoaded(sheet)) cache->addSpriteFramesWithFile(sheet);
    }
}

// A label in the language's font (the system font when that file is
// missing, logged); never null.
ember::Label* makeLabel(const std::string& text, float fontSize, const Size& box, TextHAlignment horizontal,
                        TextVAlignment vertical)
{
    // Read afresh for each label, so a pop-up made after fontPath changes uses the new font.
    const std::string& font = GameData::getInstance()->fontPath;
    if (ember::Label* label = ember::Label::createWithTTF(text, font, fontSize, box, horizontal, vertical))
        return label;
    ember::log("pop-up font \"%s\" missing; the system font stands in", font.c_str());
    return ember::Label::createWithSystemFont(text, "", fontSize, box, horizontal, vertical);
}

// Both moves have absolute targets, so a box caught halfway through its opening leaves from where
// it is: from y = 500 it goes to -10 in 0.1 s, then up to 1000 in 0.4 s. The last action runs only
// after that, which is why the callers put the removal there.
ember::Sequence* slideOut(ember::FiniteTimeAction* last)
{
    return ember::Sequence::create(ember::MoveTo::create(kSlideShort, kBoxOvershoot),
                                   ember::MoveTo::create(kSlideLong, kBoxAbove), last);
}

} // namespace

// --- creation -------------------------------------------------------------

template <typename Init>
PopupLayer* PopupLayer::make(Init&& init)
{
    // The nothrow new gives null instead of throwing, and the delete below accepts null, so a
    // failed allocation and a failed init share one way out. Callers have to expect a null result.
    auto* popup = new (std::nothrow) PopupLayer();
    if (popup && init(popup)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

PopupLayer::~PopupLayer() = default;

PopupLayer* PopupLayer::createBlankPop(std::string text, const Color3B& color)
{
    // Capturing by reference and moving the text out is sound because make runs the lambda once,
    // before this function returns. A lambda kept for later would refer to dead parameters.
    return make([&](PopupLayer* p) { return p->initBlankPop(std::move(text), color); });
}

PopupLayer* PopupLayer::createToast(std::string text, const Color3B& color, float delay)
{
    return make([&](PopupLayer* p) { return p->initToast(std::move(text), color, delay); });
}

PopupLayer* PopupLayer::createNotice(std::string message, std::string buttonText, const Callback& callback, bool dim)
{
    // The number of arguments picks the init overload: four build the notice, seven the question,
    // and none the plain reset.
    return make([&](PopupLayer* p) { return p->init(std::move(message), std::move(buttonText), callback, dim); });
}

PopupLayer* PopupLayer::createYesNo(std::string message, std::string firstText, std::string secondText,
                                    const Callback& first, const Callback& second, bool dim, bool slide)
{
    return make([&](PopupLayer* p) {
        return p->init(std::move(message), std::move(firstText), std::move(secondText), first, second, dim, slide);
    });
}

PopupLayer* PopupLayer::createRankUp(std::int32_t oldRankLevel, std::int32_t newRankLevel, std::string buttonText,
                                     const Callback& callback)
{
    return make(
        [&](PopupLayer* p) { return p->initRankUp(oldRankLevel, newRankLevel, std::move(buttonText), callback); });
}

PopupLayer* PopupLayer::createArenaNoti(std::string message, std::string buttonText, const Callback& callback)
{
    return make([&](PopupLayer* p) { return p->initArenaNoti(std::move(message), std::move(buttonText), callback); });
}

PopupLayer* PopupLayer::createThreeButton(std::string message, std::string firstText, std::string secondText,
                                          std::string thirdText, const Callback& first, const Callback& second,
                                          const Callback& third)
{
    return make([&](PopupLayer* p) {
        return p->threeBtnPopInit(std::move(message), std::move(firstText), std::move(secondText),
                                  std::move(thirdText), first, second, third);
    });
}

PopupLayer* PopupLayer::createNamePop(std::string initialText, const Callback& first, const Callback& second)
{
    return make([&](PopupLayer* p) { return p->initNamePop(std::move(initialText), first, second); });
}

PopupLayer* PopupLayer::createCommentPop(std::string initialText, const Callback& first, const Callback& second)
{
    return make([&](PopupLayer* p) { return p->initCommentPop(std::move(initialText), first, second); });
}

PopupLayer* PopupLayer::createNicknamePop(std::string initialText, const Callback& first, const Callback& second,
                                          float delay)
{
    return make([&](PopupLayer* p) { return p->initNicknamePop(std::move(initialText), first, second, delay); });
}

// --- the frame ------------------------------------------------------------

bool PopupLayer::init()
{
    // popBG, popLayerBG and _closing are not reset here and rely on their in-class values, so a
    // variant's init belongs on a fresh object, as make provides.
    if (!ember::Layer::init()) return false;
    popLabel = nullptr;
    editBox = nullptr;
    isPopReady = false;
    editText.clear();
    return true;
}

// Comes first in a variant: init clears popLabel and editBox, so running it after the parts are
// built would lose those pointers.
bool PopupLayer::beginVariant()
{
    if (!init()) return false;
    loadSheets();
    return true;
}

void PopupLayer::addDimBackground(std::uint8_t fadeTo)
{
    // The shade gets two separate pictures, as a node cannot be shown in two places at once.
    popLayerBG = createScreenShade(dimPicture(), dimPicture(),
                                   [this](ember::Ref* sender) { blockTouchCallback(sender); }, "popup.dim");
    // Starts transparent and stays so when fadeTo is 0. Only the opacity changes; the item is in
    // its menu from the start, so touches are blocked before the fade ends and also without a
    // visible dim.
    popLayerBG->setOpacity(0);

    ember::Menu* menu = ember::Menu::create(popLayerBG);
    menu->setPosition(Vec2::ZERO);
    addChild(menu, 2);
    if (fadeTo > 0) popLayerBG->runAction(ember::FadeTo::create(kDimFadeIn, fadeTo));
}

void PopupLayer::addBox(const std::string& frame)
{
    popBG = spriteFromFrame(frame);
    popBG->setPosition(kBoxAbove);
    addChild(popBG, 2);
}

// Without a delay the box is in place after 0.5 s; with a delay of 1 s it settles at 1.5 s. A zero
// or negative delay leaves the waiting step out.
void PopupLayer::slideBoxIn(float delay, ember::FiniteTimeAction* last)
{
    ember::FiniteTimeAction* moveDown = ember::MoveTo::create(kSlideLong, kBoxOvershoot);
    ember::FiniteTimeAction* settle = ember::MoveTo::create(kSlideShort, kBoxRest);
    // A null last step ends the sequence at the settle.
    if (delay > 0.0f)
        popBG->runAction(ember::Sequence::create(ember::DelayTime::create(delay), moveDown, settle, last));
    else
        popBG->runAction(ember::Sequence::create(moveDown, settle, last));
}

// The flag is set by an action on the box, so stopping the box's actions also cancels it.
// removePopLayer relies on that when it interrupts an opening.
ember::FiniteTimeAction* PopupLayer::becomeReady()
{
    return ember::CallFunc::create([this] { isPopReady = true; });
}

void PopupLayer::openFrame(const std::string& frame, std::uint8_t dim, float delay)
{
    // The dim and the box share z-order 2, so the dim is added first to lie behind the box.
    addDimBackground(dim);
    addBox(frame);
    slideBoxIn(delay, becomeReady());
}

void PopupLayer::showBoxAtRest()
{
    popBG->setPosition(kBoxRest);
    isPopReady = true;
}

ember::Label* PopupLayer::addMessage(const std::string& text, float fontSize, const Size& box,
                                     TextHAlignment horizontal, TextVAlignment vertical, const Vec2& position,
                                     int zOrder)
{
    // popLabel keeps only the latest message: a second call leaves the earlier label on the box
    // but out of the hosts' reach.
    popLabel = makeLabel(text, fontSize, box, horizontal, vertical);
    popLabel->enableShadow(ember::Color4B::BLACK, Size(2.0f, -2.0f), 0);
    // labelOffsetY shifts the text vertically to suit the font in use: a position of 182 with an
    // offset of 3 puts the label at 185.
    popLabel->setPosition(position.x, position.y + GameData::getInstance()->labelOffsetY);
    popLabel->setColor(kMessageColour);
    popBG->addChild(popLabel, zOrder);
    return popLabel;
}

// Each spec's callback pointer is dereferenced here, so it must not be null and must point to a
// callback that lives until this call returns. An empty text gives a button with its picture
// alone.
ember::Menu* PopupLayer::addButtons(const std::string& normalFrame, const std::string& selectedFrame,
                                    std::initializer_list<ButtonSpec> buttons, const Vec2& menuPosition)
{
    const float offsetY = GameData::getInstance()->labelOffsetY;
    ember::Menu* menu = ember::Menu::create();
    for (const ButtonSpec& spec : buttons) {
        ember::MenuItemSprite* button = ember::MenuItemSprite::createWithCallback(
            spriteFromFrame(normalFrame), spriteFromFrame(selectedFrame), *spec.callback);
        button->setName(spec.name);
        button->setPosition(spec.position);
        if (!spec.text.empty()) {
            ember::Label* label = makeLabel(spec.text, 20.0f, Size::ZERO, TextHAlignment::LEFT,
                                                 TextVAlignment::TOP);
            label->enableOutline(ember::Color4B::BLACK, 3);
            const Size size = button->getContentSize();
            // Centred on the button, then lowered by 4 and corrected for the font: on a 120 by 44
            // button with an offset of 2 the label sits at (60, 20).
            label->setPosition(size.width / 2.0f, size.height / 2.0f - 4.0f + offsetY);
            button->addChild(label, 2);
        }
        // The z-order is the number of buttons already in the menu, so two buttons get 0 and 1, in
        // the order of the specs.
        menu->addChild(button, static_cast<int>(menu->getChildrenCount()));
    }
    menu->setPosition(menuPosition);
    popBG->addChild(menu, 2);
    // Remembered so that stopTakingPresses can reach the buttons. The dim's menu is left out of
    // this list on purpose: it must go on blocking touches during the closing.
    _buttonMenus.push_back(menu);
    return menu;
}

// --- closing --------------------------------------------------------------

void PopupLayer::stopTakingPresses()
{
    // Set before anything else, since the closing methods test this flag to ignore a repeated
    // call.
    _closing = true;
    for (ember::Menu* menu : _buttonMenus) {
        menu->setEnabled(false);
        // A press already under way must not activate either.
        for (ember::Node* child : menu->getChildren()) {
            // The children are looked up at closing time, so items a variant added to the menu
            // after addButtons are switched off too.
            if (auto* item = dynamic_cast<ember::MenuItem*>(child)) item->setEnabled(false);
        }
    }
    if (editBox) {
        editBox->closeKeyboard();
        editBox->setEnabled(false);
    }
}

void PopupLayer::finishClosing()
{
    isPopReady = false;
    // Freed at the end of the frame, not inside the box's running action.
    retain();
    // The parent's reference may be the last one. Without the retain above, this call could
    // destroy the layer, and with it the action that is calling this method.
    removeFromParentAndCleanup(true);
    autorelease();
}

void PopupLayer::removePopLayer()
{
    if (_closing) return;
    stopTakingPresses();
    if (popLayerBG) {
        // Ends a fade-in still under way, which would otherwise work against the fade-out on the
        // same opacity. The dim is gone after 0.2 s, but its item blocks touches until the box has
        // left at 0.5 s.
        popLayerBG->stopAllActions();
        popLayerBG->runAction(ember::FadeTo::create(kDimFadeOut, 0));
    }
    if (!popBG) {
        // With no box there is no slide to wait for, so the layer goes at once and the dim's fade
        // is cut short.
        finishClosing();
        return;
    }
    // An opening still under way must not end the closing as "ready".
    popBG->stopAllActions();
    popBG->runAction(slideOut(ember::CallFunc::create([this] { finishClosing(); })));
}

// Unlike removePopLayer this leaves the box's running actions alone, because the toast's own
// sequence on the box makes this call. It also plays the click, ignores any dim and needs popBG to
// be set.
void PopupLayer::removePopCallback(ember::Node*)
{
    if (_closing) return;
    stopTakingPresses();
    playClickSound();
    popBG->runAction(slideOut(ember::CallFunc::create([this] { finishClosing(); })));
}

void PopupLayer::removeBlankPopLayer()
{
    if (_closing) return;
    stopTakingPresses();
    if (!popLayerBG) {
        finishClosing();
        return;
    }
    popLayerBG->stopAllActions();
    // The removal hangs on the dim's fade, so the layer goes after 0.2 s. Without a dim there is
    // nothing to wait for and it is removed straight away above.
    popLayerBG->runAction(ember::Sequence::create(ember::FadeTo::create(kDimFadeOut, 0),
                                                  ember::CallFunc::create([this] { finishClosing(); })));
}

void PopupLayer::blockTouchCallback(ember::Ref*) {}

// --- text ------------------------------------------------------------------

std::string formatTextWithNumbers(const std::string& format, std::initializer_list<std::int64_t> numbers)
{
    // Each number becomes one TextValue in the given order, so the list must follow the order of
    // the "%d" marks: "%d/%d" with 3 and 5 gives "3/5".
    const std::vector<TextValue> values(numbers.begin(), numbers.end());
    return formatText(format, values);
}
