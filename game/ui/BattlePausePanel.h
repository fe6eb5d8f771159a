// What the battle screen needs of the settings panel that doubles as its
// pause screen: open and close it, pause and resume the fight, and leave
// the battle from it. The screen makes it with create(), which gives the
// settings panel (OptionLayer.h); and what the panel asks of the battle
// screen in return (OptionPanelBattle).
#pragma once

#include <cstdint>

#include "ember/2d/Layer.h"

class BattlePausePanel : public ember::Layer
{
public:
    // The panel the battle screen adds at z-order 200.
    static BattlePausePanel* create();

    // Slides the panel in or out. Opening is refused while paused, and
    // (unless forced) once the battle has reached an ending.
    virtual void showOption(bool show, bool force) = 0;
    virtual bool isShown() const = 0;
    // The settings button: opens a closed panel, closes an open one.
    virtual void toggleOption() = 0;
    // The pause button: pauses the director under the pause overlay (the
    // screen dimmed, the word for the pause at its centre), or the reverse;
    // at any time, also after the battle's end.
    virtual void pauseGame() = 0;
    virtual bool isPaused() const = 0;
    // The application went to the background during a fight: paused, and
    // it stays paused on return.
    virtual void pauseForBackground() = 0;
    // Lifts a pause without a sound, for a way out, whose fade needs the
    // director running.
    virtual void liftPause() = 0;
    // A leave button, after its question: the battle in progress is stored
    // and the result screen follows, which goes on by the state given
    // (1 world map, 4 title); a pause is lifted first. Not once the battle
    // has ended.
    virtual void leaveBattle(std::int32_t nextGameState) = 0;
    // The battle has reached an ending, which has its own way out: the
    // panel slides out with any question on it, and from now on it opens
    // only when forced (the pause still works).
    virtual void closeForBattleEnd() = 0;
};

// The battle screen as the settings panel sees it, when the panel's parent
// (or GameData's battle screen) implements this.
class OptionPanelBattle
{
public:
    virtual ~OptionPanelBattle() = default;

    // The battle has reached an ending: the panel opens only when forced.
    virtual bool hasReachedEnding() const = 0;
    // Stores the battle in progress before the player leaves it.
    virtual void saveBattleProgress() = 0;
    // The pause went on or off (by any of its ways: the pause button, the
    // back key, the application's going to the background, a way out).
    virtual void onPauseChanged(bool paused) = 0;
};
