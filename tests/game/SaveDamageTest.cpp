// Damaged, missing and foreign save files never cost more than the last
// save: loading falls back to the newest copy that reads, sets aside what it
// passed over, and starts a new game only when nothing reads. A record that
// fails its checks costs that record only.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SaveTestSupport.h"
#include "game/save/SaveSlot.h"

namespace {

using gametest::SaveTest;
using Files = std::vector<std::string>;
namespace fs = std::filesystem;

class SaveDamageTest : public SaveTest
{
protected:
    // Two saves: gold 100, then gold 200 (the previous generation holds 100).
    void saveTwice()
    {
        UserData* data = UserData::getInstance();
        data->gold = 100;
        ASSERT_TRUE(data->save(kSaveKindSlot));
        data->gold = 200;
        ASSERT_TRUE(data->save(kSaveKindSlot));
        UserData::destroyInstance();
    }

    void truncate(const std::string& path, std::size_t length)
    {
        setFileBytes(path, fileBytes(path).substr(0, length));
    }

    // Flips a bit of the value at `index` of the stream; the whole cipher
    // block around it decrypts to other bytes.
    void flipValue(const std::string& path, std::size_t index)
    {
        std::string bytes = fileBytes(path);
        ASSERT_LT(index * 4, bytes.size());
        bytes[index * 4] ^= 0x10;
        setFileBytes(path, bytes);
    }

    // Where the new game's stream holds the roster count: 12 values, 85
    // stage pairs, 8 quick-slot values, 6 owned codes and their count, 5
    // empty formations, the inventory count and 8 items.
    static constexpr std::size_t kRosterCountIndex = 12 + 170 + 8 + 7 + 5 + 1 + 8 * 12;

    std::string previousPath() const { return previousGenerationPath(slotPath()); }
};

TEST_F(SaveDamageTest, DamagedSlotFilesFallBack)
{
    const std::size_t newGameBytes = [this] {
        saveTwice();
        return fileBytes(slotPath()).size();
    }();
    ASSERT_GT(newGameBytes, 1000u);

    struct Case
    {
        std::string name;
        std::function<void()> damage;
        double gold;
        Files files;
    };
    // The copy that loaded is written back as the slot at once, so two good
    // copies stand beside the damaged one set aside.
    const Files fellBack = {"saveData.sav", "saveData.sav.previous", "saveData.sav.unreadable"};
    std::vector<Case> cases = {
        {"intact", [] {}, 200, {"saveData.sav", "saveData.sav.previous"}},
        {"empty", [&] { truncate(slotPath(), 0); }, 100, fellBack},
        {"last block flipped", [&] { flipValue(slotPath(), newGameBytes / 4 - 1); }, 100, fellBack},
        {"roster count flipped", [&] { flipValue(slotPath(), kRosterCountIndex); }, 100, fellBack},
        // The first unit's class, id, level and kills share a block: the
        // file still parses, but its check tells the damage.
        {"unit class flipped", [&] { flipValue(slotPath(), kRosterCountIndex + 1); }, 100, fellBack},
        {"written with another key",
         [&] {
             const SaveFileBytes ours = readSaveFile(slotPath());
             ember::UserDefault::getInstance()->setStringForKey(kSettingSaveKey, "other key");
             writeSaveFile(slotPath(), ours.plain);
             ember::UserDefault::getInstance()->setStringForKey(kSettingSaveKey, kDefaultSaveKey);
         },
         100, fellBack},
        {"larger than any save", [&] { setFileBytes(slotPath(), std::string(5 << 20, 'x')); }, 100, fellBack},
        {"a folder in its place",
         [&] {
             fs::remove(slotPath());
             fs::create_directory(slotPath());
         },
         100, fellBack},
        {"only the previous generation", [&] { fs::remove(slotPath()); }, 100,
         {"saveData.sav", "saveData.sav.previous"}},
        {"both damaged",
         [&] {
             truncate(slotPath(), 100);
             flipValue(previousPath(), newGameBytes / 4 - 1);
         },
         0, {"saveData.sav", "saveData.sav.previous.unreadable", "saveData.sav.unreadable"}},
        {"nothing there",
         [&] {
             fs::remove(slotPath());
             fs::remove(previousPath());
         },
         0, {"saveData.sav"}},
    };
    for (const std::size_t length : {1ul, 15ul, 16ul, 39ul, 40ul, 41ul, 100ul, 1000ul, newGameBytes / 2,
                                     newGameBytes - 16, newGameBytes - 1}) {
        cases.push_back({"cut to " + std::to_string(length) + " bytes", [&, length] { truncate(slotPath(), length); },
                         100, fellBack});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(saveFolder());
        saveTwice();
        c.damage();
        testing::internal::CaptureStdout();
        const UserData* data = UserData::getInstance();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(data->getGold(), c.gold);
        EXPECT_EQ(saveFiles(), c.files);
        if (c.gold == 0 && c.files.size() > 1) {
            EXPECT_NE(log.find("a new game starts"), std::string::npos) << log;
        }
        if (c.files == fellBack) {
            EXPECT_NE(log.find("cannot be read"), std::string::npos) << log;
        }
        UserData::destroyInstance();
        // The slot file itself now holds what was loaded.
        EXPECT_EQ(readSaveFile(slotPath()).status, SaveFileBytes::Status::kRead);
        EXPECT_EQ(UserData::getInstance()->getGold(), c.gold);
        EXPECT_EQ(saveFiles(), c.files);
        UserData::destroyInstance();
    }
}

TEST_F(SaveDamageTest, NewestReadableCopyWins)
{
    // Slot saved (gold 100), gate copy (gold 150), slot saved again (gold
    // 200): when the slot breaks, the gate copy is newer than the slot's
    // previous generation.
    UserData* data = UserData::getInstance();
    data->gold = 100;
    data->save(kSaveKindSlot);
    data->gold = 150;
    data->save(kSaveKindGateCopy);
    const auto gateTime = fs::last_write_time(getSavePath(kSaveKindGateCopy));
    fs::last_write_time(slotPath(), gateTime - std::chrono::seconds(10));
    data->gold = 200;
    data->save(kSaveKindSlot);
    EXPECT_LT(fs::last_write_time(previousPath()), gateTime);
    UserData::destroyInstance();

    truncate(slotPath(), 64);
    EXPECT_EQ(UserData::getInstance()->getGold(), 150.0);
    UserData::destroyInstance();

    // With the slot (now the gate copy's bytes again) and the gate copy
    // broken, the slot's previous generation serves.
    truncate(slotPath(), 64);
    truncate(getSavePath(kSaveKindGateCopy), 64);
    EXPECT_EQ(UserData::getInstance()->getGold(), 100.0);
}

TEST_F(SaveDamageTest, RecordsThatFailTheirChecks)
{
    // A unit of no player class and an item the tables lack.
    SaveSlot slot = *UserData::getInstance();
    slot.roster[1].classId = 99;
    slot.inventory[2].itemId = 11077;
    slot.roster[0].equipment[3] = {.type = 4, .itemId = 41999, .level = 1};
    slot.quickSlotItem[0] = 77;
    slot.currentFormation = 7;
    slot.nextUnitId = 10002;
    UserData::destroyInstance();
    ASSERT_TRUE(writeSaveFile(slotPath(), encodeSaveSlot(slot)));

    // With nothing cleaner to fall back to, the file is used without them.
    testing::internal::CaptureStdout();
    const UserData* data = UserData::getInstance();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(data->roster.size(), 3u);
    EXPECT_EQ(data->getUnitRecord(10002).unitId, kMissingUnitId);
    EXPECT_EQ(data->inventory.size(), 7u);
    EXPECT_EQ(data->roster[0].equipment[3], ItemRecord{});
    EXPECT_EQ(data->quickSlotItem[0], 0);
    EXPECT_EQ(data->currentFormation, 0);
    EXPECT_EQ(data->nextUnitId, 10005);
    for (const char* line : {"class 99", "item 11077", "item 41999", "quick slot 1", "current formation 7",
                             "next unit id"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(saveFiles(), Files{"saveData.sav"});

    EXPECT_TRUE(data->recordsLeftOutOnLoad);

    // A clean previous generation does not win over the newer file: the
    // file that reads is the player's progress, without those records.
    UserData::destroyInstance();
    fs::remove_all(saveFolder());
    saveTwice();
    ASSERT_TRUE(writeSaveFile(slotPath(), encodeSaveSlot(slot)));
    testing::internal::CaptureStdout();
    EXPECT_EQ(reload()->roster.size(), 3u);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("cannot be read"), std::string::npos);
    EXPECT_EQ(saveFiles(), (Files{"saveData.sav", "saveData.sav.previous"}));
}

// An update drops an item the newest saves hold: the loader keeps those
// saves and leaves out the item, rather than going back to an older copy.
TEST_F(SaveDamageTest, ARefusedRecordNeverMakesAnOlderCopyWin)
{
    UserData* data = UserData::getInstance();
    data->gold = 100;
    ASSERT_TRUE(data->save(kSaveKindGateCopy));
    data->gold = 5000;
    data->rankPoints = 999;
    data->inventory.push_back({.type = kItemHead, .itemId = 19999, .level = 1});
    ASSERT_TRUE(data->save(kSaveKindSlot));
    data->gold = 6000;
    ASSERT_TRUE(data->save(kSaveKindSlot));
    const auto now = fs::last_write_time(slotPath());
    fs::last_write_time(getSavePath(kSaveKindGateCopy), now - std::chrono::hours(24));
    fs::last_write_time(previousPath(), now - std::chrono::hours(1));
    const Files allKept = {"saveData.sav", "saveData.sav.previous", "saveDataGate.sav"};

    testing::internal::CaptureStdout();
    data = reload();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(data->getGold(), 6000.0);
    EXPECT_EQ(data->rankPoints, 999);
    EXPECT_EQ(data->inventory.size(), 8u);
    EXPECT_TRUE(data->recordsLeftOutOnLoad);
    EXPECT_NE(log.find("saveData.sav: inventory: item 19999"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot be read"), std::string::npos) << log;
    EXPECT_EQ(saveFiles(), allKept);

    // The next save holds only what was kept; after it, nothing is left out.
    data->gold = 7000;
    ASSERT_TRUE(data->save(kSaveKindSlot));
    data = reload();
    EXPECT_EQ(data->getGold(), 7000.0);
    EXPECT_FALSE(data->recordsLeftOutOnLoad);

    // A slot that does not read gives way to the newest file that does,
    // refused records or not: its previous generation, not the gate copy.
    UserData::destroyInstance();
    truncate(slotPath(), 64);
    data = reload();
    EXPECT_EQ(data->getGold(), 6000.0);
    EXPECT_TRUE(data->recordsLeftOutOnLoad);
    EXPECT_EQ(saveFiles(),
              (Files{"saveData.sav", "saveData.sav.previous", "saveData.sav.unreadable", "saveDataGate.sav"}));
    // The slot written back is the loaded copy's own bytes: the record this
    // version leaves out is still in it.
    EXPECT_TRUE(reload()->recordsLeftOutOnLoad);
}

TEST_F(SaveDamageTest, ADamagedSlotIsNeverKeptAsThePreviousGeneration)
{
    saveTwice();
    UserData* data = UserData::getInstance();
    EXPECT_EQ(data->getGold(), 200.0);
    // Damaged while the game runs: the next save sets it aside instead of
    // keeping it as the previous generation.
    truncate(slotPath(), 50);
    data->gold = 300;
    ASSERT_TRUE(data->save(kSaveKindSlot));
    EXPECT_EQ(saveFiles(), (Files{"saveData.sav", "saveData.sav.previous", "saveData.sav.unreadable"}));
    EXPECT_EQ(reload()->getGold(), 300.0);
    UserData::destroyInstance();
    fs::remove(slotPath());
    EXPECT_EQ(reload()->getGold(), 100.0);
}

// A save killed at any point of its write leaves the last finished save
// loadable.
TEST_F(SaveDamageTest, SaveKilledMidWrite)
{
    for (const SaveWritePoint point : {SaveWritePoint::kNewBytesSynced, SaveWritePoint::kPreviousKept}) {
        SCOPED_TRACE(static_cast<int>(point));
        fs::remove_all(saveFolder());
        saveTwice();
        UserData::getInstance()->gold = 300;

        ASSERT_TRUE(gametest::killedInChild([point] {
            setSaveWriteHook([point](SaveWritePoint reached) {
                if (reached == point) ::raise(SIGKILL);
            });
            UserData::getInstance()->save(kSaveKindSlot);
        }));

        EXPECT_EQ(reload()->getGold(), 200.0);
        // The next save goes through as usual.
        UserData::getInstance()->gold = 400;
        ASSERT_TRUE(UserData::getInstance()->save(kSaveKindSlot));
        EXPECT_EQ(reload()->getGold(), 400.0);
        fs::remove(slotPath());
        EXPECT_EQ(reload()->getGold(), 200.0);
        UserData::destroyInstance();
    }
}

// A value changed on disk that still reads as a save (gold, here) is told
// by the check: the previous copy is loaded, the changed file set aside, and
// the player told once.
TEST_F(SaveDamageTest, AChangedValueThatStillReadsFallsBackToThePreviousCopy)
{
    saveTwice();
    SaveFileBytes file = readSaveFile(slotPath());
    ASSERT_EQ(file.status, SaveFileBytes::Status::kRead);
    ASSERT_EQ(file.plain[0], 200);
    file.plain[0] = 0xC8 ^ 0x01;
    ASSERT_TRUE(writeSaveFile(slotPath(), file.plain));
    ASSERT_TRUE(decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr).problem.find("check") !=
                std::string::npos);

    testing::internal::CaptureStdout();
    UserData* data = reload();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(data->getGold(), 100.0);
    EXPECT_TRUE(data->olderCopyLoaded);
    EXPECT_EQ(saveFiles(), (Files{"saveData.sav", "saveData.sav.previous", "saveData.sav.unreadable"}));
    EXPECT_NE(log.find("the check does not match"), std::string::npos) << log;

    // Told once: the next start loads the same copy with nothing to tell.
    EXPECT_EQ(reload()->getGold(), 100.0);
    EXPECT_FALSE(UserData::getInstance()->olderCopyLoaded);
}

TEST_F(SaveDamageTest, AFileWrittenBeforeTheCheckStillLoads)
{
    SaveSlot slot = *UserData::getInstance();
    slot.gold = 4321;
    slot.roster[2].name = "Old";
    slot.lastGrantedBattle = 0;
    std::vector<std::uint8_t> older = encodeSaveSlot(slot);
    // The stream as it ended before the check: at its end mark (without
    // the check mark and the check; a slot that never granted a battle has
    // nothing else after the mark).
    constexpr std::size_t kAfterTheEnd = 2 * 4;
    older.resize(older.size() - kAfterTheEnd);
    ASSERT_EQ(SaveReader(older.data() + older.size() - 4, 4).next(), kStreamEndMark);
    UserData::destroyInstance();
    ASSERT_TRUE(writeSaveFile(slotPath(), older));

    UserData* data = UserData::getInstance();
    EXPECT_EQ(data->getGold(), 4321.0);
    EXPECT_EQ(data->roster[2].name, "Old");
    EXPECT_FALSE(data->olderCopyLoaded);
    EXPECT_FALSE(data->recordsLeftOutOnLoad);
    EXPECT_EQ(saveFiles(), Files{"saveData.sav"});
    // Its next save carries the check.
    ASSERT_TRUE(data->save(kSaveKindSlot));
    EXPECT_EQ(readSaveFile(slotPath()).plain.size(), (older.size() + kAfterTheEnd + 15) / 16 * 16);
}

// Every save killed halfway leaves a temporary file beside the slot; the
// next start of the game removes them, and only them.
TEST_F(SaveDamageTest, NoTemporaryFileOutlivesAStartUp)
{
    saveTwice();
    for (const SaveWritePoint point : {SaveWritePoint::kNewBytesSynced, SaveWritePoint::kPreviousKept}) {
        UserData::getInstance()->gold = 300;
        ASSERT_TRUE(gametest::killedInChild([point] {
            setSaveWriteHook([point](SaveWritePoint reached) {
                if (reached == point) ::raise(SIGKILL);
            });
            UserData::getInstance()->save(kSaveKindSlot);
        }));
    }
    // A write of a process still running is left alone.
    const std::string running = slotPath() + ".tmp" + std::to_string(::getppid()) + "-0";
    setFileBytes(running, "in flight");
    const auto temporaries = [this] {
        Files found;
        for (const std::string& name : saveFiles()) {
            if (name.find(".tmp") != std::string::npos) found.push_back(name);
        }
        return found;
    };
    ASSERT_EQ(temporaries().size(), 3u) << ::testing::PrintToString(saveFiles());

    testing::internal::CaptureStdout();
    EXPECT_EQ(reload()->getGold(), 200.0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(temporaries(), Files{fs::path(running).filename().string()});
    EXPECT_NE(log.find("left by an interrupted write; removed"), std::string::npos) << log;
    EXPECT_EQ(saveFiles().size(), 3u) << ::testing::PrintToString(saveFiles());
}

// Keeping the previous generation writes nothing: it is the replaced file
// itself under another name, so a disk with room for the new slot only
// still keeps it up with the last save.
TEST_F(SaveDamageTest, ThePreviousGenerationIsTheReplacedFileItself)
{
    UserData* data = UserData::getInstance();
    for (const double gold : {100.0, 200.0, 300.0}) {
        struct stat before {};
        const bool hadSlot = ::stat(slotPath().c_str(), &before) == 0;
        const std::string oldBytes = hadSlot ? fileBytes(slotPath()) : "";
        data->gold = gold;
        ASSERT_TRUE(data->save(kSaveKindSlot));
        if (!hadSlot) continue;
        struct stat previous {};
        ASSERT_EQ(::stat(previousPath().c_str(), &previous), 0);
        EXPECT_EQ(previous.st_ino, before.st_ino) << gold;
        EXPECT_EQ(fileBytes(previousPath()), oldBytes) << gold;
    }
    EXPECT_EQ(reload()->getGold(), 300.0);
    fs::remove(slotPath());
    EXPECT_EQ(reload()->getGold(), 200.0);
}

} // namespace
