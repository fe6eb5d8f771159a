// The battle's pause: a dimming picture over the whole screen and the word
// for the pause at its centre, both shown while the director is paused.
// Nothing of it takes a tap: the screen's own pause button (or the back
// key) lifts it again, and its settings button stays shut meanwhile.
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/ui/BattleText.h"
#include "game/ui/OptionLayer.h"

namespace {

constexpr std::int32_t kPauseText = 30117;
constexpr int kPauseZ = 100;

} // namespace

void OptionLayer::buildPauseOverlay()
{
    // Drawn at its own size: the picture is large enough to cover every
    // window's design area from the layer's centre.
    _pauseBackdrop = _art.frameSprite("stopBG.png");
    _pauseBackdrop->setPosition(0, 0);
    _pauseBackdrop->setOpacity(0);
    addChild(_pauseBackdrop, kPauseZ);

    TextStyle style;
    style.fontSize = 24;
    style.shadow = true;
    style.outline = 2;
    _pauseLabel = _art.label(_gameData->getLocalString(kPauseText), _gameData->fontPath, style);
    _pauseLabel->setPosition(0, _gameData->labelOffsetY);
    _pauseLabel->setOpacity(0);
    addChild(_pauseLabel, kPauseZ);
}

void OptionLayer::pauseGame()
{
    playClickSound();
    setPaused(!_paused);
}

void OptionLayer::pauseForBackground()
{
    // Always ends paused, also when the fight already was.
    _paused = false;
    pauseGame();
}

void OptionLayer::liftPause()
{
    if (_paused) setPaused(false);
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
    auto* battle = dynamic_cast<OptionPanelBattle*>(getParent());
    if (battle) battle->onPauseChanged(_paused);
}
