// Feeds arbitrary bytes to the readers of the battle-in-progress and
// pending-reward files as their decrypted contents; the first byte picks
// the reader. Counts must stay within their bounds, the readers must never
// read past the data, and what they accept must write out and read back
// unchanged.
#include <cstddef>
#include <cstdint>

#include "game/save/BattleFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size < 1 || size > 1 << 20) return 0;
    const unsigned char* contents = data + 1;
    const std::size_t length = size - 1;

    if (data[0] % 2 == 0) {
        TempData battle;
        if (!TempData::decode(contents, length, battle, nullptr)) {
            if (battle.valid || !battle.units.empty()) __builtin_trap();
            return 0;
        }
        if (battle.units.size() > kMaxSavedBattleUnits) __builtin_trap();
        const auto written = battle.encode();
        TempData again;
        if (!TempData::decode(written.data(), written.size(), again, nullptr) || !(again == battle)) __builtin_trap();
    } else {
        TempReward reward;
        if (!TempReward::decode(contents, length, reward, nullptr, nullptr)) {
            if (!reward.rewards.empty()) __builtin_trap();
            return 0;
        }
        if (reward.rewards.size() > kMaxSavedRewards) __builtin_trap();
        const auto written = reward.encode();
        TempReward again;
        if (!TempReward::decode(written.data(), written.size(), again, nullptr, nullptr) || !(again == reward)) {
            __builtin_trap();
        }
    }
    return 0;
}
