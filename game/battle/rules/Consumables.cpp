// The battle's consumables, for the whole player side at once: the healing
// potion (5001), the shield potion (5002) and the revival potion (5003).
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Particles.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"

namespace {

constexpr std::int32_t kHealingPotion = 5001;
constexpr std::int32_t kShieldPotion = 5002;
constexpr std::int32_t kRevivalPotion = 5003;

} // namespace

// Serves every matching unit in the list, then plays one sound for the whole use rather than one
// per unit.
void BattleBoard::useItem(std::int32_t itemId)
{
    // The particle over each unit served, within the budget.
    const auto burst = [this](Unit* unit, const char* file, float seconds) {
        const ember::Vec2 position = unit->getPosition();
        particleFor(*this, file, position, static_cast<int>(1001.0f - position.y), ParticleBudget::Capped, seconds);
    };
    const char* sound = nullptr;
    switch (itemId) {
    case kHealingPotion:
        for (std::size_t i = 0; i < units.size(); ++i) {
            Unit* unit = units.at(i);
            if (!unit->isValid() || !unit->alive || unit->side != kSidePlayer) continue;
            burst(unit, "particle/healingEffect.plist", 0.1f);
            // Three tenths of the maximum in whole numbers, widened to 64 bits so the product
            // cannot overflow. A maximum of 255 gives 765 / 10 = 76; the doubling below comes
            // after the rounding, so it gives 152, not 153.
            std::int32_t amount = static_cast<std::int32_t>(static_cast<std::int64_t>(unit->maxHp) * 3 / 10);
            if (unit->specialSkill == kSpecialStrongHeals) amount *= 2;
            healUnit(unit, unit, amount, false);
        }
        sound = "sound/se_heal.wav";
        break;
    case kShieldPotion:
        for (std::size_t i = 0; i < units.size(); ++i) {
            Unit* unit = units.at(i);
            // Paralysis and icing clear the active flag, so a unit held by either gets no shield.
            if (!unit->isValid() || !unit->alive || !unit->battle.active || unit->side != kSidePlayer) continue;
            burst(unit, "particle/buffImpact.plist", 0.25f);
            // Lasts 3 ticks, or 6 for a unit with kSpecialLongBuffs. A shield already running has
            // its time raised to that at least but keeps the points it has left, because
            // attachBuff returns before it sets them.
            attachBuff(unit, kBuffShield, 3);
        }
        sound = "sound/se_protect.wav";
        break;
    case kRevivalPotion:
        for (std::size_t i = 0; i < units.size(); ++i) {
            Unit* unit = units.at(i);
            // The opposite test to the other two potions: units still standing are passed over,
            // and so are the fallen of classes above kLastPlayerClass.
            if (!unit->alive && unit->side == kSidePlayer && unit->classId <= kLastPlayerClass) reviveUnit(unit);
        }
        sound = "sound/se_recovery2.wav";
        break;
    default:
        // An unknown id leaves here, before the call below could be given a null sound.
        return;
    }
    gameData->playEffect(sound);
}
