// The unit panel at the left edge: for each unit of the party its face,
// level and name, hit points, a skill on/off switch and the cooldown of
// each skill slot, in a detailed or a compact form.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/platform/UserDefault.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/SkillTable.h"
#include "game/model/Unit.h"
#include "game/ui/BattleText.h"

namespace {

constexpr const char* kSettingShowUnitInfo = "showInfoToggle";
// Far enough left to clear a whole form: the skill switch, at 24 + 210 = 234 in the detailed one,
// ends up at -266.
constexpr float kHiddenLayerX = -500.0f;
constexpr float kEntryHeight = 44.0f;
constexpr float kFirstEntryBelowTop = 120.0f;
constexpr float kDetailBarX = 24.0f;
constexpr float kCompactBarRight = 76.0f;
// The toggle hangs from this far below the top edge, beside the detailed
// bars or the compact ones.
constexpr float kToggleBelowTop = 66.0f;
constexpr float kDetailToggleX = 240.0f;
constexpr float kCompactToggleX = 40.0f;
constexpr float kToggleHiddenX = -240.0f;
// The bars let the ground show through a little.
constexpr std::uint8_t kBarOpacity = 150;
constexpr float kCooldownBarWidth = 40.0f;
constexpr float kPanelHpBarWidth = 100.0f;
// The panel lists the player's classes only.
constexpr std::int32_t kFirstNonPlayerPanelClass = 50;

const ember::Color3B kNameColour(133, 225, 255);
const ember::Color3B kHpColour(133, 255, 150);
const ember::Color3B kDeadFaceColour(40, 40, 40);
const ember::Color3B kDeadTextColour = ember::Color3B::RED;

// Units made during the battle (copies, machines, summons) have no entry.
bool madeInBattle(const Unit* unit)
{
    return unit->battle.timed || unit->battle.summoned;
}

// The null test comes first because the later ones read the unit. Class 49 is the last that can
// have an entry.
bool hasPanelEntry(const Unit* unit)
{
    return unit && unit->isValid() && unit->classId < kFirstNonPlayerPanelClass && !madeInBattle(unit);
}

// A counted hold on a unit for a button that may outlive its place on the
// board.
std::shared_ptr<Unit> holdUnit(Unit* unit)
{
    // This retain is paired with the release in the deleter. Copies of the pointer share the one
    // hold, so the unit is released once, when the last copy goes.
    unit->retain();
    return std::shared_ptr<Unit>(unit, [](Unit* held) { held->release(); });
}

std::string hpText(std::int32_t shown, std::int32_t full)
{
    char text[48];
    std::snprintf(text, sizeof text, "hp %d /%d", shown, full);
    return text;
}

void slideTo(ember::Node* node, float x, float y)
{
    node->runAction(ember::MoveTo::create(0.2f, ember::Vec2(x, y)));
}

// Cut to a whole number, so that rows do not start between points: a visible height of 640.5 gives
// 520, not 520.5.
float firstEntryY(float visibleHeight)
{
    return std::trunc(visibleHeight - kFirstEntryBelowTop);
}

} // namespace

// Builds the three layers and the form toggle, then one entry for each unit of the player's side
// that the board holds at this moment. Both forms are always built; the stored setting only
// decides which one starts on screen.
void BattleScene::createUnitInfoPanel()
{
    // The sheets come before the first button or sprite that asks for a frame by name.
    art.loadSheet("ui/smallInfoFace.plist");
    art.loadSheet("ui/battleUI.plist");
    art.loadSheet("ui/buttonList.plist");
    // With nothing stored yet, the detailed form is chosen.
    showUnitInfo = ember::UserDefault::getInstance()->getBoolForKey(kSettingShowUnitInfo, true);

    compactInfoLayer = ember::Layer::create();
    detailInfoLayer = ember::Layer::create();
    faceLayer = ember::Layer::create();
    // The layers get depths 2, 3 and 4, so the faces lie over the bars of either form. The face
    // layer is never moved by the toggle, which is why the faces, the cooldown bars and the toggle
    // itself belong to it.
    int z = 2;
    for (ember::Layer* layer : {compactInfoLayer, detailInfoLayer, faceLayer}) {
        layer->setPosition(ember::Vec2::ZERO);
        layer->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
        addChild(layer, z++);
    }
    // The detailed entries' parts are grouped by kind (all bars, then all
    // hit-point bars, names, ...), not entry by entry, so that consecutive
    // draws share texture and state and batch. Entries never overlap, and
    // within one the parts still cover each other as before.
    for (ember::Node*& part : detailParts) {
        // The loop variable is a reference, so the node is stored in detailParts itself.
        // addUnitInfoEntry hangs its rows on these nodes, so they must exist before the first
        // entry is made.
        part = ember::Node::create();
        detailInfoLayer->addChild(part);
    }

    const float toggleY = visibleSize.height - kToggleBelowTop;
    // The order of the pictures matters: index 0 goes with the detailed form and index 1 with the
    // compact one.
    unitInfoToggle = ember::MenuItemToggle::createWithCallback(
        [this](ember::Ref* sender) { toggleUnitInfo(sender); },
        makeButton("toggle_unitInfoOff_n.png", "toggle_unitInfoOff_s.png"),
        makeButton("toggle_unitInfoOn_n.png", "toggle_unitInfoOn_s.png"));
    unitInfoToggle->setName("battle.unitInfo");
    unitInfoToggle->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    unitInfoToggle->setPosition(kToggleHiddenX, toggleY);
    // The target depends on showUnitInfo, which therefore has to be read from the settings before
    // this.
    unitInfoToggle->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.5f), ember::MoveTo::create(0.2f, ember::Vec2(unitInfoToggleX(), toggleY))));
    ember::Menu* toggleMenu = ember::Menu::create(unitInfoToggle);
    toggleMenu->setPosition(ember::Vec2::ZERO);
    faceLayer->addChild(toggleMenu, 12);

    // The form not chosen waits off screen.
    if (!showUnitInfo) {
        unitInfoToggle->setSelectedIndex(1);
        detailInfoLayer->setPosition(kHiddenLayerX, 0.0f);
    } else {
        compactInfoLayer->setPosition(kHiddenLayerX, 0.0f);
    }

    // Without a board the layers and the toggle still stand, only without entries.
    if (!board) return;
    // Counts the entries made, not the units passed over, so that skipped units leave no gap
    // between the rows.
    int index = 0;
    for (Unit* unit : board->units) {
        if (unit->side != kSidePlayer || madeInBattle(unit)) continue;
        addUnitInfoEntry(unit, index++);
    }
}

// Makes one unit's parts in all three layers and leaves pointers to the changing ones in the
// unit's battle state. The two update methods reach the parts through those pointers alone, so a
// part that is to change later must be stored there too.
void BattleScene::addUnitInfoEntry(Unit* unit, int index)
{
    const float n = static_cast<float>(index);
    // Rows go downward: with a visible height of 640 the first stands at 520 and the third, index
    // 2, at 520 - 88 = 432.
    const float y = firstEntryY(visibleSize.height) - kEntryHeight * n;
    const float offset = gameData->labelOffsetY;
    UnitBattleState& entry = unit->battle;

    // The detailed bar and the entry's row of each other kind of part slide
    // in together, after the entry above.
    auto slideIn = [&](ember::Node* node, DetailPart kind) {
        // Each row starts 25 milliseconds after the one above: index 2 waits 0.45 seconds and is
        // in place after 0.65.
        node->setPosition(-400.0f, y);
        node->runAction(ember::Sequence::create(ember::DelayTime::create(0.4f + 0.025f * n),
                                                ember::MoveTo::create(0.2f, ember::Vec2(kDetailBarX, y))));
        detailParts[kind]->addChild(node);
        return node;
    };
    // The empty row node does the sliding, so a part inside it keeps its own offset within the
    // entry. Passed to slideIn directly, the part would have that offset overwritten.
    auto detailRow = [&](DetailPart kind) { return slideIn(ember::Node::create(), kind); };

    ember::Sprite* detailBar = art.frameSprite("battleUnitInfoBar.png");
    detailBar->setAnchorPoint(ember::Vec2::ZERO);
    detailBar->setOpacity(kBarOpacity);
    slideIn(detailBar, kBarPart);

    ember::Sprite* compactBar = art.frameSprite("battleUnitInfoBar.png");
    // Anchored by its right edge, so the bar ends at the same x whatever the picture's width and
    // the rest of it runs off to the left.
    compactBar->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    compactBar->setPosition(kCompactBarRight, y);
    compactBar->setOpacity(kBarOpacity);
    compactInfoLayer->addChild(compactBar, 2);

    ember::Sprite* face = art.frameSprite("infoFace_" + unit->classKey + ".png");
    face->setPosition(48.0f, y + 24.0f);
    faceLayer->addChild(face, 2);
    entry.panelFace = face;

    ember::Sprite* deadMark = art.frameSprite("battle_dieUnit.png");
    // The mark is a child of the face, so its place is counted from the face's corner and not from
    // the layer's.
    deadMark->setPosition(face->getContentSize().width / 2, face->getContentSize().height / 2);
    deadMark->setVisible(false);
    face->addChild(deadMark, 3);
    entry.panelDeadMark = deadMark;

    ember::Sprite* hpBar = art.sprite("ui/battle_unitHpBar.png");
    hpBar->setAnchorPoint(ember::Vec2::ZERO);
    hpBar->setPosition(50.0f, 5.0f);
    detailRow(kHpBarPart)->addChild(hpBar);
    entry.panelHpBar = hpBar;

    TextStyle style;
    style.fontSize = 15.0f;
    style.shadow = true;
    char name[64];
    // Pads a short name with blanks to six places, counted in bytes; a longer one is kept, up to
    // the buffer's 63.
    std::snprintf(name, sizeof name, "%-6s", unit->name.c_str());
    char title[96];
    std::snprintf(title, sizeof title, "Lv.%d %s", unit->level, name);
    ember::Node* nameLabel = makeLabel(title, style);
    nameLabel->setAnchorPoint(ember::Vec2::ZERO);
    nameLabel->setPosition(48.0f, 22.0f + offset);
    nameLabel->setColor(kNameColour);
    detailRow(kNamePart)->addChild(nameLabel);
    entry.panelNameLabel = nameLabel;

    ember::Node* hpLabel = makeLabel(hpText(entry.displayedHp, unit->maxHp), style);
    hpLabel->setAnchorPoint(ember::Vec2::ZERO);
    hpLabel->setPosition(48.0f, 4.0f + offset);
    hpLabel->setColor(kHpColour);
    detailRow(kHpTextPart)->addChild(hpLabel);
    entry.panelHpLabel = hpLabel;

    // The button's callback keeps a copy of this hold, so the unit lives at least as long as the
    // callback does.
    std::shared_ptr<Unit> held = holdUnit(unit);
    ember::MenuItemToggle* skillToggle = ember::MenuItemToggle::createWithCallback(
        [held](ember::Ref*) { held->toggleSkillsEnabled(); }, makeButton("btn_skillOff.png", "btn_skillOff.png"),
        makeButton("btn_skillOn.png", "btn_skillOn.png"));
    skillToggle->setName("battle.skills." + std::to_string(index));
    // The picture has to start in step with the unit's flag, as a tap moves both on from where
    // they are.
    if (unit->skillsEnabled) skillToggle->setSelectedIndex(1);
    ember::Menu* skillMenu = ember::Menu::create(skillToggle);
    skillMenu->setAnchorPoint(ember::Vec2::ZERO);
    skillMenu->setPosition(210.0f, 24.0f);
    detailRow(kSkillSwitchPart)->addChild(skillMenu);
    unit->skillToggle = skillToggle;

    for (int slot = 0; slot < kBattleSlotCount; ++slot) {
        // Cleared first, so that a slot without a bar stays null and updateSkillCooldownBars
        // passes over it.
        entry.cooldownBars[slot] = nullptr;
        // A slot whose action is a skill of the table gets a cooldown bar.
        if (unit->macroActions[slot] < kFirstSkillId) continue;
        // One line of 6 points for each slot, from the top: slot 0 at y + 31, slot 2 at y + 19.
        const float row = y + 31.0f - 6.0f * static_cast<float>(slot);
        ember::Sprite* bar = art.sprite("ui/hpBar.png");
        bar->setAnchorPoint(ember::Vec2::ZERO);
        bar->setPosition(4.0f, row + 1.0f);
        bar->setOpacity(180);
        // Squeezes the bar's 40 points of texture to 16 on the screen.
        bar->setScaleX(0.4f);
        faceLayer->addChild(bar, 4);
        entry.cooldownBars[slot] = bar;
        ember::Sprite* back = art.sprite("ui/hpBar_back.png");
        back->setAnchorPoint(ember::Vec2::ZERO);
        back->setPosition(3.0f, row);
        back->setScale(0.45f, 1.5f);
        back->setColor(ember::Color3B::BLACK);
        faceLayer->addChild(back, 3);
    }

    // Last, because both calls work on the pointers stored above; they give the new parts their
    // first colours, widths and text.
    updateUnitInfo(unit);
    updateSkillCooldownBars(unit);
}

float BattleScene::unitInfoToggleX() const
{
    return showUnitInfo ? kDetailToggleX : kCompactToggleX;
}

void BattleScene::toggleUnitInfo(ember::Ref*)
{
    playClickSound();
    // Flipped before anything else reads it: the stored setting, the toggle's target and the
    // choice of layers below all follow the new value.
    showUnitInfo = !showUnitInfo;
    ember::UserDefault::getInstance()->setBoolForKey(kSettingShowUnitInfo, showUnitInfo);
    // The toggle shows its next picture by itself.
    slideTo(unitInfoToggle, unitInfoToggleX(), visibleSize.height - kToggleBelowTop);
    // A slide still running from an earlier tap would go on moving its layer against the new one.
    compactInfoLayer->stopAllActions();
    detailInfoLayer->stopAllActions();
    ember::Layer* shown = showUnitInfo ? detailInfoLayer : compactInfoLayer;
    ember::Layer* hidden = showUnitInfo ? compactInfoLayer : detailInfoLayer;
    // Both layers are put at the start of their slide, so a tap in the middle of one still gives a
    // full change of forms.
    shown->setPosition(kHiddenLayerX, 0.0f);
    slideTo(shown, 0.0f, 0.0f);
    hidden->setPosition(ember::Vec2::ZERO);
    slideTo(hidden, kHiddenLayerX, 0.0f);
}

void BattleScene::updateUnitInfo(Unit* unit)
{
    if (!hasPanelEntry(unit)) return;
    UnitBattleState& entry = unit->battle;
    const bool alive = unit->alive;
    // This changes the battle state itself, not just the picture: a dead unit's shown hit points
    // drop to zero at once.
    if (!alive) entry.displayedHp = 0;
    if (entry.panelFace) entry.panelFace->setColor(alive ? ember::Color3B::WHITE : kDeadFaceColour);
    if (entry.panelNameLabel) entry.panelNameLabel->setColor(alive ? kNameColour : kDeadTextColour);
    if (entry.panelHpLabel) entry.panelHpLabel->setColor(alive ? kHpColour : kDeadTextColour);
    if (entry.panelDeadMark) entry.panelDeadMark->setVisible(!alive);

    // Keeps the division below from a zero maximum; the text then shows 1 as the full value as
    // well.
    const std::int32_t full = std::max(unit->maxHp, 1);
    if (entry.panelHpBar) {
        // The bar is cropped, not scaled, to whole points: 37 of 120 hit points give 30.8, drawn
        // as 30.
        const float share = static_cast<float>(entry.displayedHp) / static_cast<float>(full);
        entry.panelHpBar->setTextureRect(ember::Rect(0.0f, 0.0f, std::trunc(share * kPanelHpBarWidth), 4.0f));
    }
    setLabelText(entry.panelHpLabel, hpText(entry.displayedHp, full));
}

void BattleScene::updateSkillCooldownBars(Unit* unit)
{
    if (!unit || unit->classId >= kFirstNonPlayerPanelClass || madeInBattle(unit)) return;
    const UnitBattleState& entry = unit->battle;
    for (int slot = 0; slot < kBattleSlotCount; ++slot) {
        ember::Sprite* bar = entry.cooldownBars[slot];
        if (!bar) continue;
        const float full = entry.slotCooldownFull[slot];
        const float left = entry.slotCooldown[slot];
        // Ready shows a full bar, just used an empty one; a countdown that
        // overshot zero still shows full.
        const float width = full > 0.0f ? kCooldownBarWidth * (full - left) / full : kCooldownBarWidth;
        // With 2 left of a full 8 the width is 40 * 6 / 8 = 30. At -0.5 left it would be 42.5 and
        // is held at 40; more left than the full time gives 0.
        bar->setTextureRect(ember::Rect(0.0f, 0.0f, std::clamp(width, 0.0f, kCooldownBarWidth), 4.0f));
    }
}
