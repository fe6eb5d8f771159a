// The slot's file: its exact layout, round trips of new and full slots, the
// key setting, and where the files go.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SaveTestSupport.h"
#include "ember/platform/PlatformFiles.h"
#include "game/save/SaveSlot.h"
#include "game/save/SaveStream.h"

namespace {

using gametest::SaveTest;
using Values = std::vector<std::int32_t>;

// Checks that a save slot reaches its file in an exact layout and comes back the same. A fixture
// builds a small slot and, by hand, the list of values it must be written as. Most tests fill the
// shared UserData instance, save it, and compare what a reload or the file itself gives. The rest
// cover lists that are too long, file names, the key setting and copies sent to and from the
// cloud.
void append(Values& to, const Values& values)
{
    to.insert(to.end(), values.begin(), values.end());
}

void appendRepeated(Values& to, std::int32_t value, int count)
{
    to.insert(to.end(), count, value);
}

// Holds the same small slot twice, as a structure and as the values of its file. A change to one
// needs the matching change to the other, or the layout test fails.
class SaveFileTest : public SaveTest
{
protected:
    // A small slot: one unit, one item, one formation of two entries.
    static SaveSlot smallSlot()
    {
        SaveSlot slot;
        // Too large for one 32-bit value, so the file splits it at a billion: the remainder
        // 500'000'123 comes first in the stream, and the 2 stands near its end.
        slot.gold = 2'500'000'123.0;
        slot.formationCapacity = 8;
        slot.rankPoints = 1234;
        slot.rankLevel = 2;
        slot.nextUnitId = 10002;
        slot.tutorialProgress = 26;
        slot.hireStep = 3;
        slot.reserved = {1, 1, 0, -1};
        slot.currentFormation = 0;
        slot.deepWaveRecord = 17;
        slot.blessCount = 49;
        slot.stageBestWave.fill(-1);
        slot.stageBestTime.fill(-1);
        slot.stageBestWave[0] = 5;
        slot.stageBestTime[0] = 95;
        slot.quickSlotItem = {5001, 0, 0, 0};
        slot.quickSlotCount = {3, 0, 0, 0};
        slot.ownedMacroCodes = {0, 1102};
        // The second entry names unit 10009, which the roster does not hold; decoding must keep
        // it, since the whole slot is compared.
        slot.formations[0] = {{1, 10001, 1, 2}, {1, 10009, 3, 4}};
        slot.inventory = {{.type = 3, .itemId = 32001, .weaponType = 1, .level = 2, .reqLevel = 95, .hp = 0,
                           .attack = 170, .magic = 0, .defence = 0, .magicDefence = 0, .speed = 0,
                           .specialSkill = 0}};
        UnitRecord unit;
        unit.classLevels[0] = 4;
        unit.classId = 1;
        unit.level = 4;
        unit.unitId = 10001;
        unit.killCount = 9;
        unit.growth = {3.1f, -0.2f, 0, 0, 0, 0, 1.5f};
        unit.skills = {0, 2001};
        unit.name = "Ann";
        unit.equipment[0] = {.type = 1, .itemId = 11001, .level = 1, .reqLevel = 1, .hp = 20, .defence = 1};
        unit.conditions = {1102, 0, 0, 0, 0};
        unit.actions = {2001, 0, 0, 0, 0};
        slot.roster = {unit};
        slot.arenaEnterCount = 7;
        slot.arenaEnterTime = 4242;
        slot.macroFolders[9].slots[4] = {1103, 2002};
        slot.arenaAccountId = "id";
        slot.nickname = "Nk";
        slot.arenaComment = "";
        slot.nation = "kr";
        slot.lastGrantedBattle = 6;
        return slot;
    }

    // The same slot written out by hand, value by value.
    static Values smallSlotValues()
    {
        // Only the first two reserved values stand here, after the hire step; the other two follow
        // the roster. The closing 5 and 95 are the first stage's wave and time.
        Values v{500'000'123, 8, 1234, 2, 10002, 26, 3, 1, 1, 0, 17, 49, 5, 95};
        // The other 84 stages, each as a wave and time pair.
        for (int stage = 1; stage < 85; ++stage) append(v, {-1, -1});
        append(v, {5001, 0, 0, 0, 3, 0, 0, 0});
        append(v, {2, 0, 1102});
        // Each formation is a count followed by four values per entry; the closing four zeros are
        // the counts of the empty formations.
        append(v, {2, 1, 10001, 1, 2, 1, 10009, 3, 4, 0, 0, 0, 0});
        append(v, {1, 3, 2, 32001, 1, 95, 170, 0, 0, 0, 0, 0, 0});
        // After the roster count come class, id, level and kills. Growth is kept in tenths: 3.1
        // becomes 31, -0.2 becomes -2. The last 4 begins the 25 class levels, and the zeros below
        // complete them.
        append(v, {1, 1, 10001, 4, 9, 31, -2, 0, 0, 0, 0, 15, 4});
        appendRepeated(v, 0, 24);
        append(v, {2, 0, 2001});
        // Items have an order of their own in the file: level comes before the item id, and hp is
        // the tenth value, after the defences. The 36 zeros below are three empty equipment places
        // of 12 values each.
        append(v, {1, 1, 11001, 0, 1, 0, 0, 1, 0, 20, 0, 0});
        appendRepeated(v, 0, 36);
        // Five conditions and five actions have no count in front, because their number is fixed.
        append(v, {1102, 0, 0, 0, 0, 2001, 0, 0, 0, 0});
        // A string is its length with the closing zero counted, then one value per character. An
        // empty string is therefore 1, 0, as the arena comment below shows.
        append(v, {4, 'A', 'n', 'n', 0});
        append(v, {0, 0, -1, 7, 4242});
        // Ten folders of five slots take 100 values; only the last pair is filled, so 98 zeros
        // come first.
        appendRepeated(v, 0, 98);
        append(v, {1103, 2002});
        append(v, {3, 'i', 'd', 0, 3, 'N', 'k', 0, 1, 0, 3, 'k', 'r', 0});
        appendRepeated(v, 0, 10);
        append(v, {2});
        appendRepeated(v, 0, 100);
        append(v, {2016});
        return v;
    }

    // The slot's fields as saved, from the running instance.
    static const SaveSlot& saved(const UserData* data) { return *data; }
};

TEST_F(SaveFileTest, SmallSlotLayout)
{
    const Values expected = smallSlotValues();
    // The last granted battle's number after the check.
    const std::vector<std::uint8_t> sealed = gametest::sealedStreamBytes(expected, {6});
    EXPECT_EQ(encodeSaveSlot(smallSlot()), sealed);
    // Files of older games, without the number or without the check, read
    // the same but for the number.
    SaveSlot older = smallSlot();
    // The streams read below do not carry the number, and decoding then gives 0.
    older.lastGrantedBattle = 0;
    // A slot that never granted a result writes no tail.
    EXPECT_EQ(encodeSaveSlot(older), gametest::sealedStreamBytes(expected));
    for (const auto& bytes : {gametest::sealedStreamBytes(expected), gametest::streamBytes(expected)}) {
        const SaveSlotDecoding decoding = decodeSaveSlot(bytes.data(), bytes.size(), nullptr);
        EXPECT_TRUE(decoding.readable) << decoding.problem;
        EXPECT_EQ(decoding.slot, older);
    }

    UserData* data = UserData::getInstance();
    // Replaces only the SaveSlot part of the running instance.
    static_cast<SaveSlot&>(*data) = smallSlot();
    ASSERT_TRUE(data->save(kSaveKindSlot));
    const std::string file = fileBytes(slotPath());
    ASSERT_EQ(file.size() % 16, 0u);
    // Rounds up to whole cipher blocks: 20 bytes would take (20 + 15) / 16 * 16 = 32.
    ASSERT_EQ(file.size(), (sealed.size() + 15) / 16 * 16);
    // The first block with the default key, as AES-256 gives it.
    const char firstBlock[] = "\xea\xdf\x5c\x1f\xb8\x0c\xde\x7a\xd7\xed\x5f\x47\x79\x53\x3e\xd4";
    EXPECT_EQ(file.substr(0, 16), std::string(firstBlock, 16));

    // A second opinion on the whole file from the openssl command.
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
        // Skipping leaves the test here, but the checks above have already run.
        GTEST_SKIP() << "the openssl command is not installed; its decryption is not compared";
    }
    const std::string plainPath = dir.file("plain.bin");
    // The key: "marblesw" and 24 zero bytes.
    const std::string command = "openssl enc -d -aes-256-ecb -nopad -K "
                                "6d6172626c657377000000000000000000000000000000000000000000000000 -in '" +
                                slotPath() + "' -out '" + plainPath + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The decrypted file still ends in its padding, so the expected bytes need the same zeros.
    std::vector<std::uint8_t> padded = sealed;
    padded.resize(file.size(), 0);
    EXPECT_EQ(fileBytes(plainPath), std::string(padded.begin(), padded.end()));
}

TEST_F(SaveFileTest, NewGameComesBackUnchanged)
{
    UserData* data = UserData::getInstance();
    // A copy, because saved() returns a reference into the instance that reload() replaces.
    const SaveSlot before = saved(data);
    // Nothing is saved explicitly: starting a new game writes the slot by itself.
    UserData* loaded = reload();
    EXPECT_EQ(saved(loaded), before);
    EXPECT_EQ(fileBytes(slotPath()).size() % 16, 0u);
}

TEST_F(SaveFileTest, FullSlotComesBackUnchanged)
{
    UserData* data = UserData::getInstance();
    SaveSlot full = smallSlot();
    full.roster.clear();
    for (std::int32_t i = 0; i < kMaxRosterUnits; ++i) {
        UnitRecord unit = smallSlot().roster[0];
        unit.unitId = 10001 + i;
        // Class ids run from 1 to 25 and start over at the 26th unit.
        unit.classId = 1 + i % 25;
        unit.level = 9999 - i;
        unit.classLevels.fill(i);
        // Whole tenths, the finest step the file keeps, from -3.0 for the first unit to 31.9 for
        // the last.
        for (int stat = 0; stat < 7; ++stat) unit.growth[stat] = static_cast<float>(i * 7 + stat - 30) / 10.0f;
        // The length differs from unit to unit (40 to 89), so a wrong count would shift what
        // follows.
        unit.skills.assign(40 + i, 2100 + i);
        // Bytes above 0x7F must survive being stored as 32-bit values.
        unit.name = "Unit \xED\x95\x9C " + std::to_string(i);
        unit.equipment[2] = {.type = 3, .itemId = 35112, .weaponType = 10, .level = 5, .attack = 400};
        unit.equipment[3] = {.type = 4, .itemId = 41005, .level = 1, .speed = 1, .specialSkill = 17};
        full.roster.push_back(unit);
    }
    // One past the last unit's id, 10050; loading raises a number that is too low, and the slots
    // would then differ.
    full.nextUnitId = 10051;
    full.inventory.assign(kMaxInventoryItems, smallSlot().inventory[0]);
    // An empty item in the middle must keep its place.
    full.inventory[100] = {};
    for (auto& formation : full.formations) formation.assign(12, {3, 10007, 5, 6});
    // Folder i fills slot i % 5, so swapped folders or slots would show.
    for (int i = 0; i < kMacroFolderCount; ++i) full.macroFolders[i].slots[i % 5] = {1101 + i, 2001 + i};
    full.ownedMacroCodes.assign(300, 1401);
    full.arenaComment = std::string(kMaxSavedStringBytes, 'c');
    full.reserved = {7, -8, 9, 10};
    full.lastGrantedBattle = 123'456;
    // Splits into 1999 billions and a remainder of 999'999'999.
    full.gold = 1'999'999'999'999.0;
    full.currentFormation = 4;
    static_cast<SaveSlot&>(*data) = full;
    ASSERT_TRUE(data->save(kSaveKindSlot));

    const UserData* loaded = reload();
    EXPECT_EQ(saved(loaded), full);
    EXPECT_EQ(loaded->rankTier, 10000);
}

// The screens never make a list longer than the file keeps; should one,
// the save names what it cuts off.
TEST_F(SaveFileTest, ListsBeyondTheirBoundsAreCutWithALogLine)
{
    UserData* data = UserData::getInstance();
    data->inventory.assign(kMaxInventoryItems + 10, smallSlot().inventory[0]);
    data->roster.assign(kMaxRosterUnits + 5, smallSlot().roster[0]);
    for (std::size_t i = 0; i < data->roster.size(); ++i) data->roster[i].unitId = 10001 + static_cast<int>(i);
    data->nextUnitId = 10100;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(data->save(kSaveKindSlot));
    const std::string log = testing::internal::GetCapturedStdout();
    // The limits 250 and 50 are spelled out in these texts and must follow the constants.
    EXPECT_NE(log.find("260 inventory items, 250 kept"), std::string::npos) << log;
    EXPECT_NE(log.find("55 roster units, 50 kept"), std::string::npos) << log;

    const UserData* loaded = reload();
    EXPECT_EQ(loaded->inventory.size(), static_cast<std::size_t>(kMaxInventoryItems));
    EXPECT_EQ(loaded->roster.size(), static_cast<std::size_t>(kMaxRosterUnits));
}

TEST_F(SaveFileTest, FilesLiveInTheSaveFolder)
{
    UserData* data = UserData::getInstance();
    ASSERT_TRUE(data->save(kSaveKindGateCopy));
    data->addGold(5);
    ASSERT_TRUE(data->save(kSaveKindSlot));
    // The slot kept the copy it replaced; kinds holding other records are
    // never written with a slot.
    EXPECT_FALSE(data->save(kSaveKindReward));
    EXPECT_FALSE(data->save(kSaveKindBattle));
    EXPECT_FALSE(data->save(9));
    EXPECT_EQ(saveFiles(), (std::vector<std::string>{"saveData.sav", "saveData.sav.previous", "saveDataGate.sav"}));
    // Kinds that a slot save refuses still have paths of their own.
    EXPECT_EQ(getSavePath(kSaveKindBattle), saveFolder() + "/tempData.sav");
    EXPECT_EQ(getSavePath(kSaveKindReward), saveFolder() + "/tempReward.sav");
    EXPECT_EQ(getSavePath(0), "");

    // Without a folder of its own the game uses the per-user data folder.
    setSaveFolder("");
    EXPECT_EQ(getSaveFolder(), ember::platform::userDataFolder());
}

TEST_F(SaveFileTest, KeyComesFromTheSettings)
{
    EXPECT_EQ(saveKeyString(), "marbleswanquaydrum_volkatepiny");
    UserData* data = UserData::getInstance();
    data->addGold(77);
    ember::UserDefault::getInstance()->setStringForKey(kSettingSaveKey, "marblesw-shorter");
    ASSERT_TRUE(data->save(kSaveKindSlot));
    // Key strings that share their first eight characters share the key.
    EXPECT_EQ(reload()->getGold(), 77.0);

    UserData::destroyInstance();
    ember::UserDefault::getInstance()->setStringForKey(kSettingSaveKey, "another key");
    const SaveFileBytes file = readSaveFile(slotPath());
    ASSERT_EQ(file.status, SaveFileBytes::Status::kRead);
    // Reading with the wrong key succeeds, because the cipher cannot tell; it is the decoder that
    // refuses the bytes.
    EXPECT_FALSE(decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr).readable);

    // An empty setting falls back to the default key.
    ember::UserDefault::getInstance()->setStringForKey(kSettingSaveKey, "");
    EXPECT_EQ(saveKeyString(), kDefaultSaveKey);
}

TEST_F(SaveFileTest, CloudCopiesPassThroughTheCipher)
{
    // Records what an upload hands over, so the test can inspect it and later send it back.
    struct CloudServices : RecordedServices
    {
        std::vector<std::uint8_t> bytes;
        std::int32_t kind = 0;
        bool saveSlotToCloud(const std::vector<std::uint8_t>& plain, std::int32_t slotKind) override
        {
            bytes = plain;
            kind = slotKind;
            return true;
        }
    } cloud;
    setGameServices(&cloud);

    UserData* data = UserData::getInstance();
    data->addGold(300);
    data->save(kSaveKindSlot);
    EXPECT_TRUE(data->uploadFileToCloud(kSaveKindSlot));
    EXPECT_EQ(cloud.kind, kSaveKindSlot);
    // The upload is the decrypted file with its padding, hence the equal size; the decoder accepts
    // the zeros at the end.
    ASSERT_EQ(cloud.bytes.size(), fileBytes(slotPath()).size());
    EXPECT_EQ(decodeSaveSlot(cloud.bytes.data(), cloud.bytes.size(), nullptr).slot.gold, 300.0);

    // The cloud's copy comes back as the slot; the local one stays as the
    // previous generation.
    data->addGold(1000);
    // The slot now holds 1300, which the cloud's 300 pushes into the previous generation.
    data->save(kSaveKindSlot);
    EXPECT_TRUE(
        UserData::writeFileFromCloud(cloud.bytes.data(), static_cast<std::int32_t>(cloud.bytes.size()), kSaveKindSlot));
    EXPECT_EQ(reload()->getGold(), 300.0);
    UserData::destroyInstance();
    std::filesystem::remove(slotPath());
    EXPECT_EQ(reload()->getGold(), 1300.0);

    // A missing file uploads nothing.
    cloud.kind = 0;
    // The kind was reset to 0 first, so finding it still 0 shows that the service was not called.
    EXPECT_FALSE(UserData::getInstance()->uploadFileToCloud(kSaveKindGateCopy));
    EXPECT_EQ(cloud.kind, 0);
    // The recorder lives only in this test, so the fixture's services go back before it is
    // destroyed.
    setGameServices(&services);
}

} // namespace
