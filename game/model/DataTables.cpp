/*
 * Loads four JSON files into maps of typed records and serves lookups from them. load empties the
 * maps and sends each file through loadTable, one of the read methods and readTable, which checks
 * every array element against a member list and stores the good ones by key. A bad record is
 * logged and skipped without stopping its table; a table fails only when it ends up with no
 * records. The find methods return pointers into the maps, which the next load makes invalid,
 * while the singular accessors return copies and fall back to blank records.
 */
#include "game/model/DataTables.h"

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <variant>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "ember/base/Log.h"
#include "ember/platform/FileUtils.h"

namespace {

using JsonValue = rapidjson::Value;

// One member of a record: its JSON key and where it goes.
template <typename Record>
struct Member
{
    const char* key;
    // The type of the field pointed to selects the alternative, and with it the JSON type that is
    // accepted. Changing a field from integer to float therefore changes the check without an edit
    // to the lists.
    std::variant<std::int32_t Record::*, float Record::*, std::string Record::*> target;
};

// An initializer_list does not own its elements; those of the lists below live as long as the
// lists themselves, to the end of the program.
template <typename Record>
using Members = std::initializer_list<Member<Record>>;

// Every member listed is required, and a record lacking one is dropped. Members of the JSON object
// that are not listed are ignored.
const Members<UnitParam> kUnitParamMembers = {
    {"classid", &UnitParam::classid},   {"hp", &UnitParam::hp},
    {"att", &UnitParam::att},           {"matt", &UnitParam::matt},
    {"range", &UnitParam::range},       {"def", &UnitParam::def},
    {"mdef", &UnitParam::mdef},         {"move", &UnitParam::move},
    {"speed", &UnitParam::speed},       {"critical", &UnitParam::critical},
    {"ratio", &UnitParam::ratio},       {"cost", &UnitParam::cost},
    {"up_hp", &UnitParam::up_hp},       {"up_att", &UnitParam::up_att},
    {"up_matt", &UnitParam::up_matt},   {"up_def", &UnitParam::up_def},
    {"up_mdef", &UnitParam::up_mdef},   {"up_cri", &UnitParam::up_cri},
    {"up_speed", &UnitParam::up_speed}, {"star_hp", &UnitParam::star_hp},
    {"star_att", &UnitParam::star_att}, {"star_matt", &UnitParam::star_matt},
    {"star_def", &UnitParam::star_def}, {"star_mdef", &UnitParam::star_mdef},
    {"star_cri", &UnitParam::star_cri}, {"star_speed", &UnitParam::star_speed},
    {"name", &UnitParam::name},
};

const Members<ItemInfo> kItemMembers = {
    {"ItemID", &ItemInfo::ItemID},
    {"ItemType", &ItemInfo::ItemType},
    {"WeaponType", &ItemInfo::WeaponType},
    {"ReqLv", &ItemInfo::ReqLv},
    {"HP", &ItemInfo::HP},
    {"Att", &ItemInfo::Att},
    {"Matt", &ItemInfo::Matt},
    {"Def", &ItemInfo::Def},
    {"Mdef", &ItemInfo::Mdef},
    {"Speed", &ItemInfo::Speed},
    {"SpecialSkill", &ItemInfo::SpecialSkill},
    {"ItemName", &ItemInfo::ItemName},
    {"ImageFileName", &ItemInfo::ImageFileName},
};

// posList is an array of objects, which a Member cannot describe; readRecord for StageInfo reads
// it separately.
const Members<StageInfo> kStageMembers = {
    {"stageIndex", &StageInfo::stageIndex},
    {"unitLevel", &StageInfo::unitLevel},
};

const Members<SpawnPoint> kSpawnPointMembers = {
    {"tileX", &SpawnPoint::tileX},
    {"tileY", &SpawnPoint::tileY},
    {"classID", &SpawnPoint::classID},
};

const Members<LocalString> kLocalStringMembers = {
    {"index", &LocalString::index},
    {"en", &LocalString::en},
    {"kr", &LocalString::kr},
    {"jp", &LocalString::jp},
};

// Reads the listed members of a JSON object into a record. Integers must
// be JSON integers within 32 bits, growth values any finite number, texts
// strings. On the first wrong member, says which and returns false.
template <typename Record>
bool readMembers(const JsonValue& object, const Members<Record>& members, Record& record, std::string* problem)
{
    // The problem texts are sentence endings, since callers put the record or entry number in
    // front of them.
    if (!object.IsObject()) {
        *problem = "is not an object";
        return false;
    }
    for (const Member<Record>& member : members) {
        const auto found = object.FindMember(member.key);
        if (found == object.MemberEnd()) {
            *problem = std::string("has no \"") + member.key + "\"";
            return false;
        }
        const JsonValue& value = found->value;
        bool ok = true;
        const char* expected = "";
        // Runs the lambda with the member pointer held by the variant; the branch is chosen at
        // compile time for each field type, so each assignment is type-correct.
        std::visit(
            [&](auto target) {
                using Field = std::remove_reference_t<decltype(record.*target)>;
                if constexpr (std::is_same_v<Field, std::int32_t>) {
                    expected = "a 32-bit integer";
                    // IsInt refuses 5.0 as well as 3000000000: the first is stored as a double,
                    // the second does not fit 32 bits.
                    ok = value.IsInt();
                    if (ok) record.*target = value.GetInt();
                } else if constexpr (std::is_same_v<Field, float>) {
                    expected = "a finite number";
                    // NAN stands in for a value that is not a number, so one isfinite test refuses
                    // both a wrong type and a number too large for a float, which becomes
                    // infinity.
                    const float number = value.IsNumber() ? static_cast<float>(value.GetDouble()) : NAN;
                    ok = std::isfinite(number);
                    if (ok) record.*target = number;
                } else {
                    expected = "a string";
                    ok = value.IsString();
                    // Taking the length along keeps texts that contain a zero character whole.
                    if (ok) record.*target = std::string(value.GetString(), value.GetStringLength());
                }
            },
            member.target);
        // Members read before the bad one stay in the record, so after false the caller has to
        // discard it.
        if (!ok) {
            *problem = std::string("\"") + member.key + "\" is not " + expected;
            return false;
        }
    }
    return true;
}

// The readRecord and keyOf overloads have to be declared above readTable, because the template
// finds them by the names visible at its definition.
bool readRecord(const JsonValue& object, UnitParam& record, std::string* problem)
{
    return readMembers(object, kUnitParamMembers, record, problem);
}

bool readRecord(const JsonValue& object, ItemInfo& record, std::string* problem)
{
    return readMembers(object, kItemMembers, record, problem);
}

bool readRecord(const JsonValue& object, LocalString& record, std::string* problem)
{
    return readMembers(object, kLocalStringMembers, record, problem);
}

// One bad spawn point rejects the whole wave, so a stored wave never lacks an enemy its file
// lists. An empty posList is accepted.
bool readRecord(const JsonValue& object, StageInfo& record, std::string* problem)
{
    if (!readMembers(object, kStageMembers, record, problem)) return false;
    const auto list = object.FindMember("posList");
    if (list == object.MemberEnd() || !list->value.IsArray()) {
        *problem = "\"posList\" is not an array";
        return false;
    }
    record.posList.reserve(list->value.Size());
    for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i) {
        SpawnPoint point;
        // The inner message is wrapped, giving for example: record 4 skipped: "posList" entry 2
        // has no "tileX".
        if (!readMembers(list->value[i], kSpawnPointMembers, point, problem)) {
            *problem = "\"posList\" entry " + std::to_string(i) + " " + *problem;
            return false;
        }
        record.posList.push_back(point);
    }
    return true;
}

std::int32_t keyOf(const UnitParam& record)
{
    return record.classid;
}
std::int32_t keyOf(const ItemInfo& record)
{
    return record.ItemID;
}
// Returns a reference into the record, good only while the record lives and has not been moved
// from.
const std::string& keyOf(const StageInfo& record)
{
    return record.stageIndex;
}
std::int32_t keyOf(const LocalString& record)
{
    return record.index;
}

void report(TableReport& result, std::string line)
{
    // The line goes in as an argument, not as the format, because it may contain a percent sign
    // from the file. It is logged before the move empties it.
    ember::log("%s", line.c_str());
    result.problems.push_back(std::move(line));
}

// Parses a table file's text and stores each well-formed record under its
// key, the last of equal keys winning.
template <typename Key, typename Record>
TableReport readTable(std::string_view json, std::string_view fileName, std::map<Key, Record>& table)
{
    TableReport result;
    const std::string file(fileName);
    rapidjson::Document document;
    // Iterative parsing: deeply nested input cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    // The document must not be used as an array after a parse error, so this test comes before the
    // type test.
    if (document.HasParseError()) {
        report(result, file + ": not JSON at offset " + std::to_string(document.GetErrorOffset()) + ": " +
                           rapidjson::GetParseError_En(document.GetParseError()));
        return result;
    }
    if (!document.IsArray()) {
        report(result, file + ": the top level is not an array");
        return result;
    }
    // Set before any record is read, which lets loadTable tell a file of the wrong shape from an
    // array without a usable record; an empty array is the second case.
    result.parsed = true;
    for (rapidjson::SizeType i = 0; i < document.Size(); ++i) {
        // A fresh record each time keeps values of a rejected one from leaking into the next.
        Record record;
        std::string problem;
        if (!readRecord(document[i], record, &problem)) {
            report(result, file + ": record " + std::to_string(i) + " skipped: " + problem);
            continue;
        }
        // The map copies the key before the assignment moves the record's contents out, so the
        // reference keyOf returns for a wave is still good when it is used.
        table[keyOf(record)] = std::move(record);
        // Counts records stored, not distinct keys: two records with the same key add 2 here but
        // leave one entry.
        ++result.records;
    }
    return result;
}

// Reads one file through `read`; false (with the reason logged and added
// to `error`) when that leaves its table without records.
template <typename Read>
bool loadTable(const char* fileName, Read read, std::string* error)
{
    ember::FileUtils* files = ember::FileUtils::getInstance();
    // Without a FileUtils instance the text stays empty, and the file is then reported as missing.
    const std::string text = files ? files->getStringFromFile(fileName) : std::string();
    std::string reason;
    if (text.empty()) {
        reason = files && files->isFileExist(fileName) ? "is empty or unreadable" : "is missing";
    } else {
        const TableReport report = read(text);
        // One stored record is enough. With 49 of 50 records skipped the table still counts as
        // loaded; the skipped ones show in the log but not in error.
        if (report.records > 0) return true;
        reason = report.parsed ? "holds no valid record" : "could not be read as a JSON array";
    }
    const std::string line = std::string("data table ") + fileName + " " + reason;
    ember::log("%s", line.c_str());
    // Appends, so several failing tables share one line separated by semicolons. The caller has to
    // empty the string beforehand, as load does.
    if (error) *error += (error->empty() ? "" : "; ") + line;
    return false;
}

// Key is deduced from both arguments, so the key passed must have exactly the map's key type. The
// pointer survives later insertions, but not a clear.
template <typename Key, typename Record>
const Record* find(const std::map<Key, Record>& table, const Key& key)
{
    const auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

} // namespace

bool DataTables::load(std::string* error)
{
    // The read methods add to what a map already holds, so without this a reload would keep
    // records that are gone from the files.
    clear();
    if (error) error->clear();
    bool ok = loadTable(kUnitParamFile, [this](std::string_view json) { return readUnitParams(json); }, error);
    // The call stands to the left of ok so that it runs even after an earlier failure; the other
    // way round, && would skip the remaining files. After a false result the tables that did load
    // stay filled.
    ok = loadTable(kItemListFile, [this](std::string_view json) { return readItems(json); }, error) && ok;
    ok = loadTable(kStageInfoFile, [this](std::string_view json) { return readStages(json); }, error) && ok;
    ok = loadTable(kLocalStringFile, [this](std::string_view json) { return readTexts(json); }, error) && ok;
    return ok;
}

void DataTables::clear()
{
    _unitParams.clear();
    _items.clear();
    _waves.clear();
    _texts.clear();
}

TableReport DataTables::readUnitParams(std::string_view json, std::string_view fileName)
{
    return readTable(json, fileName, _unitParams);
}

TableReport DataTables::readItems(std::string_view json, std::string_view fileName)
{
    return readTable(json, fileName, _items);
}

TableReport DataTables::readStages(std::string_view json, std::string_view fileName)
{
    return readTable(json, fileName, _waves);
}

TableReport DataTables::readTexts(std::string_view json, std::string_view fileName)
{
    return readTable(json, fileName, _texts);
}

const UnitParam* DataTables::findUnitParam(int classId) const
{
    return find(_unitParams, classId);
}

const ItemInfo* DataTables::findItem(int itemId) const
{
    return find(_items, itemId);
}

const StageInfo* DataTables::findWave(const std::string& waveKey) const
{
    return find(_waves, waveKey);
}

const LocalString* DataTables::findText(int textId) const
{
    return find(_texts, textId);
}

// An unknown class gives all zeros and an empty name; callers that must tell it from a real record
// use findUnitParam.
UnitParam DataTables::unitParam(int classId) const
{
    const UnitParam* record = findUnitParam(classId);
    return record ? *record : UnitParam{};
}

ItemInfo DataTables::item(int itemId) const
{
    const ItemInfo* record = findItem(itemId);
    return record ? *record : ItemInfo{};
}

// Copies the whole spawn list; an unknown key gives level 0 and no spawn points.
StageInfo DataTables::wave(const std::string& waveKey) const
{
    const StageInfo* record = findWave(waveKey);
    return record ? *record : StageInfo{};
}

std::string DataTables::text(int textId, int language) const
{
    const LocalString* record = findText(textId);
    // A missing text shows its number, such as "error: 21300", rather than nothing.
    if (!record) return "error: " + std::to_string(textId);
    switch (language) {
    case 1:
        return record->kr;
    case 2:
        return record->jp;
    // Language 0 and every number outside 1 and 2 read English.
    default:
        return record->en;
    }
}

// Builds the key under which readTable stored the wave, so its form has to match stageIndex in the
// stage file: region 3, stage 2, wave 7 gives "3_2_007".
std::string waveKey(int region, int stage, int wave)
{
    // Three integers of up to 11 characters, two underscores and the end mark need 36 at most.
    char key[48];
    if (region == 15) {
        // The endless region reuses waves 1 to 100 and ignores the stage: wave 101 reads 001, wave
        // 250 reads 050, and wave 200 reads 100, since a plain remainder would ask for 000.
        const int repeated = wave % 100 == 0 ? 100 : wave % 100;
        std::snprintf(key, sizeof key, "15_1_%03d", repeated);
    } else {
        std::snprintf(key, sizeof key, "%d_%d_%03d", region, stage, wave);
    }
    return key;
}
