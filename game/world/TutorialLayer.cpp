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
#include "ember/2d/EventDispatcher.h"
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

// These are values of the saved progress, not dialog steps. nextGetMainDialog does not move past
// one of them, so the host must write the next value, such as 5 after 4, before it calls an entry
// point.
constexpr std::array<std::int32_t, 7> kStopPoints = {2, 4, 7, 15, 19, 23, 26};
// Dialog step n shows text 33000 + n.
constexpr std::int32_t kFirstDialogText = 33000;
constexpr float kTypingInterval = 0.01f;
constexpr float kStartDelay = 1.0f;
constexpr float kDialogFadeSeconds = 0.5f;
const ember::Vec2 kHidden(-500, -500);
constexpr float kDialogFontSize = 18.0f;
// The texts hang from this far below their panel's top edge.
constexpr float kTextBelowTop = 45.0f;
const ember::Size kWideTextBox(750, 160);
const ember::Size kNarrowTextBox(216, 350);
constexpr const char* kNextButton = "tutorial.next";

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
    highlight = addHiddenSprite("tutorialAccent.png", true);
    macroMovePicture = addHiddenSprite("tutorialMacroMove.png", true);
    wideLabel = addDialogLabel(wideDialog, kWideTextBox);
    narrowLabel = addDialogLabel(narrowDialog, kNarrowTextBox);
    // There must be a current label from the start, since typing and currentPanel both rely on it.
    currentLabel = wideLabel;
    // Either panel, wherever it shows, takes the tap that moves on.
    wideDialog->setName(kNextButton);
    narrowDialog->setName(kNextButton);
    takeTapsOn(wideDialog);
    takeTapsOn(narrowDialog);
    listenForFarewellTaps();

    // Runs for the layer's whole life. The state starts as typing with both texts empty, so the
    // first tick merely marks the text complete, and later ticks do nothing until a dialog is
    // loaded.
    schedule(ember::schedule_selector(&TutorialLayer::typeDialog), kTypingInterval);
    scheduleUpdate();
    const std::int32_t start = progress();
    // With any other progress nothing starts by itself; the overlay stays hidden until the host
    // calls an entry point.
    if (start == 0 || start == 2) scheduleOnce(ember::schedule_selector(&TutorialLayer::startTutorial), kStartDelay);
    return true;
}

void TutorialLayer::onExit()
{
    // Goes through setHint rather than straight to the inspector, so a hint that another screen
    // has set meanwhile survives.
    setHint("");
    Layer::onExit();
}

ember::Sprite* TutorialLayer::addHiddenSprite(const std::string& frame, bool transparent)
{
    ember::Sprite* sprite = _art.frameSprite(frame);
    hide(sprite);
    // The pieces made transparent here are brought in by a fade; the arrow is made opaque and
    // shows at once.
    if (transparent) sprite->setOpacity(0);
    addChild(sprite, 1);
    return sprite;
}

void TutorialLayer::takeTapsOn(ember::Sprite* panel)
{
    // The host hands the tutorial the taps it gets, but a button or a bar
    // of the host under the panel would take a tap on the panel first.
    auto* listener = ember::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, panel](ember::Touch* touch, ember::Event*) {
        // Returning false leaves the touch to what lies below. That happens while the panel is
        // hidden, while it fades in, and at a stop point, where the player must be able to use the
        // host's buttons.
        if (!(waitingForTap || _farewell) || isHidden(panel)) return false;
        // Tested in the panel's own coordinates, so the check holds wherever the panel has been
        // moved.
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
    style.fontSize = kDialogFontSize;
    style.box = box;
    ember::Node* label = _art.label("", gameData->fontPath, style);
    // Anchored at the middle of its top edge, so a longer text grows downwards and its first line
    // keeps its place.
    label->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    const ember::Size size = panel->getContentSize();
    label->setPosition(size.width / 2, size.height - kTextBelowTop + gameData->labelOffsetY);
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

bool TutorialLayer::isHidden(const ember::Node* piece)
{
    // Goes by visibility, not position, so pieces must be moved through hide and show, which set
    // both together.
    return !piece->isVisible();
}

void TutorialLayer::hide(ember::Node* node)
{
    node->setPosition(kHidden);
    // Out of sight is also out of the screen inspector's listing.
    node->setVisible(false);
}

void TutorialLayer::show(ember::Node* node, const ember::Vec2& at)
{
    node->setPosition(at);
    node->setVisible(true);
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
}

void TutorialLayer::setHint(const std::string& name, const std::string& drop)
{
    // Another screen's hint is not ours to clear.
    if (name.empty() && ember::ui::inspector::getHint() != _hint) {
        _hint.clear();
        _hintDrop.clear();
        return;
    }
    _hint = name;
    _hintDrop = drop;
    ember::ui::inspector::setHint(name, drop);
}

void TutorialLayer::useLabel(ember::Node* label)
{
    currentLabel = label;
    // Emptied at once, so the label does not show its previous page while the panel fades in.
    setLabelText(label, "");
}

ember::Sprite* TutorialLayer::currentPanel() const
{
    return currentLabel == narrowLabel ? narrowDialog : wideDialog;
}

void TutorialLayer::fadeInDialog(ember::Sprite* panel)
{
    // Typing and taps wait for the 0.5 s fade. Taps are switched on last, whatever
    // nextGetMainDialog decided, so callers must arrive with a progress that is not a stop point;
    // 0, 3 and 8 are the ones used.
    panel->runAction(ember::Sequence::create(ember::FadeIn::create(kDialogFadeSeconds), ember::CallFunc::create([this] {
                                                 nextGetMainDialog();
                                                 setWaitingForTap(true);
                                             })));
}

void TutorialLayer::startTutorial(float)
{
    // Read again, because the progress may have moved during the second since init; any value but
    // 0 or 2 starts nothing.
    const std::int32_t start = progress();
    if (start == 0) {
        useLabel(wideLabel);
        show(wideDialog, ember::Vec2(visibleSize.width / 2, visibleSize.height - 228));
        fadeInDialog(wideDialog);
    } else if (start == 2) {
        useLabel(narrowLabel);
        show(narrowDialog, ember::Vec2(visibleSize.width - 150, 300));
        dialogStep = 3;
        // 2 is a stop point, so the progress has to move to 3 before the dialog can go on.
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

// Shows the text of dialogStep and moves the progress on by one, or stops. From a fresh start,
// step 1 types text 33001 and the progress becomes 1; a tap makes it step 2, text 33002 and
// progress 2; the next tap finds 2 to be a stop point, so nothing new is typed and taps are no
// longer taken.
void TutorialLayer::nextGetMainDialog()
{
    setTypingState(kTutorialTyping);
    shownText.clear();
    const std::int32_t at = progress();
    if (isTutorialStopPoint(at)) {
        // The text and the arrow shown stay; the host moves the tutorial on.
        setTypingState(kTutorialStopped);
        // The step does not survive a stop: each entry point sets the one it continues with.
        dialogStep = 1;
        setWaitingForTap(false);
        // A stop that asks for something of its own says so.
        if (const TutorialHint own = tutorialHint(at); !own.target.empty()) setHint(own.target, own.drop);
        if (onStopPoint) onStopPoint(at);
        return;
    }
    setProgress(at + 1);
    // Gets the progress from before the increase, which is how the pointer layouts are numbered.
    arrangePointers(at);
    const std::string text = gameData->getLocalString(kFirstDialogText + dialogStep);
    fullText.clear();
    if (!ember::StringUtils::UTF8ToUTF16(text, fullText)) {
        ember::log("tutorial: text %d is not UTF-8; nothing is typed", kFirstDialogText + dialogStep);
        // With no text the next tick counts as typed out, so the page stays blank but a tap still
        // moves on.
        fullText.clear();
    }
}

void TutorialLayer::typeDialog(float)
{
    if (typingState != kTutorialTyping) return;
    // Completion is noticed one tick after the last piece was shown; an empty text completes on
    // its first tick.
    if (shownText.size() >= fullText.size()) {
        setTypingState(kTutorialTextComplete);
        return;
    }
    // nextTypedLength must return more than the length it is given, or typing would never end.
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
        // The full text is stored as well as shown, so shownText agrees with the label.
        shownText = fullText;
        setLabelText(currentLabel, typedPrefix(fullText, fullText.size()));
        return true;
    }
    // Capped at 19, so taps never ask for a text beyond 33019. The call below may reach a stop
    // point and end the waiting, yet this tap still counts as taken.
    dialogStep = std::min(dialogStep + 1, kLastTutorialStep);
    nextGetMainDialog();
    gameData->playEffect("sound/click1.wav");
    return true;
}

void TutorialLayer::showStep4()
{
    resetArrow();
    dialogStep = 4;
    setWaitingForTap(true);
    nextGetMainDialog();
    // Hidden last, so that it stays out of sight even if nextGetMainDialog has just placed it. The
    // other entry points hide it first and leave the new dialog free to show it.
    hide(arrow);
}

void TutorialLayer::detailOK()
{
    resetArrow();
    hide(arrow);
    dialogStep = 6;
    // A fade still running on this panel would otherwise end by calling nextGetMainDialog and skip
    // a dialog.
    narrowDialog->stopAllActions();
    hide(narrowDialog);
    useLabel(wideLabel);
    shownText.clear();
    // Both texts are emptied so that a tick during the fade cannot type the old page into the wide
    // label.
    fullText.clear();
    show(wideDialog, ember::Vec2(visibleSize.width / 2, visibleSize.height - 420));
    fadeInDialog(wideDialog);
}

void TutorialLayer::showStep13()
{
    resetArrow();
    hide(arrow);
    dialogStep = 13;
    // Called at progress 16, it types text 33013 and leaves the progress at 17.
    nextGetMainDialog();
    setWaitingForTap(true);
}

void TutorialLayer::showStep16()
{
    resetArrow();
    hide(arrow);
    dialogStep = 16;
    // Called at progress 20, it types text 33016 and leaves the progress at 21.
    nextGetMainDialog();
    setWaitingForTap(true);
}

void TutorialLayer::finishTutorial()
{
    dialogStep = kLastTutorialStep;
    nextGetMainDialog();
    setProgress(kTutorialFinished);
    setWaitingForTap(false);
    // The last text types out where the dialog stands, then goes by itself
    // or at a tap; a tap on it is its own.
    ember::ui::inspector::markTapTarget(currentPanel());
    _farewell = true;
    _farewellShown = 0.0f;
    // Applied again now that _farewell is set, so the layer counts as busy even if the state is no
    // longer typing.
    setTypingState(typingState);
}

void TutorialLayer::update(float dt)
{
    if (!_farewell || typingState == kTutorialTyping) return;
    _farewellShown += dt;
    // Time counts only once the text is typed out. Up to 3 s this is not positive and nothing
    // changes; at 3.15 s it is 0.5 and the opacity about 127; at 3.3 s it reaches 1 and the dialog
    // ends.
    const float fade = (_farewellShown - kFarewellSeconds) / kFarewellFadeSeconds;
    if (fade >= 1.0f) {
        endFarewell();
    } else if (fade > 0.0f) {
        const auto opacity = static_cast<std::uint8_t>(255.0f * (1.0f - fade));
        currentPanel()->setOpacity(opacity);
        currentLabel->setOpacity(opacity);
    }
}

void TutorialLayer::endFarewell()
{
    // Both the tap listeners and the timer lead here, so a second call must do nothing.
    if (!_farewell) return;
    _farewell = false;
    for (ember::Sprite* piece : {wideDialog, narrowDialog, arrow, highlight, macroMovePicture}) {
        // Stops the arrow's endless movements and any fade under way, which would otherwise go on
        // acting on hidden pieces.
        piece->stopAllActions();
        ember::ui::inspector::clearMark(piece);
        hide(piece);
    }
    setHint("");
    setTypingState(kTutorialStopped);
    ember::ui::inspector::noteChange();
}
