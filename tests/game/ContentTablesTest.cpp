// The data tables the build generates, read through the game's own code:
// every class, item, wave and text the game asks for has its record (no
// look-up falls back to an empty record or "error: <id>"), texts carry the
// same printf arguments in all three languages, waves put existing classes
// on free enemy tiles, and the design table's enemy levels are the waves'.
// The ids come from the generator's list of what the game requires, so the
// tables and this check never drift apart.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GameTestSupport.h"
#include "game/gate/ItemShopStock.h"
#include "game/model/CampaignTables.h"
#include "game/model/ClassTable.h"
#include "game/model/Item.h"
#include "game/model/Language.h"
#include "game/model/MacroNames.h"
#include "game/model/NewGame.h"
#include "game/model/SkillTable.h"
#include "game/model/Stages.h"

namespace {

using Problems = std::vector<std::string>;

// A table-wide rule usually breaks for hundreds of records at once: report
// how many, and the first few.
::testing::AssertionResult none(const Problems& problems)
{
    if (problems.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << problems.size() << " problems:";
    for (std::size_t i = 0; i < std::min<std::size_t>(problems.size(), 20); ++i) failure << "\n  " << problems[i];
    return failure;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<int> ints(const rapidjson::Value& list)
{
    std::vector<int> values;
    for (const rapidjson::Value& value : list.GetArray()) values.push_back(value.GetInt());
    return values;
}

// What the game asks of the tables, as the generator lists it.
struct RequiredIds
{
    std::vector<int> classes;
    std::vector<int> waveClasses;
    // Regions 1 to 14: the number of waves of each stage.
    std::vector<std::vector<int>> stageWaves;
    int endlessRegion = 0;
    int endlessWaves = 0;
    // Reward groups 1 to 13: first and last item id.
    std::vector<std::vector<int>> rewardGroups;
    std::vector<int> shopItems;
    std::vector<int> texts;
    // Texts the game fills in with printf: their conversion letters in order.
    std::map<int, std::string> textFormats;
    // The enemy's tiles: a spawn point (x, y) stands on column x + offset[0]
    // and row y + offset[1], within the enemy's columns and off the party's
    // area.
    int rows = 0;
    int enemyColumns = 0;
    std::vector<int> spawnOffset, partyColumns, partyRows;

    static RequiredIds read(const std::string& path)
    {
        rapidjson::Document json;
        json.Parse(readFile(path).c_str());
        RequiredIds ids;
        if (json.HasParseError() || !json.IsObject()) return ids;
        ids.classes = ints(json["classes"]);
        ids.waveClasses = ints(json["waveClasses"]);
        for (const rapidjson::Value& stages : json["stageWaves"].GetArray()) ids.stageWaves.push_back(ints(stages));
        ids.endlessRegion = json["endlessRegion"].GetInt();
        ids.endlessWaves = json["endlessWaves"].GetInt();
        for (const rapidjson::Value& group : json["rewardGroups"].GetArray()) ids.rewardGroups.push_back(ints(group));
        ids.shopItems = ints(json["shopItems"]);
        ids.texts = ints(json["texts"]);
        for (const auto& format : json["textFormats"].GetObject()) {
            ids.textFormats[std::stoi(format.name.GetString())] = format.value.GetString();
        }
        const rapidjson::Value& board = json["board"];
        ids.rows = board["rows"].GetInt();
        ids.enemyColumns = board["enemyColumns"].GetInt();
        ids.spawnOffset = ints(board["spawnOffset"]);
        ids.partyColumns = ints(board["partyColumns"]);
        ids.partyRows = ints(board["partyRows"]);
        return ids;
    }

    bool isFreeEnemyTile(int column, int row) const
    {
        const bool onBoard = column >= 0 && column < enemyColumns && row >= 0 && row < rows;
        const bool partyArea = column >= partyColumns[0] && column <= partyColumns[1] && row >= partyRows[0] &&
                               row <= partyRows[1];
        return onBoard && !partyArea;
    }
};

// printf conversion letters of a text in order ("%%" left out).
std::string conversions(const std::string& text)
{
    static const std::regex conversion(R"(%(?:%|[-+ #0]*\d*(?:\.\d+)?([diouxXeEfFgGaAcsp])))");
    std::string letters;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it) {
        letters += (*it)[1].str();
    }
    return letters;
}

// A text shown as it stands may hold a percent sign ("+20%"), but a bare
// %d or %s there is a slip.
bool hasBareArgument(const std::string& text)
{
    static const std::regex argument("%[ds]");
    return std::regex_search(text, argument);
}

// What the game shows for a text it looked up: missing texts read
// "error: <id>", and a blank one shows nothing.
bool isShown(const std::string& text)
{
    return text.find_first_not_of(" \n") != std::string::npos && text.rfind("error: ", 0) != 0;
}

// Region -> lowest and highest enemy level, as the design table gives them.
std::map<int, std::pair<int, int>> designedEnemyLevels(const std::string& path)
{
    static const std::regex row(R"(^\|\s*(\d+)\s*\|\s*(\d+)-(\d+)\s*\|)");
    std::map<int, std::pair<int, int>> levels;
    std::istringstream lines(readFile(path));
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, row)) {
            levels[std::stoi(match[1])] = {std::stoi(match[2]), std::stoi(match[3])};
        }
    }
    return levels;
}

class ContentTablesTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The game reads the tables the build wrote, not the fixture's.
        ember::FileUtils::getInstance()->setDefaultResourceRootPath(std::string(GAME_CONTENT_DIR) + "/");
        ember::FileUtils::getInstance()->purgeCachedEntries();
        ASSERT_TRUE(game()->dataTablesLoaded()) << game()->dataTablesError();
        required = RequiredIds::read(GAME_REQUIRED_IDS);
        ASSERT_FALSE(required.classes.empty()) << "no required ids in " << GAME_REQUIRED_IDS;
    }

    const DataTables& tables() { return game()->tables(); }

    RequiredIds required;
};

TEST_F(ContentTablesTest, EveryClassHasItsRecordAndItsConstants)
{
    Problems problems;
    for (int classId : required.classes) {
        if (!tables().findUnitParam(classId)) problems.push_back("class " + std::to_string(classId) + ": no record");
        if (!findClassData(classId)) problems.push_back("class " + std::to_string(classId) + ": no class data");
    }
    EXPECT_TRUE(none(problems));
}

TEST_F(ContentTablesTest, RewardGroupsAndShopsFindTheirItems)
{
    // Groups 1 and 2 hold heads and bodies, 3 to 12 the weapons of weapon
    // types 1 to 10, 13 the accessories.
    struct Group
    {
        int type, weaponType;
    };
    std::vector<Group> groups = {{kItemHead, 0}, {kItemBody, 0}};
    for (int weaponType = 1; weaponType <= 10; ++weaponType) groups.push_back({kItemWeapon, weaponType});
    groups.push_back({kItemAccessory, 0});
    ASSERT_EQ(required.rewardGroups.size(), groups.size());

    Problems problems;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const int group = static_cast<int>(g) + 1;
        const int first = required.rewardGroups[g][0];
        const int runEnd = required.rewardGroups[g][1];
        // Rewards draw the group's size in items from its first one; the
        // weapon type 9 group reaches one item further, the first flask.
        const int last = first + getItemGroupSize(group) - 1;
        EXPECT_GE(last, runEnd) << "group " << group << " never drops its strongest items";
        for (int itemId = first; itemId <= last; ++itemId) {
            const ItemInfo* item = tables().findItem(itemId);
            const std::string where = "group " + std::to_string(group) + ", item " + std::to_string(itemId);
            if (!item) {
                problems.push_back(where + ": missing");
            } else if (item->ItemType != groups[g].type ||
                       (itemId <= runEnd && item->WeaponType != groups[g].weaponType)) {
                problems.push_back(where + ": of another kind");
            }
        }
    }
    for (int itemId : required.shopItems) {
        if (!tables().findItem(itemId)) problems.push_back("shop: no item " + std::to_string(itemId));
    }
    // The new game's bag: equipment a level-1 unit can put on.
    for (const StartingItems& items : kStartingBag) {
        const ItemInfo* item = tables().findItem(items.itemId);
        if (!item || item->ItemType < kItemHead || item->ItemType > kItemAccessory || item->ReqLv > 1)
            problems.push_back("new game's bag: item " + std::to_string(items.itemId) + " is no level-1 equipment");
    }
    EXPECT_TRUE(none(problems));
}

TEST_F(ContentTablesTest, RegionOnesShopSellsWhatItsPartyCanWear)
{
    // The shop sells the same items in every region at an item level that
    // rises with the region. In region 1 a party starts at level 1, and the
    // first stage's gold takes it to about 12: every list offers something
    // a new unit wears, and nothing beyond that level.
    constexpr std::int32_t kNewUnitLevel = 1;
    constexpr std::int32_t kLevelAfterTheFirstStage = 12;
    constexpr int kShopGroups = 8;
    const std::vector<int> stages = getStageList(1);
    ASSERT_FALSE(stages.empty());
    Problems problems;
    for (int stage = 1; stage <= static_cast<int>(stages.size()); ++stage) {
        const int level = shopItemLevelBound(getShopStageIndex(1, stage));
        for (int group = 0; group < kShopGroups; ++group) {
            std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
            for (int column = 0; column < kShopColumns; ++column) {
                const std::int32_t itemId = getShopStockItemId(group, column);
                const Item* item = Item::createWithId(itemId, level, false);
                const std::string where = "1-" + std::to_string(stage) + ", list " + std::to_string(group) +
                                          ", item " + std::to_string(itemId) + " at level " + std::to_string(level);
                if (!item || item->type == 0) {
                    problems.push_back(where + ": no item");
                    continue;
                }
                lowest = std::min(lowest, item->getRequiredLevel());
                if (item->getRequiredLevel() > kLevelAfterTheFirstStage)
                    problems.push_back(where + ": needs level " + std::to_string(item->getRequiredLevel()));
            }
            if (lowest > kNewUnitLevel)
                problems.push_back("list " + std::to_string(group) + ": nothing a new unit can wear");
        }
    }
    EXPECT_TRUE(none(problems));
}

TEST_F(ContentTablesTest, EveryWaveOfEveryRegionHasItsRecord)
{
    ASSERT_EQ(static_cast<int>(required.stageWaves.size()) + 1, kRegionCount);
    ASSERT_EQ(required.endlessRegion, kRegionCount);
    Problems problems;
    std::size_t keys = 0;
    auto expectWave = [&](int region, int stage, int wave) {
        const std::string key = waveKey(region, stage, wave);
        const StageInfo* record = tables().findWave(key);
        if (!record || record->posList.empty()) problems.push_back("no enemies for wave " + key);
    };
    for (int region = 1; region < kRegionCount; ++region) {
        const std::vector<int>& stages = required.stageWaves[region - 1];
        EXPECT_EQ(getStageIndex(region + 1, 1) - getStageIndex(region, 1), static_cast<int>(stages.size()))
            << "stages of region " << region;
        for (int stage = 1; stage <= static_cast<int>(stages.size()); ++stage) {
            for (int wave = 1; wave <= stages[stage - 1]; ++wave) expectWave(region, stage, wave);
            keys += stages[stage - 1];
        }
    }
    // The endless stage is the last one, and its waves go round and round.
    EXPECT_EQ(getStageIndex(kRegionCount, 1), kStageCount - 1);
    for (int wave = 1; wave <= 2 * required.endlessWaves + 1; ++wave) expectWave(kRegionCount, 1, wave);
    keys += required.endlessWaves;
    EXPECT_TRUE(none(problems));
    EXPECT_EQ(tables().waves().size(), keys) << "wave records no stage reaches";
}

TEST_F(ContentTablesTest, WavesPutExistingClassesOnDistinctFreeTiles)
{
    const std::set<int> waveClasses(required.waveClasses.begin(), required.waveClasses.end());
    Problems problems;
    for (const auto& [key, wave] : tables().waves()) {
        if (wave.unitLevel < 1) problems.push_back(key + ": enemy level " + std::to_string(wave.unitLevel));
        std::set<std::pair<int, int>> taken;
        for (const SpawnPoint& spawn : wave.posList) {
            const int column = spawn.tileX + required.spawnOffset[0];
            const int row = spawn.tileY + required.spawnOffset[1];
            const std::string where = key + " (" + std::to_string(spawn.tileX) + ", " + std::to_string(spawn.tileY) + ")";
            if (!waveClasses.count(spawn.classID) || !tables().findUnitParam(spawn.classID) ||
                !findClassData(spawn.classID)) {
                problems.push_back(where + ": class " + std::to_string(spawn.classID) + " is no enemy");
            }
            if (!required.isFreeEnemyTile(column, row)) problems.push_back(where + ": not a free enemy tile");
            if (!taken.insert({column, row}).second) problems.push_back(where + ": two enemies on the tile");
        }
    }
    EXPECT_TRUE(none(problems));
}

TEST_F(ContentTablesTest, TextsHaveThreeLanguagesWithTheirPrintfArguments)
{
    const std::set<int> texts(required.texts.begin(), required.texts.end());
    Problems problems;
    for (int textId : required.texts) {
        const std::string id = "text " + std::to_string(textId);
        if (!tables().findText(textId)) {
            problems.push_back(id + ": missing");
            continue;
        }
        const auto format = required.textFormats.find(textId);
        for (int language : {kLanguageEnglish, kLanguageKorean, kLanguageJapanese}) {
            const std::string text = tables().text(textId, language);
            const std::string where = id + " in language " + std::to_string(language);
            if (!isShown(text)) problems.push_back(where + ": empty");
            if (format != required.textFormats.end() ? conversions(text) != format->second : hasBareArgument(text)) {
                problems.push_back(where + ": printf arguments \"" + conversions(text) + "\", expected \"" +
                                   (format != required.textFormats.end() ? format->second : "") + "\"");
            }
        }
    }
    for (const auto& [textId, letters] : required.textFormats) {
        if (!texts.count(textId)) problems.push_back("format text " + std::to_string(textId) + " is not required");
    }
    EXPECT_TRUE(none(problems));
}

TEST_F(ContentTablesTest, TheModelsOwnTextLookUpsFindTheirTexts)
{
    Problems problems;
    auto expectShown = [&](const std::string& text, const std::string& what) {
        if (!isShown(text)) problems.push_back(what + ": \"" + text + "\"");
    };
    for (int language : {kLanguageEnglish, kLanguageKorean, kLanguageJapanese}) {
        game()->language = language;
        const std::string in = " in language " + std::to_string(language);
        for (int classId = 1; classId <= kPlayerClassCount; ++classId) {
            expectShown(getClassName(classId), "name of class " + std::to_string(classId) + in);
        }
        for (int skillId = kFirstSkillId; skillId <= kLastSkillId; ++skillId) {
            const SkillInfo skill = getSkillInfo(skillId);
            expectShown(skill.name, "name of skill " + std::to_string(skillId) + in);
            if (skillId <= kLastPlayerSkillId) {
                expectShown(skill.description, "description of skill " + std::to_string(skillId) + in);
            }
        }
        for (const auto& [itemId, info] : tables().items()) {
            // A level-1 item as the save keeps it (its id carries the level).
            const Item* item = Item::createWithRecord({.type = info.ItemType, .itemId = itemId + 1000, .level = 1}, false);
            expectShown(item->name, "name of item " + std::to_string(itemId) + in);
        }
        for (int region = 1; region <= kRegionCount; ++region) {
            expectShown(getStateName(region), "name of region " + std::to_string(region) + in);
        }
        std::vector<std::int32_t> codes = game()->conditionCodes;
        codes.insert(codes.end(), {0, 2001, 2002, 2003, 2004});
        for (std::int32_t code : codes) expectShown(getMacroName(code), "name of macro " + std::to_string(code) + in);
    }
    EXPECT_TRUE(none(problems));
}

TEST_F(ContentTablesTest, DesignTableGivesTheWavesEnemyLevels)
{
    std::map<int, std::pair<int, int>> found;
    for (const auto& [key, wave] : tables().waves()) {
        const auto [levels, first] = found.try_emplace(std::stoi(key), wave.unitLevel, wave.unitLevel);
        levels->second.first = std::min(levels->second.first, wave.unitLevel);
        levels->second.second = std::max(levels->second.second, wave.unitLevel);
    }
    EXPECT_EQ(designedEnemyLevels(GAME_DESIGN_TABLE), found);
}

} // namespace
