#include "game/shell/PrologueScene.h"

#include <algorithm>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/Sprite.h"
#include "ember/base/StringUtils.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/shell/ShellLayer.h"
#include "game/shell/ShellTimings.h"
#include "game/ui/BattleText.h"

namespace {

constexpr std::int32_t kPrologueText = 34001;
constexpr float kTypingInterval = 0.1f;
constexpr float kLeaveDelay = 1.0f;
const ember::Size kTextBox(1000.0f, 600.0f);
constexpr float kTextTopInset = 54.0f;
constexpr float kPromptY = 100.0f;
// The least room left beside the text on a window too narrow for its box.
constexpr float kNarrowMargin = 12.0f;

std::string toUtf8(const std::u16string& text)
{
    std::string utf8;
    ember::StringUtils::UTF16ToUTF8(text, utf8);
    return utf8;
}

} // namespace

ember::Scene* PrologueScene::createScene()
{
    return createSceneWithLayer<PrologueScene>();
}

PrologueScene* PrologueScene::create()
{
    return createScreenLayer<PrologueScene>();
}

bool PrologueScene::init()
{
    if (!Layer::init()) return false;
    setName("prologue.screen");
    setUpStory(ember::CallFunc::create([this] { startText(); }));
    leaveAllowed = false;

    // The box hangs from its top left corner, centred on the screen. On a
    // window narrower than the box its left-aligned lines would begin past
    // the left edge: there the whole text is drawn smaller, so that it keeps
    // its lines and stays inside the window.
    TextStyle style;
    style.fontSize = 20.0f;
    style.box = kTextBox;
    style.shadow = true;
    textLabel = art.label("", gameData->fontPath, style);
    textLabel->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    const float scale = std::min(1.0f, (visibleSize.width - 2.0f * kNarrowMargin) / kTextBox.width);
    textLabel->setScale(scale);
    textLabel->setPosition(visibleSize.width / 2.0f - kTextBox.width * scale / 2.0f,
                           visibleSize.height - kTextTopInset + gameData->labelOffsetY);
    addChild(textLabel, 4);

    prompt = art.frameSprite("enterWorld.png");
    prompt->setOpacity(0);
    prompt->setPosition(visibleSize.width / 2.0f, kPromptY);
    addChild(prompt, 4);

    schedule(schedule_selector(&PrologueScene::updateText), kTypingInterval);
    _worldMapArt.load(ScreenId::WorldMap);
    return true;
}

void PrologueScene::startText()
{
    textState = kTyping;
    // Typed out letter by letter: the screen is not settled until it ends.
    ember::ui::inspector::markBusy(this);
    shownText.clear();
    fullText.clear();
    ember::StringUtils::UTF8ToUTF16(gameData->getLocalString(kPrologueText), fullText);
    setTappable(true);
}

void PrologueScene::updateText(float)
{
    if (textState != kTyping) return;
    if (shownText.size() >= fullText.size()) {
        textState = kTextShown;
        ember::ui::inspector::clearBusy(this);
        leaveAllowed = true;
        blink(prompt);
        return;
    }
    shownText = fullText.substr(0, shownText.size() + 1);
    // Half a surrogate pair does not convert: the label keeps the text it
    // has until the next unit completes the character.
    std::string utf8;
    if (ember::StringUtils::UTF16ToUTF8(shownText, utf8)) setLabelText(textLabel, utf8);
}

void PrologueScene::onTouchesBegan(const std::vector<ember::Touch*>&, ember::Event*)
{
    if (!leaveAllowed) {
        if (textState != kTyping) return;
        textState = kTextShown;
        ember::ui::inspector::clearBusy(this);
        blink(prompt);
        setLabelText(textLabel, toUtf8(fullText));
        // Until then a tap does nothing.
        setTappable(false);
        scheduleOnce(schedule_selector(&PrologueScene::enableLeave), kLeaveDelay);
        return;
    }
    leaveAllowed = false;
    setTappable(false);
    _worldMapArt.whenReady([this] { leave(); });
}

void PrologueScene::leave()
{
    if (!input.leaveTo(ScreenId::WorldMap, kStoryFadeSeconds)) {
        // The world map could not be built (logged): a tap tries again.
        leaveAllowed = true;
        setTappable(true);
        return;
    }
    playLoopingMusic("sound/bgm_world.mp3");
}

void PrologueScene::enableLeave(float)
{
    leaveAllowed = true;
    setTappable(true);
}
