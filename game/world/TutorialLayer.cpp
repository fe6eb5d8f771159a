// The tutorial overlay's panels, its typewriter, its taps and the entry
// points the formation screen calls.
#include "game/world/TutorialLayer.h"

#include <algorithm>
#include <array>
#include <new>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Sprite.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Log.h"
#include "ember/base/Touch.h"
#include "ember/base/StringUtils.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/save/UserData.h"
#include "game/world/TypedText.h"

namespace {

constexpr std::array<std::int32_t, 7> kStopPoints = {2, 4, 7, 15, 19, 23, 26};
// Dialog step n shows text 33000 + n.
constexpr std::int32_t kFirstDialogText = 33000;
constexpr float kTypingInterval = 0.01f;
constexpr float kStartDelay = 1.0f;
constexpr float kDialogFadeSeconds = 0.5f;
const ember::Vec2 kHidden(-500, -500);
// The text in the middle of its panel's height, a margin all round.
const ember::Size kWideTextBox(730, 126);
const ember::Size kNarrowTextBox(256, 104);
constexpr const char* kNextButton = "tutorial.next";
// The dialogs shown over the unit's detail page.
constexpr std::int32_t kFirstDetailStep = 6;
constexpr std::int32_t kLastDetailStep = 15;
// The stops where the player acts on the detail page itself (an item worn,
// the class button): the panel goes so that it hides nothing there, and
// the pointer leads.
constexpr std::array<std::int32_t, 2> kDetailStops = {15, 19};
const ember::Color4B kPageShadeColour(0, 0, 0, 110);
constexpr const char* kPageShade = "tutorial.shade";

} // namespace

bool isTutorialStopPoint(std::int32_t progress)
{
    return std::find(kStopPoints.begin(), kStopPoints.end(), progress) != kStopPoints.end();
}

TutorialLayer* TutorialLayer::create()
{
    auto* layer = new (std::nothrow) TutorialLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool TutorialLayer::init()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    dialogStep = 1;
    waitingForTap = false;
    _art.loadSheet("ui/tutorial.plist");

    wideDialog = addHiddenSprite("tutorialPopBG.png", true);
    narrowDialog = addHiddenSprite("tutorialPopBG2.png", true);
    arrow = addHiddenSprite("tutorialArrow.png", false);
    pageShade = addPageShade();
    highlight = ember::DrawNode::create();
    hide(highlight);
    addChild(highlight, 1);
    wideLabel = addDialogLabel(wideDialog, kWideTextBox);
    narrowLabel = addDialogLabel(narrowDialog, kNarrowTextBox);
    currentLabel = wideLabel;
    // Either panel, wherever it shows, takes the tap that moves on.
    wideDialog->setName(kNextButton);
    narrowDialog->setName(kNextButton);
    takeTapsOn(wideDialog);
    takeTapsOn(narrowDialog);
    listenForFarewellTaps();

    schedule(ember::schedule_selector(&TutorialLayer::typeDialog), kTypingInterval);
    scheduleUpdate();
    const std::int32_t start = progress();
    if (start == 0 || start == 2) scheduleOnce(ember::schedule_selector(&TutorialLayer::startTutorial), kStartDelay);
    return true;
}

void TutorialLayer::onExit()
{
    setHint("");
    Layer::onExit();
}

ember::Sprite* TutorialLayer::addHiddenSprite(const std::string& frame, bool transparent)
{
    ember::Sprite* sprite = _art.frameSprite(frame);
    hide(sprite);
    if (transparent) sprite->setOpacity(0);
    addChild(sprite, 1);
    return sprite;
}

ember::Node* TutorialLayer::addPageShade()
{
    ember::Director* director = ember::Director::getInstance();
    ember::LayerColor* shade = ember::LayerColor::create(kPageShadeColour, visibleSize.width, visibleSize.height);
    shade->setPosition(director->getVisibleOrigin());
    shade->setName(kPageShade);
    shade->setVisible(false);
    // Under the panels, the arrow and the ring.
    addChild(shade, 0);
    auto* listener = ember::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, shade](ember::Touch*, ember::Event*) {
        if (!shade->isVisible()) return false;
        touchDialog();
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, shade);
    return shade;
}

void TutorialLayer::updatePageShade()
{
    const bool shows = waitingForTap && dialogStep >= kFirstDetailStep && dialogStep <= kLastDetailStep;
    if (shows == pageShade->isVisible()) return;
    pageShade->setVisible(shows);
    if (shows)
        ember::ui::inspector::markModal(pageShade);
    else
        ember::ui::inspector::clearMark(pageShade);
}

void TutorialLayer::takeTapsOn(ember::Sprite* panel)
{
    // The host hands the tutorial the taps it gets, but a button or a bar
    // of the host under the panel would take a tap on the panel first.
    auto* listener = ember::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, panel](ember::Touch* touch, ember::Event*) {
        if (!(waitingForTap || _farewell) || !panel->isVisible()) return false;
        const ember::Vec2 local = panel->convertToNodeSpace(touch->getLocation());
        if (!ember::Rect(ember::Vec2::ZERO, panel->getContentSize()).containsPoint(local)) return false;
        if (_farewell) {
            endFarewell();
            return true;
        }
        return touchDialog();
    };
    ember::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, panel);
}

void TutorialLayer::listenForFarewellTaps()
{
    // Claims nothing: the touch goes on to whatever lies under it.
    auto* listener = ember::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](ember::Touch*, ember::Event*) {
        if (_farewell) endFarewell();
        return false;
    };
    ember::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

ember::Node* TutorialLayer::addDialogLabel(ember::Sprite* panel, const ember::Size& box)
{
    TextStyle style;
    style.fontSize = 18;
    style.box = box;
    style.verticalAlignment = 1;
    ember::Node* label = _art.label("", gameData->fontPath, style);
    label->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
    const ember::Size size = panel->getContentSize();
    label->setPosition(size.width / 2, size.height / 2 + gameData->labelOffsetY);
    panel->addChild(label, 1);
    return label;
}

std::int32_t TutorialLayer::progress() const
{
    return userData->tutorialProgress;
}

void TutorialLayer::setProgress(std::int32_t value)
{
    userData->tutorialProgress = value;
}

void TutorialLayer::hide(ember::Node* node)
{
    node->setPosition(kHidden);
    node->setVisible(false);
}

void TutorialLayer::showPanel(ember::Sprite* panel, const ember::Vec2& at)
{
    ember::Sprite* other = panel == wideDialog ? narrowDialog : wideDialog;
    other->stopAllActions();
    hide(other);
    panel->setPosition(at);
    panel->setVisible(true);
}

void TutorialLayer::setWaitingForTap(bool waiting)
{
    waitingForTap = waiting;
    for (ember::Node* panel : {static_cast<ember::Node*>(wideDialog), static_cast<ember::Node*>(narrowDialog)}) {
        if (waiting) {
            ember::ui::inspector::markTapTarget(panel);
        } else {
            ember::ui::inspector::clearMark(panel);
        }
    }
    updatePageShade();
}

void TutorialLayer::setHint(const std::string& name, const std::string& drop)
{
    // Another screen's hint is not ours to clear.
    if (name.empty() && ember::ui::inspector::getHint() != _hint) {
        _hint.clear();
        return;
    }
    _hint = name;
    ember::ui::inspector::setHint(name, drop);
}

void TutorialLayer::useLabel(ember::Node* label)
{
    currentLabel = label;
    setLabelText(label, "");
}

void TutorialLayer::fadeInDialog(ember::Sprite* panel)
{
    panel->runAction(ember::Sequence::create(ember::FadeIn::create(kDialogFadeSeconds), ember::CallFunc::create([this] {
                                                 nextGetMainDialog();
                                                 setWaitingForTap(true);
                                             })));
}

void TutorialLayer::startTutorial(float)
{
    const std::int32_t start = progress();
    if (start == 0) {
        useLabel(wideLabel);
        showPanel(wideDialog, ember::Vec2(visibleSize.width / 2, visibleSize.height - 228));
        fadeInDialog(wideDialog);
    } else if (start == 2) {
        useLabel(narrowLabel);
        // Under the roster's names at the right, above the board's tiles:
        // the arrow runs from the one to the other.
        showPanel(narrowDialog, ember::Vec2(visibleSize.width - 165, visibleSize.height - 308));
        dialogStep = 3;
        setProgress(3);
        fadeInDialog(narrowDialog);
    }
}

void TutorialLayer::setTypingState(std::int32_t state)
{
    typingState = state;
    // Typed out letter by letter: the screen is not settled until it ends.
    // The last dialog goes by itself, so neither is the screen under it.
    if (state == kTutorialTyping || _farewell)
        ember::ui::inspector::markBusy(this);
    else
        ember::ui::inspector::clearBusy(this);
}

void TutorialLayer::nextGetMainDialog()
{
    setTypingState(kTutorialTyping);
    shownText.clear();
    const std::int32_t at = progress();
    if (isTutorialStopPoint(at)) {
        // The text and the pointer shown stay; the host moves the tutorial
        // on.
        setTypingState(kTutorialStopped);
        dialogStep = 1;
        setWaitingForTap(false);
        if (std::find(kDetailStops.begin(), kDetailStops.end(), at) != kDetailStops.end()) {
            for (ember::Sprite* panel : {wideDialog, narrowDialog}) {
                panel->stopAllActions();
                hide(panel);
            }
        }
        // A stop with a pointer of its own shows it.
        if (const TutorialPointer own = tutorialPointer(at); own.kind != TutorialPointer::Kind::None)
            setPointer(own);
        if (onStopPoint) onStopPoint(at);
        return;
    }
    setProgress(at + 1);
    arrangePointers(at);
    updatePageShade();
    const std::string text = gameData->getLocalString(kFirstDialogText + dialogStep);
    fullText.clear();
    if (!ember::StringUtils::UTF8ToUTF16(text, fullText)) {
        ember::log("tutorial: text %d is not UTF-8; nothing is typed", kFirstDialogText + dialogStep);
        fullText.clear();
    }
}

void TutorialLayer::typeDialog(float)
{
    if (typingState != kTutorialTyping) return;
    if (shownText.size() >= fullText.size()) {
        setTypingState(kTutorialTextComplete);
        return;
    }
    shownText = fullText.substr(0, nextTypedLength(fullText, shownText.size()));
    setLabelText(currentLabel, typedPrefix(fullText, shownText.size()));
    gameData->playEffect("sound/type1.wav");
}

bool TutorialLayer::touchDialog()
{
    if (!waitingForTap) return false;
    // The page a tap brings may type out within the frame and list as the
    // page before it: the count tells a scripted player the tap was taken.
    ember::ui::inspector::noteChange();
    if (typingState == kTutorialTyping) {
        setTypingState(kTutorialTextComplete);
        shownText = fullText;
        setLabelText(currentLabel, typedPrefix(fullText, fullText.size()));
        return true;
    }
    dialogStep = std::min(dialogStep + 1, kLastTutorialStep);
    nextGetMainDialog();
    gameData->playEffect("sound/click1.wav");
    return true;
}

void TutorialLayer::showStep4()
{
    dialogStep = 4;
    setWaitingForTap(true);
    nextGetMainDialog();
}

void TutorialLayer::detailOK()
{
    dialogStep = 6;
    setPointer({});
    useLabel(wideLabel);
    shownText.clear();
    fullText.clear();
    // Along the bottom, over the buttons this part does not use: the five
    // macro bars it talks about stay in sight.
    const float half = wideDialog->getContentSize().height / 2;
    showPanel(wideDialog, ember::Vec2(visibleSize.width / 2, half + 4));
    fadeInDialog(wideDialog);
}

void TutorialLayer::showStep13()
{
    dialogStep = 13;
    nextGetMainDialog();
    setWaitingForTap(true);
}

void TutorialLayer::showStep16()
{
    dialogStep = 16;
    nextGetMainDialog();
    setWaitingForTap(true);
}

void TutorialLayer::finishTutorial()
{
    dialogStep = kLastTutorialStep;
    nextGetMainDialog();
    setProgress(kTutorialFinished);
    setWaitingForTap(false);
    // The farewell stands where the first dialog of this screen stood and
    // goes by itself; a tap on it is its own.
    useLabel(narrowLabel);
    narrowDialog->stopAllActions();
    narrowDialog->setOpacity(255);
    showPanel(narrowDialog, ember::Vec2(visibleSize.width - 165, visibleSize.height - 308));
    ember::ui::inspector::markTapTarget(narrowDialog);
    _farewell = true;
    _farewellShown = 0.0f;
    setTypingState(typingState);
}

void TutorialLayer::endFarewell()
{
    if (!_farewell) return;
    _farewell = false;
    for (ember::Sprite* panel : {wideDialog, narrowDialog}) {
        panel->stopAllActions();
        ember::ui::inspector::clearMark(panel);
        hide(panel);
    }
    setPointer({});
    setTypingState(kTutorialStopped);
    ember::ui::inspector::noteChange();
}
