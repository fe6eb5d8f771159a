// The text-input variants of the pop-up: name, comment and nickname. The
// pop-up keeps what the player typed in editText; the host's confirming
// callback reads it.
#include <utility>

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/EditBox.h"
#include "ember/ui/Scale9Sprite.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/model/GameServices.h"
#include "game/model/SpriteLoading.h"
#include "game/ui/PopupLayer.h"
#include "game/ui/PopupStyle.h"

using ember::Size;
using ember::Vec2;

namespace {

constexpr std::int32_t kTextNameTitle = 21337;
constexpr std::int32_t kTextCommentTitle = 21346;
constexpr std::int32_t kTextNicknameTitle = 21347;
// The stock names are texts kTextFirstStockName + 1 to + kStockNameCount.
constexpr std::int32_t kTextFirstStockName = 40000;
constexpr int kStockNameCount = 200;

// The text box starts at x = 24, so the name's ends at 316 and the wider one at 354. The narrow
// width goes with the variant that has the random-name button.
constexpr float kNameBoxWidth = 292.0f;
constexpr float kWideBoxWidth = 330.0f;
constexpr float kTextBoxHeight = 40.0f;

} // namespace

bool PopupLayer::initNamePop(std::string initialText, const Callback& first, const Callback& second)
{
    return initInput(kTextNameTitle, kNameBoxWidth, std::move(initialText), first, second, 0.0f, true);
}

bool PopupLayer::initCommentPop(std::string initialText, const Callback& first, const Callback& second)
{
    return initInput(kTextCommentTitle, kWideBoxWidth, std::move(initialText), first, second, 0.0f, false);
}

// The delay only postpones the slide; the dim starts fading in at once. With a delay of 1 s the
// pop-up is ready after 1.5 s.
bool PopupLayer::initNicknamePop(std::string initialText, const Callback& first, const Callback& second, float delay)
{
    return initInput(kTextNicknameTitle, kWideBoxWidth, std::move(initialText), first, second, delay, false);
}

// Shared body of the three input variants. openFrame must come before the message, the text box
// and the buttons, which are all children of the box it creates.
bool PopupLayer::initInput(std::int32_t titleText, float boxWidth, std::string initialText, const Callback& first,
                           const Callback& second, float delay, bool randomButton)
{
    if (!beginVariant()) return false;
    GameData* gameData = GameData::getInstance();
    openFrame("noticePopBG.png", kDimLight, delay);
    addMessage(gameData->getLocalString(titleText), 18.0f, Size(342, 150), ember::TextHAlignment::CENTER,
               ember::TextVAlignment::CENTER, Vec2(192, 182));

    // Without its picture the box still takes text, drawn without a frame.
    editBox = ember::ui::EditBox::create(Size(boxWidth, kTextBoxHeight),
                                         ember::ui::Scale9Sprite::create("nameEditBar.png"));
    // With the anchor at the corner, the position below is the box's lower left: the name's box
    // covers x 24 to 316 and y 95 to 135.
    editBox->setAnchorPoint(Vec2::ZERO);
    editBox->setPosition(Vec2(24, 95));
    // Set before the delegate is, so this text cannot reach editText through editBoxTextChanged. A
    // host that confirms before any change reads an empty editText and has to allow for that.
    editBox->setText(initialText.c_str());
    editBox->setReturnType(ember::ui::EditBox::KeyboardReturnType::SEND);
    editBox->setInputMode(ember::ui::EditBox::InputMode::SINGLE_LINE);
    editBox->setFontColor(ember::Color3B::WHITE);
    editBox->setPlaceholderFontColor(ember::Color3B::GREEN);
    editBox->setDelegate(this);
    editBox->setName("popup.text");
    popBG->addChild(editBox, 2);

    const std::string no = gameData->getLocalString(kTextButtonNo);
    const std::string yes = gameData->getLocalString(kTextButtonYes);
    // The first callback belongs to the left, declining button and the second to the right,
    // confirming one; swapping them would turn a refusal into a confirmation.
    ember::Menu* menu = addButtons("smallBtn_n.png", "smallBtn_s.png",
                                   {{no, &first, kLeftButton, "popup.no"}, {yes, &second, kRightButton, "popup.yes"}},
                                   kButtonMenu);
    if (randomButton) {
        ember::MenuItemSprite* random = ember::MenuItemSprite::createWithCallback(
            spriteFromFrame("btn_random_n.png"), spriteFromFrame("btn_random_s.png"),
            [this](ember::Ref* sender) { randomNameCallback(sender); });
        random->setName("popup.random");
        random->setPosition(148, 70);
        // Joins the menu made by addButtons, so closing disables it with the others. Its z-order
        // of 2 follows the 0 and 1 of the two buttons.
        menu->addChild(random, 2);
    }
    return true;
}

void PopupLayer::randomNameCallback(ember::Ref*)
{
    playClickSound();
    const int pick = GameRandom::shared().intInRange(1, kStockNameCount);
    // The pick starts at 1, so 1 gives text 40001 and 200 gives text 40200. It replaces whatever
    // the player had typed, and editText is set directly rather than left to a change notification
    // from the box.
    editText = GameData::getInstance()->getLocalString(kTextFirstStockName + pick);
    if (editBox) editBox->setText(editText.c_str());
}

void PopupLayer::editBoxEditingDidBegin(ember::ui::EditBox*) {}

void PopupLayer::editBoxTextChanged(ember::ui::EditBox*, const std::string& text)
{
    editText = text;
}

// editText is what the host reads, so writing it back makes the box show exactly the text that a
// confirmation would use.
void PopupLayer::editBoxEditingDidEndWithAction(ember::ui::EditBox* box, EditBoxEndAction)
{
    if (box) box->setText(editText.c_str());
}

// The return key does not confirm: it only brings the box in line with editText, and the host's
// callback still waits for the button.
void PopupLayer::editBoxReturn(ember::ui::EditBox* box)
{
    if (box) box->setText(editText.c_str());
}
