// The option panel's layout, its slide and the two switches. The pause
// overlay is in OptionLayerPause.cpp, the questions and the ways out in
// OptionLayerLeave.cpp.
#include "game/ui/ArtNodes.h"
#include "game/ui/OptionLayer.h"

#include <string>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionEase.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/platform/UserDefault.h"
#include "ember/ui/WebView.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/ui/ScreenLayer.h"
#include "game/ui/ScreenShade.h"

namespace {

constexpr std::int32_t kCloseText = 30114;
constexpr std::int32_t kToTitleText = 30115;
constexpr std::int32_t kToWorldMapText = 30116;
constexpr std::int32_t kQuitText = 30118;

// Above the screen, where the panel and the web view wait.
constexpr float kHiddenLift = 1000.0f;
// The two switches' rows on the panel (their captions are in the panel's
// contents picture).
constexpr float kSwitchX = 350.0f;
constexpr float kMusicRowY = 316.0f;
constexpr float kEffectsRowY = 267.0f;
constexpr float kSlideDip = -50.0f;
constexpr std::uint8_t kShadeOpacity = 180;

} // namespace

OptionLayer* OptionLayer::create()
{
    return createScreenLayer<OptionLayer>();
}

// The base class's factory is defined here, so a caller that knows only BattlePausePanel still
// gets an OptionLayer.
BattlePausePanel* BattlePausePanel::create()
{
    return OptionLayer::create();
}

bool OptionLayer::init()
{
    if (!Layer::init()) return false;
    _gameData = GameData::getInstance();
    _shown = false;
    _paused = false;
    _webShown = false;
    _webLoaded = false;
    ember::Director* director = ember::Director::getInstance();
    // The size and the sheets must be ready before the build calls below, which place nodes by the
    // one and take their pictures from the other.
    _visibleSize = director->getVisibleSize();
    _visibleOrigin = director->getVisibleOrigin();
    _art.loadSheet("ui/buttonList.plist");
    _art.loadSheet("ui/popUp.plist");
    _art.loadSheet(_gameData->captionSheet());

    buildPanel();
    buildWebView();
    buildPauseOverlay();
    buildTouchBlocker();
    return true;
}

void OptionLayer::buildPanel()
{
    _panel = _art.frameSprite("optionBG.png");
    // The layer's origin is the screen's centre, so on a screen 640 high the panel waits at 320 +
    // 1000 = 1320 above it.
    _panel->setPosition(0, _visibleSize.height / 2 + kHiddenLift);
    addChild(_panel, 5);
    const ember::Size panelSize = _panel->getContentSize();

    ember::Node* version = createVersionLabel(_art);
    version->setAnchorPoint({0.0f, 1.0f});
    version->setPosition(30, panelSize.height - 40);
    _panel->addChild(version, 2);

    // The switches' captions, in the language.
    ember::Sprite* captions = _art.frameSprite("optionContents.png");
    captions->setName("option.captions");
    captions->setPosition(panelSize.width / 2, panelSize.height / 2);
    _panel->addChild(captions, 4);

    buildWideButtons(_panel);
    buildSwitches(_panel);
}

// The callback is a member function pointer, called on this layer through a lambda that holds a
// plain `this`. That works because the button lives inside the layer's own node tree; do not hand
// it to a node that outlives the layer.
ember::MenuItemSprite* OptionLayer::wideButton(std::int32_t textId, void (OptionLayer::*callback)(ember::Ref*))
{
    auto* button = ember::MenuItemSprite::create(
        _art.frameSprite("btn_longBar_n.png"), _art.frameSprite("btn_longBar_s.png"),
        _art.frameSprite("btn_longBar_d.png"), [this, callback](ember::Ref* sender) { (this->*callback)(sender); });
    TextStyle style;
    style.fontSize = 24;
    style.shadow = true;
    ember::Node* label = _art.label(_gameData->getLocalString(textId), _gameData->fontPath, style);
    const ember::Size size = button->getContentSize();
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(size.width / 2, size.height / 2 - 4 + _gameData->labelOffsetY);
    button->addChild(label, 2);
    return button;
}

void OptionLayer::buildWideButtons(ember::Node* panel)
{
    const float ox = _visibleOrigin.x;
    const float oy = _visibleOrigin.y;
    // Close the lowest; the ways out above it.
    ember::MenuItemSprite* back = wideButton(kCloseText, &OptionLayer::closeCallback);
    back->setPosition(ox, oy + 50);
    back->setName("option.back");
    ember::MenuItemSprite* toTitle = wideButton(kToTitleText, &OptionLayer::titleCallback);
    toTitle->setPosition(ox, oy + 120);
    toTitle->setName("option.title");
    // The label is chosen now; the question when the button is pressed.
    const bool onWorldMap = _gameData->sceneId == kSceneWorldMap;
    ember::MenuItemSprite* third
        = wideButton(onWorldMap ? kQuitText : kToWorldMapText, &OptionLayer::worldMapCallback);
    third->setPosition(ox, oy + 180);
    third->setName(onWorldMap ? "option.exit" : "option.worldmap");
    auto* close = ember::MenuItemSprite::createWithCallback(
        _art.frameSprite("btn_close_n.png"), _art.frameSprite("btn_close_s.png"),
        [this](ember::Ref* sender) { closeCallback(sender); });
    close->setPosition(ox + 260, oy + 410);
    close->setName("option.close");

    ember::Menu* menu = ember::Menu::create(back, toTitle, third, close);
    // With the menu at the middle of the panel's bottom edge, a button's x of 0 is the panel's
    // centre line and its y counts up from the bottom.
    menu->setPosition(panel->getContentSize().width / 2, 0);
    panel->addChild(menu, 6);
}

ember::MenuItemToggle* OptionLayer::makeSwitch(bool on, void (OptionLayer::*callback)(ember::Ref*))
{
    auto* onItem = ember::MenuItemSprite::createWithCallback(_art.frameSprite("btn_toggle_n.png"),
                                                             _art.frameSprite("btn_toggle_n.png"), nullptr);
    auto* offItem = ember::MenuItemSprite::createWithCallback(_art.frameSprite("btn_toggle_s.png"),
                                                              _art.frameSprite("btn_toggle_s.png"), nullptr);
    // The order of the two items fixes their indices: `onItem` is 0 (kSwitchOn) and `offItem` is 1
    // (kSwitchOff).
    auto* toggle = ember::MenuItemToggle::createWithCallback(
        [this, callback](ember::Ref* sender) { (this->*callback)(sender); }, onItem, offItem);
    // The index only drives the picture. The callbacks flip the setting in `_gameData` without
    // reading the index, so both must start out the same to stay in step.
    toggle->setSelectedIndex(on ? kSwitchOn : kSwitchOff);
    return toggle;
}

void OptionLayer::buildSwitches(ember::Node* panel)
{
    _musicSwitch = makeSwitch(_gameData->bgmOn, &OptionLayer::bgmToggleCallback);
    _musicSwitch->setPosition(kSwitchX, kMusicRowY);
    _musicSwitch->setName("option.bgm");
    _effectsSwitch = makeSwitch(_gameData->seOn, &OptionLayer::seToggleCallback);
    _effectsSwitch->setPosition(kSwitchX, kEffectsRowY);
    _effectsSwitch->setName("option.se");

    ember::Menu* menu = ember::Menu::create(_musicSwitch, _effectsSwitch);
    menu->setPosition(0, 0);
    panel->addChild(menu, 6);
}

void OptionLayer::buildWebView()
{
    _webView = ember::experimental::ui::WebView::create();
    // Without a web view the pointer stays null, and `showWebView` copes with that.
    if (!_webView) return;
    _webView->setAnchorPoint({0.5f, 0.5f});
    _webView->setContentSize({_visibleSize.width * 0.8f, _visibleSize.height * 0.9f});
    _webView->setPosition(0, _visibleSize.height / 2 + kHiddenLift);
    addChild(_webView, 10);

    auto* close = ember::MenuItemSprite::createWithCallback(
        _art.frameSprite("btn_close_n.png"), _art.frameSprite("btn_close_s.png"),
        [this](ember::Ref* sender) { webCloseCallback(sender); });
    close->setName("option.webclose");
    ember::Menu* menu = ember::Menu::create(close);
    const ember::Size size = _webView->getContentSize();
    // The close button is a child of the web view, so it slides along with it. It stands 30 points
    // beyond the right edge and 30 below the top.
    menu->setPosition(size.width + 30, size.height - 30);
    _webView->addChild(menu, 6);
}

// Makes the dark shade behind the panel. Its callback is empty, since its task is to take the taps
// meant for the screen below. It lies at z-order 2, under the panel (5) and the web view (10), and
// waits transparent at y 2000, out of reach, until `showOption` moves it to the centre.
void OptionLayer::buildTouchBlocker()
{
    _touchBlocker = createScreenShade(_art.frameSprite("popupLayerBG.png"), _art.frameSprite("popupLayerBG.png"),
                                      [](ember::Ref*) {}, "option.shade");
    _touchBlocker->setOpacity(0);
    _touchBlocker->setPosition(0, 2000);
    ember::Menu* menu = ember::Menu::create(_touchBlocker);
    menu->setPosition(0, 0);
    addChild(menu, 2);
}

void OptionLayer::slide(ember::Node* node, bool show)
{
    if (show) {
        node->runAction(ember::Sequence::create(
            ember::EaseOut::create(ember::MoveTo::create(0.4f, ember::Vec2(0.0f, kSlideDip)), 0.8f),
            ember::MoveTo::create(0.1f, ember::Vec2(0.0f, 0.0f))));
        return;
    }
    // This moves the layer itself, not `node`: its origin goes to half the visible size, from
    // which the slide's targets are measured.
    setPosition(_visibleSize.width / 2, _visibleSize.height / 2);
    node->runAction(ember::Sequence::create(
        ember::EaseOut::create(ember::MoveTo::create(0.1f, ember::Vec2(0.0f, kSlideDip)), 0.8f),
        ember::MoveTo::create(0.4f, ember::Vec2(0.0f, _visibleSize.height / 2 + kHiddenLift))));
}

// The layer must be a direct child of the battle for this to work. With another parent, or none,
// the battle counts as not ended.
bool OptionLayer::battleHasEnded() const
{
    if (_gameData->sceneId != kSceneBattle) return false;
    const auto* battle = dynamic_cast<const OptionPanelBattle*>(getParent());
    return battle && battle->hasReachedEnding();
}

// The two refusals apply to opening only; a call to hide always goes through. A refused call
// returns before anything is changed, so `_shown` still tells the truth. `force` gets past an
// ended battle but not past a pause.
void OptionLayer::showOption(bool show, bool force)
{
    if (_paused && show) return;
    if (show && !force && battleHasEnded()) return;
    // A slide still running would otherwise go on moving the panel against the new one.
    _panel->stopAllActions();
    _shown = show;
    slide(_panel, show);
    _touchBlocker->stopAllActions();
    // Starts from clear each time, so the fade in looks the same even when it follows a quick
    // close.
    _touchBlocker->setOpacity(0);
    if (show) {
        _touchBlocker->setPosition(0, 0);
        _touchBlocker->runAction(ember::FadeTo::create(0.4f, kShadeOpacity));
    } else {
        // Runs on each hide, even when the panel was hidden already.
        _gameData->saveVolume();
        // The shade leaves at once, without a fade, so the screen takes taps again while the panel
        // is still sliding out.
        _touchBlocker->setPosition(0, 2000);
    }
}

// Unlike `showOption`, this neither checks for a pause nor moves the shade. `_webShown` is set
// even when there is no web view.
void OptionLayer::showWebView(bool show)
{
    _webShown = show;
    if (!_webView) return;
    if (!_webLoaded) {
        // Set before the address is read, so the setting is looked up once in the layer's life,
        // even if it turns out empty.
        _webLoaded = true;
        const std::string address = ember::UserDefault::getInstance()->getStringForKey(kSettingCommunityPageUrl, "");
        if (!address.empty()) _webView->loadURL(address);
    }
    _webView->stopAllActions();
    slide(_webView, show);
}

void OptionLayer::toggleOption()
{
    playClickSound();
    // Works from `_shown`, so after a refused opening the next press tries to open again.
    showOption(!_shown, false);
}

void OptionLayer::bgmToggleCallback(ember::Ref*)
{
    playClickSound();
    // Read before the setting is changed, because the choice between pausing and resuming depends
    // on the state before the press.
    const bool wasOn = _gameData->bgmOn;
    _gameData->setMusicOn(!wasOn);
    // Paused, not stopped: switching on again resumes the same track.
    if (wasOn) {
        gameServices().pauseMusic();
    } else {
        gameServices().resumeMusic();
    }
}

void OptionLayer::seToggleCallback(ember::Ref*)
{
    _gameData->setEffectsOn(!_gameData->seOn);
    // Heard only when effects were just switched on.
    playClickSound();
}

// Serves both the wide close button and the small one in the corner. `force` has no effect when
// hiding.
void OptionLayer::closeCallback(ember::Ref*)
{
    playClickSound();
    showOption(false, false);
}

// Puts away the web view alone; the panel and its shade stay as they are.
void OptionLayer::webCloseCallback(ember::Ref*)
{
    playClickSound();
    showWebView(false);
}
