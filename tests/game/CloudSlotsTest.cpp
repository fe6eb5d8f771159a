// Copies of the save slot to the desktop's cloud store and back, as the
// title screen's poll drives them, and the locale's country code.
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include <rapidjson/document.h>

#include "SaveTestSupport.h"
#include "game/platform/CloudCopy.h"
#include "game/platform/CloudStore.h"
#include "game/platform/LocaleCountry.h"
#include "game/platform/PlatformServices.h"
#include "game/platform/PushWrapper.h"

namespace {

using namespace gametest;

// The title screen's side: what it heard.
struct RecordedScreen : CloudCopyScreen
{
    // A count rather than a flag, so an outcome reported twice shows up.
    int done = 0;
    std::vector<std::int32_t> toasts;
    void cloudCopyDone() override { ++done; }
    void cloudCopyFailed(std::int32_t toastTextId) override { toasts.push_back(toastTextId); }
};

class CloudSlotsTest : public SaveTest
{
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        // The services are passed by pointer to a member of the fixture, and must be set after the
        // base has set up the game.
        setGameServices(&platform);
    }

    // Polls as the title screen does, one call per frame, until the screen
    // hears the outcome (and a frame more, which must do nothing).
    void poll(CloudCopyDirection direction, RecordedScreen& screen)
    {
        // Stops at the first outcome of either kind. The limit of four frames keeps a copy that
        // never reports from hanging the test; the caller's checks then find nothing recorded.
        for (int frame = 0; frame < 4 && screen.done == 0 && screen.toasts.empty(); ++frame) {
            pollCloudCopy(direction, screen);
        }
        pollCloudCopy(direction, screen);
    }

    // Starting only asks for the copy; the polls carry it out and report to the screen.
    void copy(CloudCopyDirection direction, RecordedScreen& screen)
    {
        startCloudCopy(direction);
        poll(direction, screen);
    }

    // A new fixture in an emptied folder, for each case of a table.
    void startAfresh()
    {
        // The order matters: the old fixture goes first, then its files, and only then does
        // SetUp() build a new slot in the empty folder.
        TearDown();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::remove_all(entry.path());
        }
        SetUp();
    }

    // The decrypted bytes of the slot file, which is the form that travels to the store.
    std::vector<std::uint8_t> slotPlain() const { return readSaveFile(slotPath()).plain; }

    rapidjson::Document store() const
    {
        rapidjson::Document document;
        document.Parse(ember::test::readFile(CloudStore::filePath()).c_str());
        return document;
    }

    void setStore(const std::string& json) const { ember::test::writeFile(CloudStore::filePath(), json); }

    // The store's record of a slot, as JSON text.
    std::string recordJson(const std::vector<std::int32_t>& numbers, std::int32_t slot = 1) const
    {
        // Builds a whole store with this one record, so writing it with setStore() removes the
        // records of other slots.
        std::string text = "{\"" + cloudSlotKey(slot) + "\":[";
        for (std::size_t i = 0; i < numbers.size(); ++i) text += (i ? "," : "") + std::to_string(numbers[i]);
        return text + "]}";
    }

    std::vector<std::int32_t> signedNumbers(const std::vector<std::uint8_t>& bytes) const
    {
        // The values come out as 0 to 255, because the bytes are unsigned: 0xFF gives 255 where
        // the store itself writes -1. Loading takes the low 8 bits, so both mean the same byte.
        return {bytes.begin(), bytes.end()};
    }

    // Every file under the test's folder with its bytes.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            // Folders are skipped, so comparing two of these maps finds files added, removed or
            // changed, but not an empty folder.
            if (!entry.is_regular_file()) continue;
            all[entry.path().string()] = ember::test::readFile(entry.path().string());
        }
        return all;
    }

    PlatformServices platform;
};

TEST_F(CloudSlotsTest, SlotGoesToTheCloudAndComesBackByteForByte)
{
    UserData* data = UserData::getInstance();
    data->addGold(300);
    ASSERT_TRUE(data->save(kSaveKindSlot));
    data->saveBattleProgress(100, 200, {});
    ASSERT_TRUE(data->hasBattleProgress());
    // Taken before the copy, as the reference for both directions.
    const std::vector<std::uint8_t> uploaded = slotPlain();

    RecordedScreen saved;
    copy(CloudCopyDirection::kSave, saved);
    EXPECT_EQ(saved.done, 1);
    EXPECT_TRUE(saved.toasts.empty());
    EXPECT_EQ(game()->cloudState, kCloudIdle);
    EXPECT_EQ(game()->sceneId, kSceneTitle);
    // The copy is the whole of the progress: the battle in progress is gone.
    EXPECT_FALSE(UserData::getInstance()->hasBattleProgress());

    // One number per byte of the file, zero padding included, each byte read
    // as a signed 8-bit value.
    const rapidjson::Document cloud = store();
    ASSERT_TRUE(cloud.HasMember("iCloud_slotData_1"));
    const rapidjson::Value& record = cloud["iCloud_slotData_1"];
    ASSERT_EQ(record.Size(), uploaded.size());
    EXPECT_EQ(record.Size(), std::filesystem::file_size(slotPath()));
    EXPECT_EQ(record.Size() % 16, 0u);
    for (rapidjson::SizeType i = 0; i < record.Size(); ++i) {
        ASSERT_EQ(record[i].GetInt(), static_cast<std::int8_t>(uploaded[i])) << "byte " << i;
    }

    // Progress made since is replaced by the copy; the slot in memory goes,
    // so the rebuilt title screen loads the copy.
    UserData::getInstance()->addGold(1000);
    // The slot file now holds 300 + 1000 = 1300 gold, which the load must replace with 300.
    ASSERT_TRUE(UserData::getInstance()->save(kSaveKindSlot));
    RecordedScreen loaded;
    copy(CloudCopyDirection::kLoad, loaded);
    EXPECT_EQ(loaded.done, 1);
    EXPECT_TRUE(loaded.toasts.empty());
    EXPECT_EQ(game()->cloudState, kCloudIdle);
    EXPECT_EQ(slotPlain(), uploaded);
    // The instance is asked for again, since the load dropped the one used before.
    EXPECT_EQ(UserData::getInstance()->getGold(), 300.0);
    // The replaced slot stays as the previous generation.
    const SaveFileBytes previous = readSaveFile(previousGenerationPath(slotPath()));
    EXPECT_EQ(decodeSaveSlot(previous.plain.data(), previous.plain.size(), nullptr).slot.gold, 1300.0);
}

TEST_F(CloudSlotsTest, BytesTravelAsSignedNumbers)
{
    const std::vector<std::uint8_t> bytes = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    EXPECT_TRUE(PushWrapper::getInstance()->saveSlotToCloud(bytes.data(), 5, 1));
    // Called directly, without a poll to take up the outcome, the copy leaves the state at done
    // instead of idle.
    EXPECT_EQ(game()->cloudState, kCloudDone);
    rapidjson::Document cloud = store();
    std::vector<std::int32_t> numbers;
    for (const auto& number : cloud["iCloud_slotData_1"].GetArray()) numbers.push_back(number.GetInt());
    // 0x7F is the last byte that stays positive; 0x80 wraps to -128 and 0xFF to -1.
    EXPECT_EQ(numbers, (std::vector<std::int32_t> {0, 1, 127, -128, -1}));

    // 4,096 bytes give 4,096 numbers; other slots are kept.
    std::vector<std::uint8_t> page(4096);
    // The pattern runs through all byte values. The last one is 4095 * 7 = 28665, whose low 8 bits
    // are 249, stored as -7.
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_TRUE(PushWrapper::getInstance()->saveSlotToCloud(page.data(), 4096, 2));
    cloud = store();
    EXPECT_EQ(cloud["iCloud_slotData_2"].Size(), 4096u);
    EXPECT_EQ(cloud["iCloud_slotData_2"][4095].GetInt(), static_cast<std::int8_t>(page[4095]));
    EXPECT_EQ(cloud["iCloud_slotData_1"].Size(), 5u);

    // Numbers outside a signed byte load as their low 8 bits.
    UserData* data = UserData::getInstance();
    data->addGold(4321);
    ASSERT_TRUE(data->save(kSaveKindSlot));
    const std::vector<std::uint8_t> slot = slotPlain();
    std::vector<std::int32_t> shifted = signedNumbers(slot);
    // Adding multiples of 256 leaves the low 8 bits alone: a byte of 5 becomes 261 or -507, and
    // both load as 5.
    for (std::size_t i = 0; i < shifted.size(); ++i) shifted[i] += (i % 3 == 0 ? 256 : i % 3 == 1 ? -512 : 0);
    // With the file gone, the bytes compared below can only come from the store.
    ASSERT_TRUE(std::filesystem::remove(slotPath()));
    setStore(recordJson(shifted));
    EXPECT_TRUE(PushWrapper::getInstance()->loadSlotFromCloud(1));
    EXPECT_EQ(slotPlain(), slot);
}

// The zero padding after a slot's end mark reads, so only the length bound
// refuses this copy.
TEST_F(CloudSlotsTest, CopiesAreNoLongerThanSaveFiles)
{
    ASSERT_TRUE(UserData::getInstance()->save(kSaveKindSlot));
    const std::string before = fileBytes(slotPath());
    std::vector<std::uint8_t> padded = slotPlain();
    // resize() fills with zeros, which makes the copy one byte too long and otherwise readable.
    padded.resize(kMaxSaveFileBytes + 1);
    EXPECT_FALSE(UserData::writeFileFromCloud(padded.data(), static_cast<std::int32_t>(padded.size()), 1));
    EXPECT_EQ(fileBytes(slotPath()), before);
    // Exactly kMaxSaveFileBytes is still accepted, so the bound is inclusive.
    padded.pop_back();
    EXPECT_TRUE(UserData::writeFileFromCloud(padded.data(), static_cast<std::int32_t>(padded.size()), 1));
    EXPECT_EQ(std::filesystem::file_size(slotPath()), kMaxSaveFileBytes);
}

// A copy that cannot be made changes no file (a damaged store is only set
// aside), tells the screen with its toast and leaves the state idle.
TEST_F(CloudSlotsTest, FailedCopiesChangeNothingAndSaySo)
{
    struct Case
    {
        const char* name;
        CloudCopyDirection direction;
        std::function<void()> arrange;
        bool storeSetAside = false;
    };
    const auto save = CloudCopyDirection::kSave;
    const auto load = CloudCopyDirection::kLoad;
    // Takes the text by value and captures it by value, because the step runs long after this call
    // has returned.
    auto storeJson = [this](std::string json) { return [this, json] { setStore(json); }; };
    // Stores a good record first, while the slot file can still be read, and only then runs the
    // step that breaks something else.
    auto goodRecordThen = [this](std::function<void()> then) {
        return [this, then] {
            setStore(recordJson(signedNumbers(slotPlain())));
            then();
        };
    };
    // Gives a path beneath a plain file, where no folder can be created, so every write there
    // fails.
    auto blocker = [this] {
        ember::test::writeFile(dir.file("blocker"), "a file where a folder should be");
        return dir.file("blocker/folder");
    };
    // A store that does not parse or is no object is set aside; one that parses but has a bad
    // record stays where it is.
    const std::vector<Case> cases = {
        {"no save file", save, [this] { std::filesystem::remove(slotPath()); }},
        {"save file shorter than a block", save, [this] { setFileBytes(slotPath(), "x"); }},
        {"save file that does not read", save,
         [this] { writeSaveFile(slotPath(), std::vector<std::uint8_t>(64, 0x5A)); }},
        {"store that cannot be written", save,
         [this, blocker] {
             ember::UserDefault::getInstance()->setStringForKey(kSettingCloudStoreFolder, blocker());
         }},
        {"no store", load, [] {}},
        {"no record of the slot", load, [this] { setStore(recordJson(signedNumbers(slotPlain()), 2)); }},
        {"damaged store", load, storeJson("{\"iCloud_slotData_1\": [1, 2"), true},
        {"store that is no object", load, storeJson("[1, 2, 3]"), true},
        {"record that is no array", load, storeJson("{\"iCloud_slotData_1\": \"AAAA\"}")},
        {"record with text", load, storeJson("{\"iCloud_slotData_1\": [1, \"2\", 3]}")},
        {"record with fractions", load, storeJson("{\"iCloud_slotData_1\": [1, 2.5, 3]}")},
        {"empty record", load, storeJson("{\"iCloud_slotData_1\": []}")},
        {"record of a cut slot", load,
         [this] {
             std::vector<std::int32_t> numbers = signedNumbers(slotPlain());
             // 160 bytes are ten whole cipher blocks, so the length alone does not give the cut
             // away.
             numbers.resize(160);
             setStore(recordJson(numbers));
         }},
        {"record of noise", load,
         [this] {
             std::vector<std::int32_t> numbers(4096);
             // A fixed formula instead of random numbers, so the noise is the same in every run.
             for (std::size_t i = 0; i < numbers.size(); ++i)
                 numbers[i] = static_cast<std::int8_t>(i * 131 + 7);
             setStore(recordJson(numbers));
         }},
        {"record whose quick slot holds armour", load,
         [this] {
             // Changes a copy, so the slot in memory keeps its own values. The record is encoded
             // properly, and only the item in the quick slot is wrong.
             SaveSlot slot = *UserData::getInstance();
             slot.quickSlotItem[0] = 20001;
             slot.quickSlotCount[0] = 1;
             setStore(recordJson(signedNumbers(encodeSaveSlot(slot))));
         }},
        {"save file that cannot be written", load, goodRecordThen([this, blocker] {
             // The store's folder is fixed to the present save folder before the save folder
             // moves, so the good record is still found and the failure lies in writing the slot.
             ember::UserDefault::getInstance()->setStringForKey(kSettingCloudStoreFolder, saveFolder());
             setSaveFolder(blocker());
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        UserData::getInstance()->addGold(500);
        ASSERT_TRUE(UserData::getInstance()->save(kSaveKindSlot));
        c.arrange();
        startCloudCopy(c.direction);
        // Taken after the case has been arranged and the copy started, so differences come from
        // the polls alone.
        const auto before = files();

        RecordedScreen screen;
        poll(c.direction, screen);
        EXPECT_EQ(screen.done, 0);
        // Exactly one toast is expected, 21338 for saving and 21339 for loading, even with the
        // extra frame.
        EXPECT_EQ(screen.toasts, (std::vector<std::int32_t> {c.direction == save ? 21338 : 21339}));
        EXPECT_EQ(game()->cloudState, kCloudIdle);

        auto after = files();
        // Asked for in each case, since a case may have moved the store's folder.
        const std::string store = CloudStore::filePath();
        // The damaged store must reappear under the new name with the same bytes. The map is then
        // put back as it was, so the comparison below covers all other files.
        if (c.storeSetAside) {
            EXPECT_EQ(after[store + ".unreadable"], before.at(store));
            after.erase(store + ".unreadable");
            after[store] = before.at(store);
        }
        EXPECT_TRUE(after == before);
        // The slot in memory stays usable.
        EXPECT_EQ(UserData::getInstance()->getGold(), 500.0);
    }
}

TEST(LocaleCountryTest, TerritoryOfTheLocaleInLowerCase)
{
    // The country is the part after the underscore, up to a dot or an at sign. Digits count, as in
    // 419, but one character, four characters or any punctuation gives an empty code.
    const std::pair<const char*, const char*> cases[] = {
        {"ko_KR.UTF-8", "kr"},
        {"en_US", "us"},
        {"de_DE@euro", "de"},
        {"ja_JP.eucJP@x", "jp"},
        {"es_419.UTF-8", "419"},
        {"C", ""},
        {"POSIX", ""},
        {"en", ""},
        {"", ""},
        {"en_", ""},
        {"en_U", ""},
        {"en_USAX", ""},
        {"en_U\"S", ""},
        {"en_../x", ""},
        {"sr_RS.UTF-8@latin", "rs"},
    };
    for (const auto& [locale, country] : cases) EXPECT_EQ(countryCodeOfLocale(locale), country) << locale;
}

TEST(LocaleCountryTest, FirstLocaleVariableThatIsSet)
{
    // Highest rank first. The checks below set them from the lowest up, so each new value has to
    // override the one before.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // The value is copied before the variable is unset, since the pointer from getenv() need
        // not outlive that. An unset variable is kept apart from an empty one.
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        unsetenv(name);
    }
    EXPECT_EQ(getCountryCode(), "");
    setenv("LANG", "ko_KR.UTF-8", 1);
    EXPECT_EQ(getCountryCode(), "kr");
    setenv("LC_MESSAGES", "en_US.UTF-8", 1);
    EXPECT_EQ(getCountryCode(), "us");
    // An empty variable counts as unset.
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(getCountryCode(), "us");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(getCountryCode(), "jp");

    // Puts the environment back for the tests that follow in this process. The checks above are
    // all EXPECTs, so a failed one still gets here.
    for (const auto& [name, value] : saved) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

} // namespace
