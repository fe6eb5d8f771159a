// The cloud key-value store on a desktop, which has no cloud of its own: one
// JSON object in "cloudStore.json", in the folder the setting
// "cloudStoreFolder" names (one the player keeps in sync between machines)
// or else beside the save files. Each operation reads the file afresh, so a
// copy synced in from another machine is seen at once. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

inline constexpr const char* kSettingCloudStoreFolder = "cloudStoreFolder";
inline constexpr const char* kCloudStoreFileName = "cloudStore.json";

class CloudStore
{
public:
    // The store's file ("" when there is no folder for it).
    static std::string filePath();

    // The store as its file holds it now; a damaged file is set aside and
    // the store starts empty.
    static CloudStore open();

    // The value under the key, or null.
    const rapidjson::Value* find(const std::string& key) const;
    // Sets the key to an array of the numbers.
    void setNumbers(const std::string& key, const std::vector<std::int32_t>& numbers);
    // Writes the store over its file; false (with a log line) when it
    // cannot, and the file then stays as it was.
    bool synchronize() const;

private:
    CloudStore(std::string path, rapidjson::Document document);

    std::string _path;
    rapidjson::Document _document;
};
