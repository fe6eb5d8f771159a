// Buying levels on the status panel: one per tap of the level-up button,
// and while it is held one every 0.1 s from the eleventh tick on. A level
// costs the unit's cost in gold; it may teach a class skill and open a
// further class by the unlock rules. A tap's level is saved at once; a
// hold's levels are saved together when the hold ends (the button let go or
// disabled), when the panel shows another unit or leaves the screen, and
// when the game goes to the background. A game closed mid-hold keeps what
// the last save held: the gold and the levels it paid for alike.
#include <algorithm>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/ClassUnlock.h"
#include "game/model/GameData.h"
#include "game/model/TextFormat.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitListLayer.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"
#include "game/ui/BattleText.h"

namespace {

constexpr std::int32_t kSkillLearnedText = 30113;
constexpr std::int32_t kClassOpenedText = 30131;
constexpr float kToastSeconds = 1.0f;
constexpr std::int32_t kHoldTicksBeforeRepeat = 10;
constexpr std::int32_t kMaxHoldTicks = 100;
const char* const kLevelUpSound = "sound/se_levelUp.wav";

} // namespace

void UnitStatus::onLevelUp(ember::Ref*)
{
    buyLevel();
    saveBoughtLevels();
}

void UnitStatus::buyLevel()
{
    Unit* unit = shownUnit;
    if (userData->tutorialProgress < kTutorialFinished || !unit || unit->cost < 1) return;
    // The record the unit's page writes back must hold what it wears.
    if (owner && owner->handHolds()) return;
    // Past the last level or the gold: nothing is charged.
    if (unit->level >= kMaxUnitLevel || static_cast<double>(unit->cost) > userData->getGold()) {
        refreshLevelUpButton();
        return;
    }
    // The slot as the last save left it, for undoing all the levels bought
    // since when the next save fails.
    if (!unsavedLevelsBefore || userData->slotWrites != unsavedLevelsSince) {
        unsavedLevelsBefore = std::make_unique<SaveSlot>(*userData);
        unsavedLevelsSince = userData->slotWrites;
    }
    userData->addGold(-static_cast<double>(unit->cost));
    unit->levelUp();
    unit->updateStatus();
    if (unit->sprite) setLabelText(unit->sprite->getChildByTag(kRosterLevelTag), std::to_string(unit->level));
    playLevelUpEffect();
    refreshUnitInfo(unit);

    // At most one skill per level: the first the new class level reaches.
    const std::int32_t classLevel = unit->getLevel();
    for (const SkillInfo& skill : unit->classSkills) {
        if (skill.requiredLevel != classLevel) continue;
        if (owner) {
            owner->showToast(formatText(gameData->getLocalString(kSkillLearnedText),
                                        {getClassName(unit->classId), skill.name}),
                             kToastSeconds);
        }
        std::vector<std::int32_t>& learned = unit->learnedSkills;
        if (std::find(learned.begin(), learned.end(), skill.skillId) == learned.end()) learned.push_back(skill.skillId);
        std::sort(learned.begin(), learned.end());
        break;
    }
    refreshLevelUpButton();
    announceNewClass(checkNewClassOpen(*unit));
    gameData->reportOpenClassProgress(*unit);
    if (owner && owner->unitDetail && owner->unitDetail->itemListLayer) {
        owner->unitDetail->itemListLayer->markUnusableItems();
    }
    // In the record at once, beside the gold it cost: whichever save comes
    // next writes both.
    userData->updateUnitRecord(*unit);
}

void UnitStatus::saveBoughtLevels()
{
    if (!unsavedLevelsBefore) return;
    const std::unique_ptr<SaveSlot> before = std::move(unsavedLevelsBefore);
    // A save of the screen's since then wrote them with the rest.
    if (userData->slotWrites != unsavedLevelsSince) return;
    // When the save fails the levels and their price are undone.
    if (owner) {
        if (owner->saveShownUnitAndGold(*before)) return;
        // The screen is built anew from the slot as it was; a held button
        // buys nothing more on this one.
        levelUpButton->unselected();
        levelUpButton->setEnabled(false);
    } else if (shownUnit) {
        userData->updateUnitRecord(*shownUnit);
        userData->save(kSaveKindSlot);
    }
}

void UnitStatus::onExit()
{
    // Left mid-hold by a way out that does not save: the levels are saved,
    // or undone with the log's word (the screen that would tell is gone).
    if (unsavedLevelsBefore && userData->slotWrites == unsavedLevelsSince) {
        if (shownUnit) userData->updateUnitRecord(*shownUnit);
        userData->saveOrRestore(*unsavedLevelsBefore);
    }
    unsavedLevelsBefore.reset();
    Layer::onExit();
}

void UnitStatus::checkLevelUpHold(float)
{
    if (!levelUpButton->isSelected() || !levelUpButton->isEnabled()) {
        levelUpHoldTicks = 0;
        saveBoughtLevels();
        return;
    }
    const std::int32_t ticks = levelUpHoldTicks++;
    if (ticks >= kHoldTicksBeforeRepeat) buyLevel();
    levelUpHoldTicks = std::min(levelUpHoldTicks, kMaxHoldTicks);
}

bool saveHeldLevelsForBackground()
{
    if (GameData::getInstance()->sceneId != kSceneFormation) return false;
    const ember::Scene* running = ember::Director::getInstance()->getRunningScene();
    for (ember::Node* child : running ? running->getChildren() : ember::Vector<ember::Node*>()) {
        auto* screen = dynamic_cast<FormationScene*>(child);
        if (!screen || !screen->unitStatus) continue;
        screen->unitStatus->saveBoughtLevels();
        return true;
    }
    return false;
}

void UnitStatus::playLevelUpEffect()
{
    const ember::Vec2 face = faceSprite->getPosition();
    ember::Sprite* banner = art.frameSprite("levelUpSpr.png");
    banner->setOpacity(0);
    banner->setScale(0.1f);
    banner->setPosition(face);
    addChild(banner, 100);
    banner->runAction(ember::Sequence::create(
        ember::FadeIn::create(0.05f),
        ember::Spawn::create(ember::MoveBy::create(0.3f, ember::Vec2(0.0f, 100.0f)), ember::ScaleTo::create(0.1f, 1.0f)),
        ember::FadeOut::create(0.1f), ember::CallFuncN::create([this](ember::Node* node) { removeEffectNode(node); })));

    ember::Node* sparks = art.particle("particle/levelUp.plist");
    sparks->setPosition(face + ember::Vec2(0.0f, 100.0f));
    addChild(sparks, 3);
    sparks->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.2f), ember::CallFuncN::create([this](ember::Node* node) { stopLevelUpParticle(node); })));
    playPartyEffect(kLevelUpSound);
}

void UnitStatus::removeEffectNode(ember::Node* node)
{
    removeChild(node, true);
}

void UnitStatus::stopLevelUpParticle(ember::Node* node)
{
    // The particles already out finish their lives.
    if (auto* system = dynamic_cast<ember::ParticleSystem*>(node)) system->stopSystem();
    node->runAction(ember::Sequence::create(
        ember::DelayTime::create(1.0f), ember::CallFuncN::create([this](ember::Node* done) { removeEffectNode(done); })));
}

void UnitStatus::announceNewClass(std::int32_t classId)
{
    if (classId < 1 || classId > kPlayerClassCount || !shownUnit) return;
    shownUnit->classLevels[classId - 1] = 1;
    if (owner) {
        owner->showToast(formatText(gameData->getLocalString(kClassOpenedText), {getClassName(classId)}),
                         kToastSeconds);
    }
}
