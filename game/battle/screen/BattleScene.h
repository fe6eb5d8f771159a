// The screen of one battle: it owns the board and draws the head-up display
// around it (ether bar, map-name banner with wave and clock, settings, pause
// and speed buttons, potion boxes, the situation bar, the banner backdrop
// and the unit panel). The board calls it back through BattleHost.
//
// The screen's members are split by purpose: creation and layout here
// (BattleScene.cpp), the start banner, the endings and the storing of
// progress, and the head-up display, unit panel, speed, potions, ether
// balls and input in files of their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/BattleHost.h"
#include "game/model/ArenaMatchReport.h"
#include "game/ui/BattlePausePanel.h"
#include "game/ui/BoardArt.h"
#include "game/ui/ScreenInput.h"

namespace ember {
class Menu;
class MenuItem;
class MenuItemToggle;
class Scene;
class Sprite;
class SpriteBatchNode;
}

class BattleBoard;
class GameData;
class UserData;

class BattleScene : public ember::Layer, public BattleHost, public ArenaBattleListener, public OptionPanelBattle
{
public:
    // A new scene holding a new battle screen.
    static ember::Scene* createScene(BoardArt::Mode artMode = BoardArt::Mode::Full);
    // An autoreleased screen built by init; null when it cannot be built.
    static BattleScene* create(BoardArt::Mode artMode = BoardArt::Mode::Full);
    ~BattleScene() override;
    bool init() override;

    // Head-up display (BattleHud.cpp) ------------------------------------

    void update(float dt) override;
    void updateTimeLabel() override;
    void updateEtherGauge();

    // Unit panel (UnitInfoPanel.cpp) ---------------------------------------

    void createUnitInfoPanel();
    // The panel toggle: compact or detailed bars, kept in the settings.
    void toggleUnitInfo(ember::Ref* sender);
    void updateUnitInfo(Unit* unit) override;
    void updateSkillCooldownBars(Unit* unit) override;

    // Speed and potions (SpeedAndPotions.cpp) --------------------------------

    // The speed button, after it moved to its next index; at any time,
    // also after the end.
    void changeBattleSpeed(ember::Ref* sender);
    // A potion box; the sender is the box.
    void usePotion(ember::Ref* sender);
    void refreshPotionBoxes() override;

    // Ether balls and the new-macro notice (EtherBalls.cpp) ------------------

    void drawEtherBall(const ember::Vec2& boardPoint) override;
    // The burst at the end of a ball's flight, at a screen point.
    void drawEtherBomb(const ember::Vec2& screenPoint);
    void showNewMacroBanner(std::int32_t code) override;

    // Input (BattleInput.cpp) ------------------------------------------------

    void onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onTouchesCancelled(const std::vector<ember::Touch*>& touches, ember::Event* event) override;
    void onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event* event) override;
    // After the end: to the result screen (the loading screen after an
    // arena battle), lifting a pause first.
    void leaveBattle();
    // Keeps the pause button's picture in step with the pause, whichever
    // way it went on or off.
    void onPauseChanged(bool paused) override;

    // Start banner (BattleStartBanner.cpp) -----------------------------------

    void showBattleStartBar() override;
    // Removes a node of the screen or of its banner (the end step of each
    // banner line).
    void removeNodeCallback(ember::Node* node);

    // Endings and progress (BattleEndings.cpp) -------------------------------

    void battleEndClear() override;
    void battleEndLose() override;
    void battleArenaWin() override;
    void battleArenaLose() override;
    // Slides the potion boxes and the situation bar away, and closes the
    // settings panel for good (the pause and the speed button stay).
    void hideBattleHud();
    // The blinking "next" notice; from now on a tap leaves.
    void showNextNotice();
    // The ranking server counted the match: the points before, gained and
    // after, then the "next" notice.
    void showBattleArenaPoint() override;
    // No count will come: the way out opens without the points.
    void onBattleEndUnanswered() override;
    // Hands the board's ether, gold and units to the save slot, which
    // writes the battle in progress at once.
    void saveBattleProgress() override;
    // The board has gone past its wave change into an ending.
    bool hasReachedEnding() const override;

    // The wave label: "wave / total".
    void setWaveLabel(std::int32_t wave, std::int32_t totalWaves) override;

    // Data ---------------------------------------------------------------------

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    BattleBoard* board = nullptr;
    std::int32_t shownEther = 0;
    std::int32_t maxEther = 0;
    // Points of the blue (player) part of the situation bar, 0 to 352.
    std::int32_t situationWidth = 0;
    // A tap or the back key may leave the ended battle.
    bool canLeave = false;
    bool showUnitInfo = false;
    ember::Sprite* etherGauge = nullptr;
    // The wave banner's backdrop, over the board and the head-up display.
    ember::Sprite* noticeBg = nullptr;
    ember::Sprite* situationBlue = nullptr;
    ember::Sprite* situationRed = nullptr;
    ember::Sprite* situationCursor = nullptr;
    ember::Node* etherLabel = nullptr;
    ember::Node* packCountLabel = nullptr;
    ember::Node* mapNameLabel = nullptr;
    ember::Node* waveLabel = nullptr;
    ember::Node* timeLabel = nullptr;
    // The potion boxes' menu (empty in the endless region and the arena).
    ember::Menu* potionMenu = nullptr;
    ember::MenuItemToggle* pauseToggle = nullptr;
    ember::MenuItemToggle* unitInfoToggle = nullptr;
    ember::MenuItemToggle* speedToggle = nullptr;
    BattlePausePanel* optionLayer = nullptr;
    ember::Layer* compactInfoLayer = nullptr;
    ember::Layer* detailInfoLayer = nullptr;
    // The detailed entries' parts, one node per kind in drawing order: the
    // bars, and for each other kind a row per entry that moves as its bar.
    enum DetailPart { kBarPart, kHpBarPart, kNamePart, kHpTextPart, kSkillSwitchPart, kDetailPartCount };
    std::array<ember::Node*, kDetailPartCount> detailParts{};
    ember::Layer* faceLayer = nullptr;
    // Null where the image is missing.
    ember::SpriteBatchNode* etherBallBatch = nullptr;
    ember::SpriteBatchNode* etherBombBatch = nullptr;
    // Where the screen's nodes come from.
    BoardArt art;

protected:
    explicit BattleScene(BoardArt::Mode artMode) : art(artMode) {}

private:
    // Layout parts of init.
    void resumeSavedBattle();
    void addEtherBatches();
    // The wave banner's backdrop, hidden until a banner runs.
    void buildNoticeBackdrop();
    void buildTopBar();
    void buildEtherBar();
    void buildMapBanner();
    // The arena match's names ("A vs B"), dropping in along the top.
    void buildVersusLabel();
    void buildButtons();
    void buildSituationBar();
    // The speed button at the index of the stored speed.
    void buildSpeedToggle();
    // The potion boxes (where the stage has them) and their menu.
    void buildPotionMenu();
    bool addBoard();
    void rollLuckyStage();
    // A label in the language font.
    ember::Node* makeLabel(const std::string& text, const TextStyle& style);
    // A button of two frames of the loaded sheets.
    ember::MenuItem* makeButton(const std::string& normalFrame, const std::string& selectedFrame,
                                const std::function<void(ember::Ref*)>& callback = nullptr);
    // One sound effect, when effects are on.
    void playEffect(const std::string& path) const;
    // Whether the stage has potion boxes (not the endless region or the arena).
    bool hasPotionBoxes() const;
    // A picture at the screen's centre that fades in after 0.5 s, then runs
    // `then` (the ending's next step).
    void showEndNotice(const std::string& frame, std::function<void()> then);
    // What both stage endings share: the buzz, the display away, the world
    // map next, the packs left collected, the end recorded, the notice; when
    // it shows, the "next" notice shows and `afterNextNotice` runs.
    void endStage(bool cleared, const std::string& noticeFrame, std::function<void()> afterNextNotice);
    // The stage's end written to the save folder, with a clear's tallies.
    void recordStageEnd(bool cleared);
    // The arena endings: the report to the ranking server (ranking match),
    // the sound and the notice.
    void endArenaBattle(bool won);
    // One entry of the unit panel: bars, face, labels, skill switch and
    // cooldown bars of the n-th unit.
    void addUnitInfoEntry(Unit* unit, int index);
    // Where the unit panel toggle stands for the form shown.
    float unitInfoToggleX() const;

    ScreenInput _input;
    ember::Node* _etherBar = nullptr;
};

// What the application does for the battle when it goes to the background:
// a fight (battle screen shown, board fighting) is paused, and stays paused
// on return. True when it paused one.
bool pauseBattleForBackground();
