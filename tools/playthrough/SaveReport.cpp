// What a play-through left in the game's save slot, read as the game reads
// it (the save folder and the settings holding the key from the EMBER_*_DIR
// environment, as for the game), one "key value" line each, for the
// play-through's checks:
//
//   playthrough-save-report
//
// Nothing is written. Exit status 0 when the slot file reads whole, 1 when
// it is missing or damaged (the reason on standard error).
#include <cstdio>
#include <string>

#include "ember/platform/UserDefault.h"
#include "game/save/SaveFiles.h"
#include "game/save/SaveSlot.h"
#include "game/save/UserData.h"

namespace {

void print(const char* key, long long value)
{
    std::printf("%s %lld\n", key, value);
}

int report()
{
    const std::string path = getSavePath(kSaveKindSlot);
    const SaveFileBytes file = readSaveFile(path);
    if (file.status != SaveFileBytes::Status::kRead) {
        std::fprintf(stderr, "playthrough-save-report: %s: %s\n", path.c_str(),
                     file.status == SaveFileBytes::Status::kMissing ? "no save file" : file.problem.c_str());
        return 1;
    }
    const SaveSlotDecoding decoded = decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr);
    if (!decoded.readable) {
        std::fprintf(stderr, "playthrough-save-report: %s: %s\n", path.c_str(), decoded.problem.c_str());
        return 1;
    }
    for (const std::string& refused : decoded.refused)
        std::fprintf(stderr, "playthrough-save-report: a record was refused: %s\n", refused.c_str());
    const SaveSlot& slot = decoded.slot;
    const std::int32_t firstStage = UserData::getStageIndex(1, 1);
    const std::int32_t secondStage = UserData::getStageIndex(1, 2);
    print("gold", static_cast<long long>(slot.gold));
    print("tutorial", slot.tutorialProgress);
    print("units", static_cast<long long>(slot.roster.size()));
    print("placed", static_cast<long long>(slot.formations[slot.currentFormation % kFormationCount].size()));
    long long worn = 0;
    for (const UnitRecord& unit : slot.roster) {
        for (const ItemRecord& item : unit.equipment) worn += item.itemId != 0 ? 1 : 0;
    }
    print("worn", worn);
    print("stage.1.1.wave", slot.stageBestWave[firstStage]);
    print("stage.1.1.time", slot.stageBestTime[firstStage]);
    print("stage.1.2.wave", slot.stageBestWave[secondStage]);
    print("refused", static_cast<long long>(decoded.refused.size()));
    std::printf("nickname %s\n", slot.nickname.c_str());
    return 0;
}

} // namespace

int main()
{
    const int status = report();
    ember::UserDefault::destroyInstance();
    return status;
}
