// The settings panel of the world map and the battle, and the battle's pause
// overlay. The panel slides down from above the screen with the music and
// effects switches, three wide buttons (close, to the title, to the world
// map or quit) and a close button; leaving asks a question first. The pause
// overlay dims the screen while the director is paused.
//
// The host adds the layer at z-order 200 at the centre of the visible area,
// so the layer's (0, 0) is the screen's centre. On the battle screen it is
// the screen's BattlePausePanel: leaving a battle stores it and goes through
// the result screen, and an ended battle is left only by its own way out.
#pragma once

#include <cstdint>

#include "ember/math/Geometry.h"
#include "ember/math/Vec2.h"
#include "game/ui/BattlePausePanel.h"
#include "game/ui/BoardArt.h"
#include "game/ui/PopupSlot.h"

namespace ember {
class Label;
class MenuItemSprite;
class MenuItemToggle;
class Node;
class Ref;
class Sprite;
namespace experimental::ui {
class WebView;
}
}

class GameData;

// Switch pictures: index 0 on, index 1 off.
inline constexpr unsigned kSwitchOn = 0;
inline constexpr unsigned kSwitchOff = 1;

// The community page the web view shows (none by default).
inline constexpr const char* kSettingCommunityPageUrl = "communityPageUrl";

class OptionLayer : public BattlePausePanel
{
public:
    static OptionLayer* create();
    OptionLayer() = default;
    ~OptionLayer() override = default;
    bool init() override;

    // Slides the panel in or out. Opening is refused while paused, and
    // (unless forced) on a battle that has reached an ending.
    void showOption(bool show, bool force) override;
    bool isShown() const override { return _shown; }
    // The host's setting button.
    void toggleOption() override;
    // The battle's pause button: pauses the director under the overlay, or
    // lifts both (OptionLayerPause.cpp).
    void pauseGame() override;
    bool isPaused() const override { return _paused; }
    void pauseForBackground() override;
    void liftPause() override;
    // Stores the battle and goes through the result screen, which then
    // opens the title (state 4) or the world map (state 1).
    void leaveBattle(std::int32_t nextGameState) override;
    void closeForBattleEnd() override;
    // Slides the community page in or out; the first call loads it.
    void showWebView(bool show);

    // Panel buttons.
    void closeCallback(ember::Ref* sender);
    void titleCallback(ember::Ref* sender);
    void worldMapCallback(ember::Ref* sender);
    void bgmToggleCallback(ember::Ref* sender);
    void seToggleCallback(ember::Ref* sender);
    void webCloseCallback(ember::Ref* sender);
    // Question buttons.
    void pop_cancelCallback(ember::Ref* sender);
    void pop_titleCallback(ember::Ref* sender);
    void pop_worldMapCallback(ember::Ref* sender);
    void pop_exitCallback(ember::Ref* sender);

    // Read by tests and the host.
    ember::Sprite* panel() const { return _panel; }
    ember::MenuItemSprite* touchBlocker() const { return _touchBlocker; }
    ember::MenuItemToggle* musicSwitch() const { return _musicSwitch; }
    ember::MenuItemToggle* effectsSwitch() const { return _effectsSwitch; }
    ember::Node* pauseLabel() const { return _pauseLabel; }
    ember::Sprite* pauseBackdrop() const { return _pauseBackdrop; }
    PopupLayer* question() { return _question.get(); }

private:
    void buildPanel();
    void buildWideButtons(ember::Node* panel);
    void buildSwitches(ember::Node* panel);
    // A music or effects switch: index 0 on, 1 off.
    ember::MenuItemToggle* makeSwitch(bool on, void (OptionLayer::*callback)(ember::Ref*));
    void buildWebView();
    // The dimming picture and the word for the pause, hidden until paused.
    void buildPauseOverlay();
    // Pauses or resumes the director under the overlay, and tells the
    // battle.
    void setPaused(bool paused);
    void buildTouchBlocker();
    ember::MenuItemSprite* wideButton(std::int32_t textId, void (OptionLayer::*callback)(ember::Ref*));
    // The slide of the panel and the web view: in with a bounce, out above
    // the screen.
    void slide(ember::Node* node, bool show);
    void openQuestion(std::int32_t textId, void (OptionLayer::*confirm)(ember::Ref*));
    // On the battle screen, once its board has reached an ending.
    bool battleHasEnded() const;
    // To the title or the world map, through the result screen from a
    // battle.
    void leaveTo(std::int32_t nextGameState, bool toTitle);

    GameData* _gameData = nullptr;
    bool _shown = false;
    bool _paused = false;
    bool _webShown = false;
    bool _webLoaded = false;
    ember::Node* _pauseLabel = nullptr;
    ember::Sprite* _pauseBackdrop = nullptr;
    ember::Sprite* _panel = nullptr;
    ember::MenuItemSprite* _touchBlocker = nullptr;
    ember::MenuItemToggle* _musicSwitch = nullptr;
    ember::MenuItemToggle* _effectsSwitch = nullptr;
    ember::experimental::ui::WebView* _webView = nullptr;
    ember::Size _visibleSize;
    ember::Vec2 _visibleOrigin;
    PopupSlot _question;
    BoardArt _art{BoardArt::Mode::Full, "option panel"};
};
