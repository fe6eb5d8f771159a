/*
 * Copies save slots between memory and the cloud store as arrays of numbers. Saving turns bytes
 * into numbers and writes the store; loading finds the slot's record, has recordBytes check and
 * convert it, and passes the bytes to UserData. Both directions end in finish, which sets the
 * shared cloudState, so a new early return must call it too.
 */
#include "game/platform/PushWrapper.h"

#include <optional>
#include <vector>

#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/platform/CloudStore.h"
#include "game/platform/LocaleCountry.h"
#include "game/save/SaveFiles.h"
#include "game/save/UserData.h"

namespace {

// The bytes a record holds, or why it holds none.
std::optional<std::vector<std::uint8_t>> recordBytes(const rapidjson::Value* record, std::string& problem)
{
    if (!record) {
        problem = "the cloud holds no copy";
        return std::nullopt;
    }
    if (!record->IsArray()) {
        problem = "the copy is not an array";
        return std::nullopt;
    }
    // Checked before the reserve below, so an oversized record costs no allocation.
    if (record->Size() > kMaxSaveFileBytes) {
        problem = "the copy is longer than any save file (" + std::to_string(record->Size()) + " numbers)";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(record->Size());
    for (const rapidjson::Value& number : record->GetArray()) {
        if (!number.IsInt64()) {
            problem = "the copy holds something other than whole numbers";
            return std::nullopt;
        }
        // Numbers outside a signed byte keep their low 8 bits.
        bytes.push_back(static_cast<std::uint8_t>(number.GetInt64() & 0xFF));
    }
    return bytes;
}

void finish(bool copied)
{
    // Callers run this last, once the outcome of the write is known, because the state tells
    // others the copy is over.
    GameData::getInstance()->cloudState = copied ? kCloudDone : kCloudFailed;
}

} // namespace

std::string cloudSlotKey(std::int32_t slot)
{
    return "iCloud_slotData_" + std::to_string(slot);
}

PushWrapper* PushWrapper::getInstance()
{
    static PushWrapper instance;
    return &instance;
}

bool PushWrapper::saveSlotToCloud(const std::uint8_t* bytes, std::int32_t length, std::int32_t slot)
{
    std::vector<std::int32_t> numbers;
    if (bytes && length > 0) {
        numbers.reserve(static_cast<std::size_t>(length));
        // The cast makes byte 200 the number -56; on loading, -56 & 0xFF gives 200 again.
        for (std::int32_t i = 0; i < length; ++i) numbers.push_back(static_cast<std::int8_t>(bytes[i]));
    }
    CloudStore store = CloudStore::open();
    store.setNumbers(cloudSlotKey(slot), numbers);
    // Setting the numbers is not enough for success: the result is that of writing the store.
    const bool stored = store.synchronize();
    finish(stored);
    return stored;
}

bool PushWrapper::loadSlotFromCloud(std::int32_t slot)
{
    const CloudStore store = CloudStore::open();
    std::string problem;
    const std::optional<std::vector<std::uint8_t>> bytes
        = recordBytes(store.find(cloudSlotKey(slot)), problem);
    if (!bytes) ember::log("cloud copy of slot %d not loaded: %s", slot, problem.c_str());
    // An empty array still counts as bytes here, so it reaches writeFileFromCloud with length 0
    // and is judged there.
    const bool written = bytes
        && UserData::writeFileFromCloud(bytes->data(), static_cast<std::int32_t>(bytes->size()), slot);
    finish(written);
    return written;
}

std::string PushWrapper::getCountryCode() const
{
    return currentCountryCode();
}

std::string getCountryCode()
{
    return PushWrapper::getInstance()->getCountryCode();
}
