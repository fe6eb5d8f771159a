// The stand-in pause panel: the settings panel's behaviour toward the
// battle (open, close, pause, leave) without its pictures, switches or
// questions.
#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/Log.h"
#include "game/battle/BattleBoard.h"
#include "game/battle/BattleConstants.h"
#include "game/battle/BattlePausePanel.h"
#include "game/battle/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"

namespace {

// Shown and paused are separate states: pausing does not open the panel, and closing it does not
// resume the director.
class PausePanelStandIn final : public BattlePausePanel
{
public:
    void showOption(bool show, bool force) override
    {
        // Only opening can be refused, so a close always goes through. Force overrides an ended
        // battle but not a pause.
        if (show && (_paused || (!force && battleEnded()))) return;
        _shown = show;
    }
    bool isShown() const override { return _shown; }
    void toggleOption() override
    {
        playClick();
        showOption(!_shown, false);
    }
    void pauseGame() override
    {
        playClick();
        _paused = !_paused;
        ember::Director* director = ember::Director::getInstance();
        if (_paused) {
            director->pause();
        } else {
            director->resume();
        }
    }
    bool isPaused() const override { return _paused; }
    void pauseForBackground() override
    {
        // pauseGame toggles, so clearing the flag first makes it always end paused, even when the
        // game was paused already.
        _paused = false;
        pauseGame();
    }
    void leaveBattle(std::int32_t nextGameState) override
    {
        playClick();
        showOption(false, false);
        // Every listener goes, not just the panel's, so the battle left on screen no longer
        // answers input sent through this dispatcher.
        ember::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
        GameData* game = GameData::getInstance();
        game->gameState = nextGameState;
        // The cast gives null when there is no battle scene, and then nothing is saved.
        if (auto* battle = dynamic_cast<BattleScene*>(game->getBattleScene())) battle->saveBattleProgress();
        // The result screen is not written yet: the battle stays on screen.
        ember::log("battle left for game state %d; the result screen is not available", nextGameState);
    }

private:
    static void playClick()
    {
        if (GameData::getInstance()->seOn) gameServices().playEffect("sound/se_click1.wav");
    }
    // The battle screen above this panel has reached an ending.
    bool battleEnded() const
    {
        // Without a parent of that type, or before its board exists, the battle counts as not
        // ended, so the panel may open.
        const auto* battle = dynamic_cast<const BattleScene*>(getParent());
        return battle && battle->board && battle->board->state > kBoardShifted;
    }

    bool _shown = false;
    bool _paused = false;
};

} // namespace

BattlePausePanel* BattlePausePanel::create()
{
    auto* panel = new (std::nothrow) PausePanelStandIn();
    // The short circuit covers a failed allocation; deleting null below does nothing.
    if (panel && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}
