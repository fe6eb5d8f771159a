/*
 * Exercises UserDefault, a store of typed settings, over its two files: the line-based one that
 * SettingsStore reads and writes, and an older XML file whose values move across one key at a
 * time. Each fixture test works in two temporary folders, and restart() drops the instance so that
 * what follows has to come from disk. The instance and the folders are global to the process, so
 * SetUp and TearDown reset both. Damaged, oversized and unreadable files are covered down to the
 * messages on stderr, and the parser is also tested directly.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "ember/2d/Director.h"
#include "ember/platform/SettingsStore.h"
#include "ember/platform/UserDefault.h"

namespace ember {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Called with temporary vectors such as {7}, so the Data needs its own copy of the bytes.
Data makeData(const std::vector<unsigned char>& bytes)
{
    Data data;
    data.copy(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return data;
}

// Gives a type that GoogleTest can compare and print byte by byte. A size of 0 gives an empty
// vector, even over a null pointer.
std::vector<unsigned char> bytesOf(const Data& data)
{
    return {data.getBytes(), data.getBytes() + data.getSize()};
}

class UserDefaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty path means that no folder could be made. Going on would put the settings in
        // /ostrevan.
        ASSERT_FALSE(config.path().empty());
        ASSERT_FALSE(cache.path().empty());
        // An instance left from earlier has to go before the folders change, so that the next
        // getInstance() starts from the new ones.
        UserDefault::destroyInstance();
        // This subfolder does not exist yet: the first write has to create it.
        UserDefault::setConfigDirectory(config.file("ostrevan"));
        UserDefault::setCacheDirectory(cache.path());
    }
    void TearDown() override
    {
        UserDefault::destroyInstance();
        UserDefault::setConfigDirectory("");
        UserDefault::setCacheDirectory("");
    }

    // A new process, as far as the store can tell.
    UserDefault* restart()
    {
        // Callers replace the pointer they held with the returned one, as the old instance is
        // gone.
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    std::string settingsPath() const { return config.file("ostrevan") + "/" + SettingsStore::kFileName; }
    std::string legacyPath() const { return cache.file("UserDefault.xml"); }

    // Puts raw XML between the root tags, so callers write entities such as &amp; themselves. It
    // replaces the whole file behind the back of a running instance, which lets tests change it
    // between two accesses.
    void writeLegacy(const std::string& children)
    {
        writeFile(legacyPath(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>" + children +
                                    "</userDefaultRoot>\n");
    }
    // A plain search for the opening tag. It misses a self-closing element such as <stored/>, and
    // a file that does not exist reads as empty and gives false.
    bool legacyHas(const std::string& key) const
    {
        return readFile(legacyPath()).find("<" + key + ">") != std::string::npos;
    }

    // Members are destroyed after TearDown, so the instance is dropped before its folders are
    // removed.
    TempDir config;
    TempDir cache;
};

TEST_F(UserDefaultTest, EveryTypeSurvivesARestart)
{
    // Bytes that a format of text lines could lose or mistake: zero, line feed, percent sign,
    // blank, and values above 0x7F.
    const std::vector<unsigned char> blob = {0, 1, 2, 0xFF, '\n', '%', ' ', 0x80};
    UserDefault* settings = UserDefault::getInstance();
    ASSERT_NE(settings, nullptr);
    settings->setBoolForKey("bgm_on", true);
    settings->setBoolForKey("se_on", false);
    settings->setIntegerForKey("speed", INT_MIN);
    settings->setIntegerForKey("big", INT_MAX);
    settings->setFloatForKey("volume", 0.1f);
    // The smallest positive float. It turns into 0 if the text form has too few digits or reading
    // flushes tiny values.
    settings->setFloatForKey("tiny", FLT_TRUE_MIN);
    // One third has no finite decimal form, so coming back equal takes enough digits to pin down
    // the exact double.
    settings->setDoubleForKey("ratio", 1.0 / 3.0);
    settings->setDoubleForKey("negative zero", -0.0);
    // Blanks at both ends, a percent sign, line breaks and a two-byte UTF-8 letter: unescaped,
    // they would be trimmed, misread or split the entry over several lines.
    settings->setStringForKey("name", "  Ada % Lovelace\nline two\r\t\xC3\xA9 ");
    settings->setStringForKey("empty string", "");
    settings->setDataForKey("blob", makeData(blob));
    settings->setDataForKey("empty blob", Data());
    settings->setIntegerForKey("key with spaces % and\nnewline", 7);

    settings = restart();
    // The defaults differ from the stored values, so a lost key can't pass by luck.
    EXPECT_TRUE(settings->getBoolForKey("bgm_on", false));
    EXPECT_FALSE(settings->getBoolForKey("se_on", true));
    EXPECT_EQ(settings->getIntegerForKey("speed", 0), INT_MIN);
    EXPECT_EQ(settings->getIntegerForKey("big"), INT_MAX);
    EXPECT_EQ(settings->getFloatForKey("volume", 0.0f), 0.1f);
    EXPECT_EQ(settings->getFloatForKey("tiny", 0.0f), FLT_TRUE_MIN);
    EXPECT_EQ(settings->getDoubleForKey("ratio", 0.0), 1.0 / 3.0);
    const double negativeZero = settings->getDoubleForKey("negative zero", 1.0);
    EXPECT_EQ(negativeZero, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(settings->getStringForKey("name", "x"), "  Ada % Lovelace\nline two\r\t\xC3\xA9 ");
    EXPECT_EQ(settings->getStringForKey("empty string", "x"), "");
    EXPECT_EQ(bytesOf(settings->getDataForKey("blob", Data())), blob);
    // The default holds a byte, so a size of 0 proves that an empty value was stored and is not
    // taken for a missing one.
    const Data emptyBlob = settings->getDataForKey("empty blob", makeData({9}));
    EXPECT_EQ(emptyBlob.getSize(), 0);
    EXPECT_EQ(settings->getIntegerForKey("key with spaces % and\nnewline", 0), 7);

    // One line per entry, behind the header.
    const std::string text = readFile(settingsPath());
    EXPECT_EQ(text.rfind(std::string(SettingsStore::kHeader) + "\n", 0), 0u);
    // One header and thirteen entries. Line breaks inside the key and the string must be escaped,
    // or the count would be higher.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14);
}

TEST_F(UserDefaultTest, AbsentKeysAndNullKeysGiveTheDefault)
{
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_TRUE(settings->getBoolForKey("missing", true));
    EXPECT_EQ(settings->getIntegerForKey("missing"), 0);
    EXPECT_EQ(settings->getIntegerForKey("missing", -4), -4);
    EXPECT_EQ(settings->getFloatForKey("missing", 2.5f), 2.5f);
    EXPECT_EQ(settings->getDoubleForKey("missing", 2.25), 2.25);
    EXPECT_EQ(settings->getStringForKey("missing", "fallback"), "fallback");
    const Data fallback = makeData({1, 2, 3});
    const Data copy = settings->getDataForKey("missing", fallback);
    EXPECT_EQ(bytesOf(copy), bytesOf(fallback));
    // The default comes back with a buffer of its own, so the result does not depend on the
    // caller's Data.
    EXPECT_NE(copy.getBytes(), fallback.getBytes());

    // Calls with a null key do nothing, and reads give their default.
    settings->setIntegerForKey(nullptr, 5);
    settings->deleteValueForKey(nullptr);
    EXPECT_EQ(settings->getIntegerForKey(nullptr, 3), 3);
    EXPECT_EQ(settings->getStringForKey(nullptr, "d"), "d");
    // Neither a read of a missing key nor a call with a null key may create the file. A default is
    // handed back, not stored.
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));
}

TEST_F(UserDefaultTest, WritesReachTheFileWithoutFlush)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("battle_speed", 3);

    // A second store on the same path sees what is on disk while the instance is still alive and
    // nothing was flushed.
    SettingsStore onDisk(settingsPath());
    onDisk.load();
    ASSERT_NE(onDisk.find("battle_speed"), nullptr);
    // std::get throws when the variant holds another type, so this also checks that the value was
    // read back as a 32-bit integer.
    EXPECT_EQ(std::get<std::int32_t>(*onDisk.find("battle_speed")), 3);

    // Only the settings file is left in the folder: no temporary files.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(config.file("ostrevan")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{SettingsStore::kFileName});
}

TEST_F(UserDefaultTest, DeletedValuesStayDeleted)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey("language", "fr");
    settings->setStringForKey("keep", "yes");
    settings->deleteValueForKey("language");
    // Checked once in memory and again after the restart, where a delete that never reached the
    // file would show.
    EXPECT_EQ(settings->getStringForKey("language", "en"), "en");
    settings = restart();
    EXPECT_EQ(settings->getStringForKey("language", "en"), "en");
    EXPECT_EQ(settings->getStringForKey("keep", ""), "yes");
}

TEST_F(UserDefaultTest, NumbersReadAsOtherNumericTypesSaturate)
{
    UserDefault* settings = UserDefault::getInstance();
    // Beyond the range of both int and float: read as an int it stops at INT_MAX, read as a float
    // it becomes infinity.
    settings->setDoubleForKey("huge", 1e300);
    settings->setFloatForKey("nan", NAN);
    settings->setStringForKey("text", "12");
    EXPECT_EQ(settings->getIntegerForKey("huge", 0), INT_MAX);
    EXPECT_TRUE(std::isinf(settings->getFloatForKey("huge", 0.0f)));
    // The key exists and is numeric, so the default of 5 is not used: NaN reads as 0.
    EXPECT_EQ(settings->getIntegerForKey("nan", 5), 0);
    EXPECT_TRUE(settings->getBoolForKey("huge", false));
    // A string is not a number: the default comes back.
    EXPECT_EQ(settings->getIntegerForKey("text", 4), 4);
    // The same holds the other way: a number is not turned into text.
    EXPECT_EQ(settings->getStringForKey("huge", "d"), "d");
}

TEST_F(UserDefaultTest, DamagedFileIsReportedOnceKeptAsideAndReplaced)
{
    std::filesystem::create_directories(config.file("ostrevan"));
    const std::string damaged =
        std::string(SettingsStore::kHeader) + "\nint good 4\nint broken 12abc\nstring also_good hi\n";
    writeFile(settingsPath(), damaged);

    // The capture spans both starts. The first replaces the damaged file with a good one, so the
    // second has nothing to report and the count stays at one.
    testing::internal::CaptureStderr();
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("good", 0), 4);
    EXPECT_EQ(settings->getIntegerForKey("broken", -1), -1);
    EXPECT_EQ(settings->getStringForKey("also_good", ""), "hi");
    settings = restart();
    EXPECT_EQ(settings->getIntegerForKey("good", 0), 4);
    const std::string report = testing::internal::GetCapturedStderr();

    std::size_t reports = 0;
    for (std::size_t at = report.find("is damaged"); at != std::string::npos; at = report.find("is damaged", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << report;
    EXPECT_NE(report.find("line 3"), std::string::npos) << report;
    // The copy has to match byte for byte, bad line included, so that the lost value can still be
    // recovered by hand.
    EXPECT_EQ(readFile(config.file("ostrevan") + "/" + SettingsStore::kDamagedCopyName), damaged);
    // firstBadLine counts from 1, and 0 means that every line was good.
    EXPECT_EQ(SettingsStore::parse(readFile(settingsPath())).firstBadLine, 0);
}

TEST_F(UserDefaultTest, UnreadableSettingsAreReportedAndLeftInPlace)
{
    // None is a file to read: a folder, a FIFO (whose open would wait for a
    // writer) and a link to a device (whose read would never end). Each is
    // refused at once and play starts with the defaults.
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"folder", [](const std::string& path) { std::filesystem::create_directories(path); }},
        {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to /dev/zero", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UserDefault::destroyInstance();
        // remove_all deletes the link of the last case, not the device it points to.
        std::filesystem::remove_all(config.file("ostrevan"));
        std::filesystem::create_directories(config.file("ostrevan"));
        c.make(settingsPath());
        // symlink_status does not follow links, so the last case must still be a link afterwards
        // and not merely lead to a device.
        const auto kind = std::filesystem::symlink_status(settingsPath()).type();
        testing::internal::CaptureStderr();
        UserDefault* settings = UserDefault::getInstance();
        // The key was never written, so any answer but the default would mean that something was
        // read from the path.
        EXPECT_EQ(settings->getIntegerForKey("level", 6), 6);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("cannot read " + settingsPath()), std::string::npos) << report;
        EXPECT_NE(report.find("starting with defaults"), std::string::npos) << report;
        EXPECT_EQ(std::filesystem::symlink_status(settingsPath()).type(), kind);
        // Nothing was read, so there is nothing to set aside. This is what separates an unreadable
        // path from a damaged file.
        EXPECT_FALSE(std::filesystem::exists(config.file("ostrevan") + "/" + SettingsStore::kDamagedCopyName));
    }
}

TEST_F(UserDefaultTest, ASettingsFileLargerThanAnyIsKeptAsideUnread)
{
    // Whatever grew there is not read whole, nor lost: it is kept aside as a
    // damaged file is, and a new one is written.
    std::filesystem::create_directories(config.file("ostrevan"));
    std::string huge = std::string(SettingsStore::kHeader) + "\nint level 9\n";
    // One byte over the limit, filled with blank lines, which the parser accepts. The content is
    // therefore valid, and only its size can cause the refusal.
    huge.resize(SettingsStore::kMaxFileBytes + 1, '\n');
    writeFile(settingsPath(), huge);

    testing::internal::CaptureStderr();
    UserDefault* settings = UserDefault::getInstance();
    // The file says 9; getting the default shows that it was not parsed.
    EXPECT_EQ(settings->getIntegerForKey("level", 6), 6);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("larger than it can be (" + std::to_string(huge.size()) + " bytes)"), std::string::npos)
        << report;
    EXPECT_EQ(readFile(config.file("ostrevan") + "/" + SettingsStore::kDamagedCopyName), huge);
    settings->setIntegerForKey("level", 7);
    // After the old file has been set aside, new values are saved and survive a restart as usual.
    EXPECT_EQ(restart()->getIntegerForKey("level", 6), 7);
}

TEST(SettingsStoreParseTest, MalformedLinesAreFound)
{
    struct Case
    {
        const char* text;
        int badLine;
    };
    const std::string header = std::string(SettingsStore::kHeader) + "\n";
    const Case cases[] = {
        {"", 1},
        {"int a 1\n", 1},
        {"ostrevan-settings 2\nint a 1\n", 1},
        {"\x01\x02garbage", 1},
        {"#HEADER#\nint a\n", 2},
        {"#HEADER#\nlong a 1\n", 2},
        {"#HEADER#\nint a 1.5\n", 2},
        {"#HEADER#\nint a 2147483648\n", 2},
        {"#HEADER#\nbool a yes\n", 2},
        {"#HEADER#\nfloat a 1e99\n", 2},
        {"#HEADER#\ndouble a nope\n", 2},
        {"#HEADER#\nstring a bad%G1\n", 2},
        {"#HEADER#\nstring a cut%4\n", 2},
        {"#HEADER#\nstring k%2 x\n", 2},
        {"#HEADER#\ndata a AAE\n", 2},
        {"#HEADER#\ndata a A=AA\n", 2},
        {"#HEADER#\ndata a AA*A\n", 2},
        {"#HEADER#\nint a 1\n\nint b -2\nbool c true\ndata d AAEC/w==\nstring e  x%25\n", 0},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        // The marker with its line feed is nine characters long and stands for the real header,
        // which can't be joined to a literal in the table.
        if (text.rfind("#HEADER#\n", 0) == 0) text = header + text.substr(9);
        EXPECT_EQ(SettingsStore::parse(text).firstBadLine, c.badLine) << c.text;
    }
    const auto good = SettingsStore::parse(header + "string e  x%25\ndata d AAEC/w==\n").entries;
    // One blank ends the key and the second belongs to the value, so a string keeps its leading
    // blanks; %25 is an escaped percent sign.
    EXPECT_EQ(std::get<std::string>(good.at("e")), " x%");
    // Eight base64 characters hold six bytes, less two for the padding: four.
    EXPECT_EQ(std::get<Data>(good.at("d")).getSize(), 4);
}

TEST_F(UserDefaultTest, DirectorResetDropsTheInstance)
{
    UserDefault::getInstance()->setIntegerForKey("level", 1);
    // Another writer changes the file; only a fresh instance reads it.
    SettingsStore other(settingsPath());
    other.load();
    // set() writes the file at once, with no separate call to save it.
    other.set("level", std::int32_t{2});
    // The running instance answers from memory and does not notice the change.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("level"), 1);

    // Makes sure that there is a director to destroy; destroying it has to drop the settings
    // instance along with it.
    Director::getInstance();
    Director::destroyInstance();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("level"), 2);
}

// --- the legacy file ---------------------------------------------------------

TEST_F(UserDefaultTest, LegacyValuesMigrateKeyByKey)
{
    // The instance exists before the legacy file does, so the file has to be looked for at each
    // access and not just at the start.
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("stored_only", 9);
    // Old values are read leniently, unlike the settings file: 12abc gives 12, xyz gives 0, a
    // leading blank is skipped and a number that is too large stops at INT_MAX. TRUE in capitals
    // does not count as true.
    writeLegacy("<bgm_on>TRUE</bgm_on><se_on>true</se_on><level>12abc</level><junk>xyz</junk>"
                "<volume> 0.5</volume><ratio>-2.25e1</ratio><name>a &amp; b &#x41;</name>"
                "<blob>AAEC/w==</blob><overflow>99999999999</overflow>");

    // Each key needs the getter of its own type, so a step carries its check as a function.
    struct Step
    {
        const char* key;
        std::function<void()> check;
    };
    const std::vector<Step> steps = {
        {"bgm_on", [&] { EXPECT_FALSE(settings->getBoolForKey("bgm_on", true)); }},
        {"se_on", [&] { EXPECT_TRUE(settings->getBoolForKey("se_on", false)); }},
        {"level", [&] { EXPECT_EQ(settings->getIntegerForKey("level", -1), 12); }},
        {"junk", [&] { EXPECT_EQ(settings->getIntegerForKey("junk", -1), 0); }},
        {"volume", [&] { EXPECT_EQ(settings->getFloatForKey("volume", 0.0f), 0.5f); }},
        {"ratio", [&] { EXPECT_EQ(settings->getDoubleForKey("ratio", 0.0), -22.5); }},
        {"name", [&] { EXPECT_EQ(settings->getStringForKey("name", ""), "a & b A"); }},
        {"blob", [&] { EXPECT_EQ(bytesOf(settings->getDataForKey("blob", Data())),
                                 (std::vector<unsigned char>{0, 1, 2, 0xFF})); }},
        {"overflow", [&] { EXPECT_EQ(settings->getIntegerForKey("overflow", 0), INT_MAX); }},
    };
    for (const Step& step : steps)
    {
        // The key must still be there after the reads of the keys before it, and gone after its
        // own: one read moves one value.
        ASSERT_TRUE(legacyHas(step.key)) << step.key;
        step.check();
        EXPECT_FALSE(legacyHas(step.key)) << step.key;
    }

    // Everything moved: the file stays with an empty root until the next lookup.
    ASSERT_TRUE(std::filesystem::exists(legacyPath()));
    // A lookup of a key that never was in the legacy file still visits it, and so clears away the
    // empty one.
    EXPECT_EQ(settings->getIntegerForKey("stored_only", 0), 9);
    EXPECT_FALSE(std::filesystem::exists(legacyPath()));

    // The migrated values live in the store now.
    settings = restart();
    EXPECT_FALSE(settings->getBoolForKey("bgm_on", true));
    // The 0 that xyz gave was stored at migration; a value merely computed on reading would be
    // lost now and give -1.
    EXPECT_EQ(settings->getIntegerForKey("junk", -1), 0);
    EXPECT_EQ(settings->getStringForKey("name", ""), "a & b A");
    EXPECT_EQ(settings->getDataForKey("blob", Data()).getSize(), 4);
}

TEST_F(UserDefaultTest, WritingALegacyKeyRemovesItFromTheFile)
{
    writeLegacy("<speed>1</speed><other>5</other>");
    UserDefault* settings = UserDefault::getInstance();
    // Lookups visit the legacy file even for keys already stored, so an old copy left there would
    // be met again on a later read.
    settings->setIntegerForKey("speed", 3);
    EXPECT_FALSE(legacyHas("speed"));
    EXPECT_TRUE(legacyHas("other"));
    EXPECT_EQ(settings->getIntegerForKey("speed", 0), 3);
}

TEST_F(UserDefaultTest, DeletingDoesNotTouchTheLegacyFile)
{
    writeLegacy("<speed>2</speed>");
    UserDefault* settings = UserDefault::getInstance();
    // Only the store is cleared, so the next read finds the legacy 2 and not the default 0. A key
    // still in the old file can thus come back after a delete.
    settings->deleteValueForKey("speed");
    EXPECT_TRUE(legacyHas("speed"));
    EXPECT_EQ(settings->getIntegerForKey("speed", 0), 2);
}

TEST_F(UserDefaultTest, LegacyElementWithoutTextIsDropped)
{
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey("stored", "kept");
    // Two forms of an element without text, one for a key that has a stored value and one for a
    // key that has none.
    writeLegacy("<stored/><absent></absent><other>1</other>");
    // An empty element counts as no value: it must not replace the stored text with an empty
    // string.
    EXPECT_EQ(settings->getStringForKey("stored", "d"), "kept");
    EXPECT_EQ(settings->getStringForKey("absent", "d"), "d");
    EXPECT_FALSE(legacyHas("absent"));
    // Looks for the bare name, since legacyHas() would not find <stored/> even if it were still
    // there.
    EXPECT_EQ(readFile(legacyPath()).find("stored"), std::string::npos);
    EXPECT_TRUE(legacyHas("other"));
}

TEST_F(UserDefaultTest, LegacyDataThatIsNotBase64StaysInTheFile)
{
    // Two characters are no complete base64 group, so decoding fails.
    writeLegacy("<blob>A=</blob>");
    UserDefault* settings = UserDefault::getInstance();
    // Whatever is printed to stdout here is captured and dropped, not checked.
    testing::internal::CaptureStdout();
    const Data value = settings->getDataForKey("blob", makeData({7}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bytesOf(value), std::vector<unsigned char>{7});
    // A value that can't be decoded is not removed, so the failed read loses nothing.
    EXPECT_TRUE(legacyHas("blob"));
}

TEST_F(UserDefaultTest, UnusableLegacyFileIsReportedAtEveryAccessAndReadAgain)
{
    struct Case
    {
        const char* contents;
        const char* report;
    };
    const Case cases[] = {
        {"", "can not read xml file\n"},
        {"this is not xml", "read root node error\n"},
        {"<root><unclosed></root>", "read root node error\n"},
    };
    for (const Case& c : cases)
    {
        UserDefault::destroyInstance();
        UserDefault::setCacheDirectory(cache.path()); // a new run as far as the file goes
        writeFile(legacyPath(), c.contents);

        testing::internal::CaptureStderr();
        UserDefault* settings = UserDefault::getInstance();
        // A write looks into the legacy file as well, because it has to remove an old copy of its
        // key. That is why it reports too.
        settings->setIntegerForKey("level", 4);
        EXPECT_EQ(settings->getIntegerForKey("level", 0), 4);
        EXPECT_EQ(settings->getIntegerForKey("missing", 1), 1);
        // One write and two reads: each looked in the file and said so.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.report) + c.report + c.report)
            << c.contents;
        // An unusable file must not be rewritten or deleted, even by the write above.
        EXPECT_EQ(readFile(legacyPath()), c.contents);

        // Mended while the game runs, the file is read again and migrates.
        writeLegacy("<missing>7</missing>");
        EXPECT_EQ(settings->getIntegerForKey("missing", 1), 7) << c.contents;
        EXPECT_FALSE(legacyHas("missing")) << c.contents;
        std::filesystem::remove(legacyPath());
        // The migrated 7 now sits in the settings file, which all cases share. Left there, it
        // would answer the next case's read of this key in place of the default 1.
        settings->deleteValueForKey("missing");
    }
}

TEST_F(UserDefaultTest, ALegacyFileThatCannotBeReadIsLeftAlone)
{
    struct Case
    {
        const char* name;
        std::function<void()> make;
        const char* said;
    } cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(legacyPath().c_str(), 0600), 0); }, "not a plain file"},
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", legacyPath().c_str()), 0); },
         "not a plain file"},
        {"too large",
         [&] {
             // Well-formed XML with a real value for the key, padded with 2 MiB of blanks, so that
             // only the size stands in the way. Reading it would give 3 and not the default 5.
             writeLegacy("<level>3</level>" + std::string(2 * 1024 * 1024, ' '));
         },
         "larger than it can be"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the previous case made, taking away a link and not its target. On the first
        // pass there is nothing to remove, which is no error.
        std::filesystem::remove(legacyPath());
        c.make();
        const auto kind = std::filesystem::symlink_status(legacyPath()).type();
        // Only the oversized case has a size to compare; 0 stands for none, as file_size does not
        // work on a FIFO or a device.
        const auto size = kind == std::filesystem::file_type::regular ? std::filesystem::file_size(legacyPath()) : 0;
        UserDefault::destroyInstance();
        // Setting the folder again, even to the same path, makes the file count as new, so that no
        // case inherits what was learned about the one before.
        UserDefault::setCacheDirectory(cache.path());
        testing::internal::CaptureStderr();
        UserDefault* settings = UserDefault::getInstance();
        EXPECT_EQ(settings->getIntegerForKey("level", 5), 5);
        EXPECT_EQ(settings->getIntegerForKey("other", 1), 1);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("can not read xml file " + legacyPath() + ": " + c.said), std::string::npos) << report;
        // Said at each of the two reads, and the file is as it was.
        const size_t first = report.find("can not read xml file");
        // A second message must exist and a third must not, which makes exactly one for each read.
        const size_t second = report.find("can not read xml file", first + 1);
        EXPECT_NE(second, std::string::npos) << report;
        EXPECT_EQ(report.find("can not read xml file", second + 1), std::string::npos) << report;
        EXPECT_EQ(std::filesystem::symlink_status(legacyPath()).type(), kind);
        if (size) {
            EXPECT_EQ(std::filesystem::file_size(legacyPath()), size);
        }
    }
}

} // namespace
} // namespace ember
