// Feeds arbitrary bytes to the arena's reply handler as a hostile ranking
// server would send them; the first byte picks the request the reply
// answers. Whatever it stores must be usable as it stands: an account the
// bodies can carry, an http(s) base address, parties on the 3 by 4 board
// and flag names of two lower-case letters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "ember/platform/UserDefault.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaReplies.h"
#include "game/model/ArenaRecords.h"
#include "game/model/GameData.h"
#include "game/save/SaveFiles.h"
#include "game/save/UserData.h"
#include "server/protocol/Commands.h"

namespace {

constexpr std::string_view kTags[] = {
    ranking::tag::kServerInfoGet,  ranking::tag::kAccountCreate,      ranking::tag::kMyInfoGet,
    ranking::tag::kMyInfoModify,   ranking::tag::kMyAwayInfoModify,   ranking::tag::kRankListOfBest,
    ranking::tag::kRankListFull,   ranking::tag::kBattleHistoryList,  ranking::tag::kPlayerInfoGet,
    ranking::tag::kBattleStart,    ranking::tag::kBattleEndModify,
};

char folder[] = "/tmp/arena-fuzz-XXXXXX";

// The save slot and the settings in a folder of their own, removed at the
// end; no screen is registered, so the handler only stores.
void setUpOnce()
{
    static const bool ready = [] {
        if (!mkdtemp(folder)) std::abort();
        std::atexit([] { std::filesystem::remove_all(folder); });
        setSaveFolder(folder);
        ember::UserDefault::setConfigDirectory(folder);
        ember::UserDefault::setCacheDirectory(folder);
        UserData::getInstance();
        return true;
    }();
    (void)ready;
}

bool isFlag(const std::string& nation)
{
    return nation == kNoNation
        || (nation.size() == 2 && nation[0] >= 'a' && nation[0] <= 'z' && nation[1] >= 'a' && nation[1] <= 'z');
}

bool onBoard(std::int32_t classId, std::int32_t column, std::int32_t row)
{
    return classId >= 1 && classId <= 25 && column >= 0 && column < 3 && row >= 0 && row < 4;
}

bool fitsBoard(const std::vector<ArenaFormationSlot>& formation)
{
    for (const ArenaFormationSlot& slot : formation) {
        if (!onBoard(slot.classId, slot.column, slot.row)) return false;
    }
    return formation.size() <= 12;
}

void checkRows(const std::vector<ArenaRankEntry>& rows)
{
    for (const ArenaRankEntry& row : rows) {
        if (!isFlag(row.nation) || !fitsBoard(row.formation)) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size < 1 || size > 1 << 20) return 0;
    setUpOnce();
    GameData* game = GameData::getInstance();
    UserData* user = UserData::getInstance();
    game->arenaRankList.clear();
    game->arenaBestList.clear();
    game->arenaHistoryList.clear();

    const std::string_view tag = kTags[data[0] % std::size(kTags)];
    handleArenaReply(tag, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    if (user->arenaAccountId != kNoArenaAccount && !arenaAccount()) __builtin_trap();
    if (!game->arenaServerAddress.empty() && !ranking::isValidBaseAddress(game->arenaServerAddress)) {
        __builtin_trap();
    }
    checkRows(game->arenaRankList);
    checkRows(game->arenaBestList);
    checkRows(game->arenaHistoryList);
    if (const auto& player = game->arenaOpponent) {
        if (!isFlag(player->nation) || !fitsBoard(player->formation) || player->units.size() > 12) __builtin_trap();
        for (const UnitRecord& unit : player->units) {
            if (unit.level >= 10000 || !onBoard(unit.classId, unit.memoryOnly[0], unit.memoryOnly[1])) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
