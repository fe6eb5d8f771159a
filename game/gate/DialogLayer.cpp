/*
 * Types numbered messages onto a panel, one UTF-16 unit per timer tick. showPage loads title and
 * body and sets the typing state; the timer then lengthens the shown text until it matches the
 * full one, unless skipTyping jumps to the end. The timer runs from init on and does nothing
 * outside the typing state. updatePageCount replaces the starting page numbers with those the
 * player has unlocked.
 */
#include "game/gate/DialogLayer.h"

#include <new>

#include "ember/2d/Director.h"
#include "ember/base/Log.h"
#include "ember/base/StringUtils.h"
#include "ember/ui/UiInspector.h"
#include "game/gate/GatePageControls.h"
#include "game/gate/GatePages.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/UserData.h"
#include "game/ui/BattleText.h"

namespace {

// The page number is added to each base: page 1 has title 31001 and body 31101. Titles stay clear
// of the bodies up to page 99.
constexpr std::int32_t kTitleTextBase = 31000;
constexpr std::int32_t kBodyTextBase = 31100;
constexpr float kTypingInterval = 0.01f;
// The page's column starts 250 left of the middle; the title stands on a
// line 216 above the middle, the text hangs from 190 above it.
constexpr float kColumnLeftOfMiddle = 250.0f;
constexpr float kTitleAboveMiddle = 216.0f;
constexpr float kTextAboveMiddle = 190.0f;
// 500 wide from 250 left of the middle, so the column is centred on the screen.
const ember::Size kPageTextBox(500.0f, 500.0f);
const ember::Color3B kPageTitleColour(255, 168, 0);

} // namespace

DialogLayer* DialogLayer::create()
{
    auto* layer = new (std::nothrow) DialogLayer();
    if (layer && layer->init()) {
        // Only a layer that passed init goes to the autorelease pool; a failed one is deleted
        // directly below.
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

DialogLayer::~DialogLayer()
{
    // Done here so that the children go while _art and the other members still exist; the base
    // destructor runs after these are gone.
    removeAllChildren();
}

bool DialogLayer::init()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float offset = gameData->labelOffsetY;
    typingFlag = false;
    state = kDialogIdle;
    // Starting values that hold until updatePageCount sets both.
    page = 30;
    pageCount = 30;
    _art.loadSheet("ui/dungeonGate.plist");
    _art.loadSheet("ui/buttonList.plist");

    const PageButtons buttons = addPageButtons(
        this, 4, _art, "dialog.", [this](ember::Ref* sender) { showHigherPage(sender); },
        [this](ember::Ref* sender) { showLowerPage(sender); });
    leftButton = buttons.left;
    rightButton = buttons.right;

    TextStyle titleStyle;
    titleStyle.fontSize = 24;
    titleStyle.shadow = true;
    titleLabel = _art.label("Message Title", gameData->fontPath, titleStyle);
    titleLabel->setColor(kPageTitleColour);
    titleLabel->setAnchorPoint(ember::Vec2(0.0f, 0.0f));
    titleLabel->setPosition(w / 2 - kColumnLeftOfMiddle, h / 2 + kTitleAboveMiddle + offset);
    addChild(titleLabel);

    TextStyle textStyle;
    textStyle.fontSize = 16;
    textStyle.box = kPageTextBox;
    textStyle.shadow = true;
    textLabel = _art.label("", gameData->fontPath, textStyle);
    textLabel->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    textLabel->setPosition(w / 2 - kColumnLeftOfMiddle, h / 2 + kTextAboveMiddle + offset);
    addChild(textLabel);

    pageLabel = addPageLabel(this, _art, formatPageLabel(page, pageCount));
    schedule(ember::schedule_selector(&DialogLayer::typeNextCharacter), kTypingInterval);
    return true;
}

void DialogLayer::showPage()
{
    state = kDialogTyping;
    // Typed out letter by letter: the screen is not settled until it ends.
    ember::ui::inspector::markBusy(this);
    shownText.clear();
    setLabelText(titleLabel, gameData->getLocalString(kTitleTextBase + page));
    const std::string body = gameData->getLocalString(kBodyTextBase + page);
    fullText.clear();
    // Typing counts in UTF-16 units, since cutting UTF-8 by bytes would split accented and Asian
    // letters.
    if (!ember::StringUtils::UTF8ToUTF16(body, fullText)) {
        ember::log("gate messages: text %d is not UTF-8; the page stays empty", kBodyTextBase + page);
        fullText.clear();
    }
    setLabelText(pageLabel, formatPageLabel(page, pageCount));
    typingFlag = true;
}

void DialogLayer::showHigherPage(ember::Ref*)
{
    playClickSound();
    page = wrapToNextPage(page, pageCount);
    showPage();
}

void DialogLayer::showLowerPage(ember::Ref*)
{
    playClickSound();
    page = wrapToPreviousPage(page, pageCount);
    showPage();
}

// The end is noticed one tick late: a body of three units takes three ticks to type and a fourth
// to change the state and clear the busy mark.
void DialogLayer::typeNextCharacter(float)
{
    if (state != kDialogTyping) return;
    if (shownText.size() >= fullText.size()) {
        state = kDialogShown;
        ember::ui::inspector::clearBusy(this);
        return;
    }
    // A character made of a surrogate pair takes two ticks, and the sound plays on both.
    shownText = fullText.substr(0, shownText.size() + 1);
    showShownText();
    gameData->playEffect("sound/type1.wav");
}

// After a skip the flag is down, so the next tap returns false and is free for other use.
bool DialogLayer::skipTyping()
{
    if (!typingFlag) return false;
    if (state == kDialogTyping) {
        state = kDialogShown;
        ember::ui::inspector::clearBusy(this);
        shownText = fullText;
        showShownText();
        typingFlag = false;
    }
    return true;
}

// The leading :: picks the free function; the plain name would find this method, which takes no
// argument.
void DialogLayer::slideInPageLabel()
{
    ::slideInPageLabel(pageLabel);
}

// The stored count only grows. With 5 stored and 7 reached, 7 is stored and the result is true;
// asked again, it is false, so new pages are announced once.
bool DialogLayer::updatePageCount()
{
    const int stageIndex = UserData::getStageIndex(gameData->currentMapIndex, gameData->currentStage);
    const std::int32_t unlocked = userData->hireStep;
    const std::int32_t pages = unlockedDialogPages(unlocked, stageIndex);
    // The panel opens on the newest page.
    pageCount = pages;
    page = pages;
    if (unlocked >= pages) return false;
    userData->hireStep = pages;
    return true;
}

// The state is left alone. If a page was still being typed, the next tick finds both texts empty,
// ends the typing and clears the busy mark.
void DialogLayer::clearPageText()
{
    setLabelText(textLabel, "");
    shownText.clear();
    fullText.clear();
}

void DialogLayer::showShownText()
{
    // Half of a surrogate pair does not convert: the label keeps its text
    // until the pair is whole.
    std::string utf8;
    if (ember::StringUtils::UTF16ToUTF8(shownText, utf8)) setLabelText(textLabel, utf8);
}
