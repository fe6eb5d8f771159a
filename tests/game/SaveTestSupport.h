// Helpers of the save tests: the game-model fixture with the save files in
// a temp folder, the starting items and texts in the tables, and a clock
// the tests set.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "GameTestSupport.h"
#include "game/save/ArenaData.h"
#include "game/save/SaveFiles.h"
#include "game/save/SaveSlot.h"
#include "game/save/SaveStream.h"
#include "game/save/UserData.h"

namespace gametest {

// Stream values as the bytes a save file holds before encryption.
inline std::vector<std::uint8_t> streamBytes(const std::vector<std::int32_t>& values)
{
    SaveWriter writer;
    for (const std::int32_t value : values) writer.put(value);
    return writer.bytes();
}

// The bytes followed by the CRC-32 of them all.
inline std::vector<std::uint8_t> withCheck(std::vector<std::uint8_t> bytes)
{
    const auto crc = static_cast<std::int32_t>(::crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    const std::vector<std::uint8_t> check = streamBytes({crc});
    bytes.insert(bytes.end(), check.begin(), check.end());
    return bytes;
}

// A stream that ends at its end mark, sealed as the game writes it: when
// given, the values after the end mark (the tail mark, their count, the
// values); then the check mark and the CRC-32 of every byte before the
// check.
inline std::vector<std::uint8_t> sealedStreamBytes(std::vector<std::int32_t> values,
                                                   const std::vector<std::int32_t>& tail = {})
{
    if (!tail.empty()) {
        values.push_back(kStreamTailMark);
        values.push_back(static_cast<std::int32_t>(tail.size()));
        values.insert(values.end(), tail.begin(), tail.end());
    }
    values.push_back(kStreamCheckMark);
    return withCheck(streamBytes(values));
}

// Runs `work` in a child process, as the game would run it, and succeeds
// when the child was killed there (a save hook in `work` raises SIGKILL at
// the point under test). The files the child wrote are what a restart finds.
inline ::testing::AssertionResult killedInChild(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child < 0) return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        work();
        ::_exit(3);
    }
    int status = 0;
    pid_t done = 0;
    for (int wait = 0; wait < 2000 && done == 0; ++wait) {
        done = ::waitpid(child, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return ::testing::AssertionFailure() << "the child did not finish";
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the child ended with status " << status;
}

// From block on, writes of one save file fail when they reach the point,
// as on a full or broken disk: the new file cannot take the old one's place
// (a folder holds its name). Unblocking brings the old file back.
class SaveWriteBlock
{
public:
    SaveWriteBlock() = default;
    SaveWriteBlock(const SaveWriteBlock&) = delete;
    SaveWriteBlock& operator=(const SaveWriteBlock&) = delete;
    ~SaveWriteBlock() { unblock(); }

    void block(const std::string& path, SaveWritePoint point = SaveWritePoint::kPreviousKept)
    {
        unblock();
        _blocked = path;
        setSaveWriteHook([path, point](SaveWritePoint reached) {
            std::error_code error;
            if (reached != point || std::filesystem::is_directory(path, error)) return;
            std::filesystem::rename(path, path + ".held", error);
            std::filesystem::create_directories(path + "/blocked", error);
        });
    }

    void unblock()
    {
        if (_blocked.empty()) return;
        setSaveWriteHook({});
        std::error_code error;
        if (std::filesystem::is_directory(_blocked, error)) {
            std::filesystem::remove_all(_blocked, error);
            std::filesystem::rename(_blocked + ".held", _blocked, error);
        }
        _blocked.clear();
    }

private:
    std::string _blocked;
};

// The slot as its file holds it, read as the next start of the game reads
// it, without touching the one in use.
inline SaveSlot slotOnDisk()
{
    const SaveFileBytes file = readSaveFile(getSavePath(kSaveKindSlot));
    return decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr).slot;
}

class SaveTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        writeTables(saveTables());
        setSaveFolder(saveFolder());
        setUnixClock([this] { return now; });
    }

    // The standard tables with what a new game needs: the starting items,
    // the second starting class and the names of the starting units.
    static FixtureTables saveTables()
    {
        FixtureTables tables = FixtureTables::standard();
        tables.items.push_back({.ItemID = 10001, .ItemType = 1, .ReqLv = 1, .HP = 20, .Def = 1, .ItemName = "hood",
                                .ImageFileName = "head01.png"});
        tables.unitParams.push_back({.classid = 2, .hp = 80, .att = 8, .range = 2, .cost = 8});
        tables.texts.push_back({40201, "Aldo", "Aldo", "Aldo"});
        tables.texts.push_back({40202, "Bera", "Bera", "Bera"});
        tables.texts.push_back({40203, "Cato", "Cato", "Cato"});
        tables.texts.push_back({40204, "Dara", "Dara", "Dara"});
        tables.texts.push_back({21350, "Hello!", "Annyeong!", "Konnichiwa!"});
        tables.texts.push_back({30681, "Unranked", "Sunwi eopseum", "Rankugai"});
        return tables;
    }

    void TearDown() override
    {
        UserData::destroyInstance();
        setSaveWriteHook({});
        setUnixClock({});
        setSaveFolder("");
        GameTest::TearDown();
    }

    std::string saveFolder() const { return dir.file("save"); }
    std::string slotPath() const { return getSavePath(kSaveKindSlot); }

    // The slot as a fresh start of the game finds it.
    UserData* reload()
    {
        UserData::destroyInstance();
        return UserData::getInstance();
    }

    // The names in the save folder, sorted.
    std::vector<std::string> saveFiles() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(saveFolder(), error)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string fileBytes(const std::string& path) const { return ember::test::readFile(path); }
    void setFileBytes(const std::string& path, const std::string& bytes) const { ember::test::writeFile(path, bytes); }

    // Unix seconds of the installed clock.
    std::int64_t now = kArenaEpoch + 1'000'000;
};

} // namespace gametest
