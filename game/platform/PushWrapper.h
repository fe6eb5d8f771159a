// The save slot's copies in the cloud key-value store (CloudStore.h), and
// the locale's country code. A slot's record is the array of its save
// file's decrypted bytes, each read as a signed 8-bit number, under the key
// "iCloud_slotData_<slot>"; the slot number is also the save file's kind.
//
// Both copies finish inside the call and leave GameData::cloudState at
// kCloudDone, or at kCloudFailed when nothing was copied; the title screen's
// poll (CloudCopy.h) acts on it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The store's key of a slot.
std::string cloudSlotKey(std::int32_t slot);

class PushWrapper
{
public:
    // Made on the first call, kept for the whole run.
    static PushWrapper* getInstance();

    // Stores the bytes as the slot's record (a length of 0 or less stores
    // an empty array) and writes the store. False when the store cannot be
    // written; its file then keeps the previous copy.
    bool saveSlotToCloud(const std::uint8_t* bytes, std::int32_t length, std::int32_t slot);
    // Reads the slot's record and hands its bytes (each number's low 8
    // bits) to UserData::writeFileFromCloud, which checks them before it
    // writes. False, with the save file as it was, when there is no record,
    // it is not an array of whole numbers no longer than a save file, or the
    // bytes fail their checks or cannot be written.
    bool loadSlotFromCloud(std::int32_t slot);
    // The country code of the current locale, in lower case ("" without).
    std::string getCountryCode() const;

private:
    PushWrapper() = default;
};

// PushWrapper::getCountryCode of the single instance; the arena's.
std::string getCountryCode();
