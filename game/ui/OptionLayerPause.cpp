// The battle's pause panel: while the director is paused the screen dims
// and a card stands at its centre with the word for the pause, the music
// and sound switches and two buttons, resume and retreat. Retreat asks on
// the card itself (a pop-up would not slide in while everything stands
// still) and then leaves the battle as the settings panel's world-map
// button does. Nothing on the card moves, since no action runs during the
// pause.
#include <string>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/OptionLayer.h"
#include "game/ui/PopupLayer.h"
#include "game/ui/ScreenShade.h"

namespace {

constexpr std::int32_t kPauseTitleText = 30117;
constexpr std::int32_t kResumeText = 30660;
constexpr std::int32_t kRetreatText = 30661;
constexpr std::int32_t kRetreatQuestionText = 30662;

// The card, from its lower left corner: the title on top, the two switch
// rows, then the two wide buttons.
constexpr float kCardTitleY = 336.0f;
constexpr float kCardMusicRowY = 270.0f;
constexpr float kCardEffectsRowY = 218.0f;
constexpr float kCardCaptionRight = 236.0f;
constexpr float kCardSwitchX = 300.0f;
constexpr float kCardUpperButtonY = 140.0f;
constexpr float kCardLowerButtonY = 66.0f;
constexpr float kCardQuestionY = 240.0f;
constexpr float kCardTextMargin = 40.0f;

} // namespace

void OptionLayer::buildPauseOverlay()
{
    // The dimmer over the whole screen takes every tap beside the card:
    // while paused only the card answers (and the back key).
    _pauseBackdrop = _art.frameSprite("stopBG.png");
    _pauseBackdrop->setOpacity(0);
    ember::MenuItemSprite* shade =
        createScreenShade(_pauseBackdrop, _art.frameSprite("stopBG.png"), [](ember::Ref*) {}, "pause.shade");
    _pauseShade = ember::Menu::create(shade);
    _pauseShade->setPosition(0, 0);
    _pauseShade->setVisible(false);
    addChild(_pauseShade, 100);
    buildPauseCard();
}

void OptionLayer::buildPauseCard()
{
    ember::Sprite* card = _art.frameSprite("pauseBG.png");
    card->setPosition(0, 0);
    card->setVisible(false);
    addChild(card, 101);
    _pauseCard = card;

    TextStyle style;
    style.fontSize = 30;
    style.shadow = true;
    style.outline = 2;
    _pauseLabel = _art.label(_gameData->getLocalString(kPauseTitleText), _gameData->fontPath, style);
    _pauseLabel->setPosition(card->getContentSize().width / 2, kCardTitleY + _gameData->labelOffsetY);
    _pauseLabel->setOpacity(0);
    card->addChild(_pauseLabel, 2);

    buildPauseButtons(card);
    buildRetreatQuestion(card);
}

void OptionLayer::buildPauseButtons(ember::Node* card)
{
    _pauseButtons = ember::Node::create();
    card->addChild(_pauseButtons, 3);
    const float centre = card->getContentSize().width / 2;

    const std::pair<const char*, float> rows[] = {{"music", kCardMusicRowY}, {"sound", kCardEffectsRowY}};
    for (const auto& [name, y] : rows) {
        ember::Sprite* caption = _art.frameSprite(std::string("local_") + name + ".png");
        caption->setAnchorPoint({1.0f, 0.5f});
        caption->setPosition(kCardCaptionRight, y);
        _pauseButtons->addChild(caption, 1);
    }
    _pauseMusicSwitch = makeSwitch(_gameData->bgmOn, &OptionLayer::bgmToggleCallback);
    _pauseMusicSwitch->setPosition(kCardSwitchX, kCardMusicRowY);
    _pauseMusicSwitch->setName("pause.music");
    _pauseEffectsSwitch = makeSwitch(_gameData->seOn, &OptionLayer::seToggleCallback);
    _pauseEffectsSwitch->setPosition(kCardSwitchX, kCardEffectsRowY);
    _pauseEffectsSwitch->setName("pause.sound");

    ember::MenuItemSprite* resume = wideButton(kResumeText, &OptionLayer::resumeCallback);
    resume->setPosition(centre, kCardUpperButtonY);
    resume->setName("pause.resume");
    ember::MenuItemSprite* retreat = wideButton(kRetreatText, &OptionLayer::retreatCallback);
    retreat->setPosition(centre, kCardLowerButtonY);
    retreat->setName("pause.retreat");

    ember::Menu* menu = ember::Menu::create(_pauseMusicSwitch, _pauseEffectsSwitch, resume, retreat);
    menu->setPosition(0, 0);
    _pauseButtons->addChild(menu, 2);
}

void OptionLayer::buildRetreatQuestion(ember::Node* card)
{
    _retreatQuestion = ember::Node::create();
    _retreatQuestion->setVisible(false);
    card->addChild(_retreatQuestion, 3);
    const float centre = card->getContentSize().width / 2;

    TextStyle style;
    style.fontSize = 20;
    style.shadow = true;
    style.box = ember::Size(card->getContentSize().width - kCardTextMargin, 0.0f);
    style.horizontalAlignment = 1;
    ember::Node* question = _art.label(_gameData->getLocalString(kRetreatQuestionText), _gameData->fontPath, style);
    question->setPosition(centre, kCardQuestionY + _gameData->labelOffsetY);
    _retreatQuestion->addChild(question, 1);

    ember::MenuItemSprite* yes = wideButton(kTextButtonYes, &OptionLayer::retreatConfirmCallback);
    yes->setPosition(centre, kCardUpperButtonY);
    yes->setName("pause.retreat.yes");
    ember::MenuItemSprite* no = wideButton(kTextButtonNo, &OptionLayer::retreatCancelCallback);
    no->setPosition(centre, kCardLowerButtonY);
    no->setName("pause.retreat.no");
    ember::Menu* menu = ember::Menu::create(yes, no);
    menu->setPosition(0, 0);
    _retreatQuestion->addChild(menu, 2);
}

void OptionLayer::setPaused(bool paused)
{
    _paused = paused;
    ember::Director* director = ember::Director::getInstance();
    if (_paused) {
        director->pause();
    } else {
        director->resume();
    }
    const std::uint8_t opacity = _paused ? 255 : 0;
    _pauseLabel->setOpacity(opacity);
    _pauseBackdrop->setOpacity(opacity);
    // Every pause opens on the buttons.
    showRetreatQuestion(false);
    _pauseCard->setVisible(_paused);
    _pauseShade->setVisible(_paused);
    auto* battle = dynamic_cast<OptionPanelBattle*>(getParent());
    if (battle) battle->onPauseChanged(_paused);
}

void OptionLayer::showRetreatQuestion(bool asking)
{
    _pauseButtons->setVisible(!asking);
    _retreatQuestion->setVisible(asking);
}

bool OptionLayer::isAskingRetreat() const
{
    return _paused && _retreatQuestion->isVisible();
}

void OptionLayer::resumeCallback(ember::Ref*)
{
    if (_paused) pauseGame();
}

void OptionLayer::retreatCallback(ember::Ref*)
{
    playClickSound();
    showRetreatQuestion(true);
}

void OptionLayer::retreatCancelCallback(ember::Ref*)
{
    playClickSound();
    showRetreatQuestion(false);
}

void OptionLayer::retreatConfirmCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    playClickSound();
    // The way out fades, which needs the director running.
    setPaused(false);
    leaveBattle(kGameStateWorldMap);
}
