// The game's four data tables (class statistics, items, stage waves and the
// localised texts), read once at start-up from JSON files in the resource
// folder and unchanged afterwards. Lookups never change a table: a missing
// key gives null (or an empty record for the by-value lookups), and the
// caller decides what that means.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/model/DataRecords.h"

inline constexpr const char* kUnitParamFile = "data/unitParam.json";
inline constexpr const char* kItemListFile = "data/itemList.json";
inline constexpr const char* kStageInfoFile = "data/stageInfoData.json";
inline constexpr const char* kLocalStringFile = "data/localString.json";

// What reading one table file gave.
struct TableReport
{
    bool parsed = false;               // the text was JSON with an array at the top
    int records = 0;                   // records stored (a repeated key counts again)
    std::vector<std::string> problems; // one line per skipped record or parse failure
};

class DataTables
{
public:
    // Empties the tables and reads the four files through the file
    // utilities, in the order unit parameters, items, stage waves, texts.
    // Every problem is logged with its file and record. False when a table
    // is left without records (a missing, unreadable or malformed file);
    // `error` then names each such file.
    bool load(std::string* error = nullptr);
    void clear();

    // Read one file's text into its table. Records are stored in array
    // order under their key; a key seen again replaces the earlier record.
    // A malformed record is skipped and reported; the rest still load.
    TableReport readUnitParams(std::string_view json, std::string_view fileName = kUnitParamFile);
    TableReport readItems(std::string_view json, std::string_view fileName = kItemListFile);
    TableReport readStages(std::string_view json, std::string_view fileName = kStageInfoFile);
    TableReport readTexts(std::string_view json, std::string_view fileName = kLocalStringFile);

    const UnitParam* findUnitParam(int classId) const;
    const ItemInfo* findItem(int itemId) const;
    const StageInfo* findWave(const std::string& waveKey) const;
    const LocalString* findText(int textId) const;

    // Copies; a missing key gives a record of zeros, empty texts and no
    // spawn points (the key member stays 0 or empty too).
    UnitParam unitParam(int classId) const;
    ItemInfo item(int itemId) const;
    StageInfo wave(const std::string& waveKey) const;

    // The text in a language (0 English, 1 Korean, 2 Japanese; any other
    // value English); "error: " and the id when the table has no such text.
    std::string text(int textId, int language) const;

    const std::map<std::int32_t, UnitParam>& unitParams() const { return _unitParams; }
    const std::map<std::int32_t, ItemInfo>& items() const { return _items; }
    const std::map<std::string, StageInfo>& waves() const { return _waves; }
    const std::map<std::int32_t, LocalString>& texts() const { return _texts; }

private:
    std::map<std::int32_t, UnitParam> _unitParams;
    std::map<std::int32_t, ItemInfo> _items;
    std::map<std::string, StageInfo> _waves;
    std::map<std::int32_t, LocalString> _texts;
};

// The key of a wave: "region_stage_wave" with the wave in three digits
// ("3_2_004"). Region 15's endless waves repeat the keys "15_1_001" to
// "15_1_100": wave 100 and 200 read 15_1_100, wave 101 reads 15_1_001.
std::string waveKey(int region, int stage, int wave);
