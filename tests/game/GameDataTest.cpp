// Settings, language, stage values and the hand-over state of GameData.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <set>

#include "GameTestSupport.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/platform/Application.h"
#include "ember/renderer/Texture2D.h"
#include "game/model/GameRandom.h"
#include "game/model/Language.h"
#include "game/model/Stages.h"
#include "game/model/Unit.h"

namespace {

using gametest::GameTest;

class GameDataTest : public GameTest
{};

TEST_F(GameDataTest, FirstRunDefaults)
{
    GameData* data = game();
    EXPECT_EQ(data->currentMapIndex, 0);
    EXPECT_FLOAT_EQ(data->bgmVolume, 0.7f);
    EXPECT_FLOAT_EQ(data->seVolume, 0.5f);
    EXPECT_FLOAT_EQ(data->battleSpeed, 1.0f);
    EXPECT_TRUE(data->bgmOn);
    EXPECT_TRUE(data->seOn);
    EXPECT_FALSE(data->blessResult);
    EXPECT_TRUE(data->isEndViberator);
    EXPECT_EQ(data->currentStage, 1);
    EXPECT_EQ(data->currentWave, 1);
    EXPECT_EQ(data->gameState, kGameStateWorldMap);
    EXPECT_EQ(data->partySelection, -99);
    EXPECT_EQ(data->arenaMatchMode, 1);
    EXPECT_EQ(data->arenaOpponent, nullptr);
    EXPECT_TRUE(data->dataTablesLoaded());
    // The sound engine hears the volumes at once.
    EXPECT_EQ(services.calls, std::vector<std::string>({"music volume 0.7", "effects volume 0.5"}));

    // Sorted order and the two end values together place every code between 1101 and 1704.
    // is_sorted accepts equal neighbours, so this does not rule out duplicates.
    ASSERT_EQ(data->conditionCodes.size(), 128u);
    EXPECT_EQ(data->conditionCodes.front(), 1101);
    EXPECT_EQ(data->conditionCodes[12], 1201);
    EXPECT_EQ(data->conditionCodes.back(), 1704);
    EXPECT_TRUE(std::is_sorted(data->conditionCodes.begin(), data->conditionCodes.end()));
}

TEST_F(GameDataTest, SettingsReadAtStartAndWrittenBySetters)
{
    ember::UserDefault* store = ember::UserDefault::getInstance();
    // These go into the store before the first game() call because GameData takes its settings
    // over when it is built.
    store->setIntegerForKey("currentMapIndex", 7);
    store->setFloatForKey("bgm_vol", 0.25f);
    store->setBoolForKey("se_on", false);
    store->setBoolForKey("isEndViberator", false);
    GameData* data = game();
    EXPECT_EQ(data->currentMapIndex, 7);
    EXPECT_FLOAT_EQ(data->bgmVolume, 0.25f);
    EXPECT_FALSE(data->seOn);
    EXPECT_FALSE(data->isEndViberator);

    // The volumes are plain fields, so changing them stores nothing until saveVolume() writes
    // both. The setters below store their own value.
    data->bgmVolume = 0.1f;
    data->seVolume = 0.9f;
    data->saveVolume();
    data->setCurrentMapIndex(12);
    data->setBattleSpeed(2.0f);
    data->setMusicOn(false);
    // True is also the first-run default, but the store holds false from above, so reading true in
    // the next run shows that the setter replaced the stored value.
    data->setEffectsOn(true);
    data->setEndVibration(true);

    // A new run reads what was written.
    GameData::destroyInstance();
    // The store goes too, so the values checked below have to come from what was saved and not
    // from the old object's memory.
    ember::UserDefault::destroyInstance();
    data = game();
    EXPECT_FLOAT_EQ(data->bgmVolume, 0.1f);
    EXPECT_FLOAT_EQ(data->seVolume, 0.9f);
    EXPECT_EQ(data->currentMapIndex, 12);
    EXPECT_FLOAT_EQ(data->battleSpeed, 2.0f);
    EXPECT_FALSE(data->bgmOn);
    EXPECT_TRUE(data->seOn);
    EXPECT_TRUE(data->isEndViberator);
}

// Zero, negative, NaN and infinite speeds are replaced by 1 on reading; positive finite ones such
// as 0.5 are kept as they are.
TEST_F(GameDataTest, AStoredBattleSpeedTheBattleCannotRunAtIsTakenAsOne)
{
    struct Case
    {
        float stored;
        float taken;
    };
    const Case cases[] = {{0.5f, 0.5f},
                          {0.7f, 0.7f},
                          {2.0f, 2.0f},
                          {0.0f, 1.0f},
                          {-2.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        // The speed is read while GameData is being built, so each case drops the old instance,
        // stores its value and only then calls game(), with the output capture around that call.
        GameData::destroyInstance();
        ember::UserDefault::getInstance()->setFloatForKey("battle_speed", c.stored);
        testing::internal::CaptureStdout();
        const float taken = game()->battleSpeed;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FLOAT_EQ(taken, c.taken);
        // A log line is expected exactly when the value was replaced. This covers the NaN case
        // too, since NaN compares unequal to everything, 1.0 included.
        EXPECT_EQ(log.find("battle speed") != std::string::npos, c.taken != c.stored) << log;
    }
}

TEST_F(GameDataTest, BlessHoldsOnlyWithABlessLeft)
{
    GameData* data = game();
    ember::UserDefault* store = ember::UserDefault::getInstance();
    // A bless count of 0 turns the requested true into false, both in the field and in the store.
    data->setBlessResult(true, 0);
    EXPECT_FALSE(data->blessResult);
    // The fallback is the opposite of the expected value, so a key that was not written would fail
    // the check. The same holds for the fallback of false below.
    EXPECT_FALSE(store->getBoolForKey("isBlessResult", true));

    data->setBlessResult(true, 3);
    EXPECT_TRUE(store->getBoolForKey("isBlessResult", false));
    EXPECT_TRUE(data->isBlessResult(3));
    // Asking with no bless left also clears the flag. That is why isBlessResult(3), true one line
    // earlier, is false two lines later.
    EXPECT_FALSE(data->isBlessResult(0));
    EXPECT_FALSE(data->blessResult);
    EXPECT_FALSE(data->isBlessResult(3));
}

TEST(GameLanguage, DeviceLanguageChoosesTextsFolderFontAndOffset)
{
    struct Case
    {
        ember::LanguageType device;
        std::int32_t language;
        const char* folder;
        const char* font;
        float offset;
    };
    // French and Chinese stand for device languages without texts of their own, which fall back to
    // English. Only Japanese changes the font and moves labels, by 4.
    const Case cases[] = {
        {ember::LanguageType::ENGLISH, 0, "local/en/", "fonts/NotoSansKR-Medium.otf", 0},
        {ember::LanguageType::FRENCH, 0, "local/en/", "fonts/NotoSansKR-Medium.otf", 0},
        {ember::LanguageType::CHINESE, 0, "local/en/", "fonts/NotoSansKR-Medium.otf", 0},
        {ember::LanguageType::KOREAN, 1, "local/ko/", "fonts/NotoSansKR-Medium.otf", 0},
        {ember::LanguageType::JAPANESE, 2, "local/jp/", "fonts/NotoSansJP-Medium.otf", 4},
    };
    for (const Case& c : cases) {
        const LanguageSetup setup = languageSetupFor(c.device);
        EXPECT_EQ(setup.language, c.language);
        EXPECT_EQ(setup.localFolder, c.folder);
        EXPECT_EQ(setup.fontPath, c.font);
        EXPECT_EQ(setup.labelOffsetY, c.offset);
    }
}

// An application whose device speaks Japanese.
class JapaneseDevice : public ember::Application
{
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    ember::LanguageType getCurrentLanguage() override { return ember::LanguageType::JAPANESE; }
};

TEST_F(GameDataTest, LanguageComesFromTheDeviceAndSelectsTheText)
{
    {
        // The device has to exist before the first game() call, which picks the language. GameData
        // keeps its own copy of the choice, so the texts stay Japanese after this block destroys
        // the device.
        JapaneseDevice device;
        EXPECT_EQ(game()->language, kLanguageJapanese);
        EXPECT_EQ(game()->localFolder, "local/jp/");
        EXPECT_EQ(game()->fontPath, "fonts/NotoSansJP-Medium.otf");
        EXPECT_EQ(game()->labelOffsetY, 4.0f);
    }
    EXPECT_EQ(game()->getLocalString(10001), "Iie");
    // getLocalString() looks at the language field on each call, so a change takes effect without
    // reloading the tables.
    game()->language = kLanguageKorean;
    EXPECT_EQ(game()->getLocalString(10001), "Aniyo");
    game()->language = kLanguageEnglish;
    EXPECT_EQ(game()->getLocalString(10001), "No");
    // An unknown id gives a visible error text with the number in it, not an empty string.
    EXPECT_EQ(game()->getLocalString(123456), "error: 123456");
}

TEST_F(GameDataTest, MissingTableFailsStartUpNamingTheFile)
{
    // SetUp has already written the tables, so this one is removed before game() loads them. The
    // instance is still returned; the failure shows in dataTablesLoaded() and dataTablesError().
    std::filesystem::remove(dir.file(kUnitParamFile));
    GameData* data = game();
    EXPECT_FALSE(data->dataTablesLoaded());
    EXPECT_EQ(data->dataTablesError(), "data table data/unitParam.json is missing");
    // The other tables are there for whatever reports the failure.
    EXPECT_EQ(data->getLocalString(10001), "No");
}

TEST_F(GameDataTest, EquipSoundsByItemType)
{
    GameData* data = game();
    services.calls.clear();
    // Types 1 to 4 have their own sounds; 0 and 5, on either side of that range, both get the
    // potion sound.
    for (int type : {1, 2, 3, 4, 0, 5}) data->playEquipSound(type);
    EXPECT_EQ(services.calls, std::vector<std::string>({
                                  "effect sound/equip_helmet.wav",
                                  "effect sound/equip_armor.wav",
                                  "effect sound/equip_weapon.wav",
                                  "effect sound/equip_acce.wav",
                                  "effect sound/equip_potion.wav",
                                  "effect sound/equip_potion.wav",
                              }));
    services.calls.clear();
    data->seOn = false;
    data->playEquipSound(1);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(GameDataTest, EffectsAndTheClickAreHeardOnlyWhileEffectsAreOn)
{
    GameData* data = game();
    for (const bool on : {true, false}) {
        data->seOn = on;
        services.calls.clear();
        data->playEffect("sound/se_ring.wav");
        // The click is a free function, yet it obeys the same seOn flag as playEffect().
        playClickSound();
        const std::vector<std::string> heard{"effect sound/se_ring.wav", "effect sound/se_click1.wav"};
        EXPECT_EQ(services.calls, on ? heard : std::vector<std::string>{}) << on;
    }
}

TEST_F(GameDataTest, VibrationGoesToTheDevice)
{
    services.calls.clear();
    vibrate();
    EXPECT_EQ(services.calls, std::vector<std::string>({"vibrate"}));
    // Without installed services it does nothing at all.
    setGameServices(nullptr);
    vibrate();
    // The count stays at 1 because the recorder still holds the first call and the second did not
    // reach it.
    EXPECT_EQ(services.calls.size(), 1u);
}

TEST_F(GameDataTest, PurgeDropsFramesAndTexturesNothingHolds)
{
    ember::SpriteFrameCache* frames = ember::SpriteFrameCache::getInstance();
    ember::Texture2D* texture = new ember::Texture2D();
    ASSERT_TRUE(texture->initWithData(nullptr, 0, ember::PixelFormat::RGBA8888, 4, 4, ember::Size(4, 4)));
    frames->addSpriteFrame(ember::SpriteFrame::createWithTexture(texture, ember::Rect(0, 0, 4, 4)), "dot.png");
    texture->release();
    // Emptying the pool drops the frame's autorelease reference, and the release above gave up the
    // test's hold on the texture. The cache is then the last holder; otherwise the purge would
    // count the frame as in use and keep it.
    ember::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_NE(frames->getSpriteFrameByName("dot.png"), nullptr);
    game()->purgeUnusedCaches();
    EXPECT_EQ(frames->getSpriteFrameByName("dot.png"), nullptr);
}

TEST_F(GameDataTest, OpenClassProgressCountsOpenedClasses)
{
    GameData* data = game();
    Unit* unit = Unit::create(1, kSidePlayer, 10001, {}, 1, true);
    ASSERT_NE(unit, nullptr);
    services.calls.clear();
    // With no class opened there is no progress to tell, so no call is made, not even one with
    // 0/25.
    data->reportOpenClassProgress(*unit);
    EXPECT_TRUE(services.calls.empty());

    // A class counts as opened once its level is above zero, however high it is: levels 1, 4 and
    // 9999 give 3 of 25. Index 24 is the last class, so the count has to reach the end of the
    // array.
    unit->classLevels[0] = 1;
    unit->classLevels[1] = 4;
    unit->classLevels[24] = 9999;
    data->reportOpenClassProgress(*unit);
    for (std::int32_t& level : unit->classLevels) level = 1;
    data->reportOpenClassProgress(*unit);
    EXPECT_EQ(services.calls, std::vector<std::string>({"progress openAllClass 3/25", "progress openAllClass 25/25"}));
}

TEST_F(GameDataTest, StageValuesStayInTheirBoundsAndReplayFromASeed)
{
    GameData* data = game();
    std::set<std::int32_t> levelsOfStage70;
    std::set<std::int32_t> sets;
    for (int roll = 0; roll < 40; ++roll) {
        data->rollStageValues();
        for (int stage = 0; stage < kStageCount; ++stage) {
            EXPECT_GE(data->shopItemSet[stage], 0);
            EXPECT_LE(data->shopItemSet[stage], 7);
            EXPECT_GE(data->shopItemLevel[stage], 1);
            EXPECT_LE(data->shopItemLevel[stage], shopItemLevelBound(stage));
            sets.insert(data->shopItemSet[stage]);
        }
        for (int stage = 71; stage < kStageCount; ++stage) EXPECT_EQ(data->shopItemLevel[stage], 1);
        levelsOfStage70.insert(data->shopItemLevel[70]);

        const std::vector<std::int32_t>& groups = data->rewardGroups;
        ASSERT_EQ(groups.size(), 3u);
        // The first two groups are different and in rising order, both from 3 to 12, and the third
        // is 13 each time, as in {5, 9, 13}.
        EXPECT_LT(groups[0], groups[1]);
        EXPECT_GE(groups[0], 3);
        EXPECT_LE(groups[1], 12);
        EXPECT_EQ(groups[2], 13);
    }
    // The 40 rolls have to show all five levels at stage 70, the last stage whose level varies.
    // SetUp seeds the random source, so the outcome is the same on each run.
    EXPECT_EQ(levelsOfStage70, std::set<std::int32_t>({1, 2, 3, 4, 5}));
    EXPECT_EQ(sets.size(), 8u);

    GameRandom::shared().seed(99);
    data->rollStageValues();
    // Plain auto makes copies here. References would follow the second roll and compare the new
    // values with themselves.
    const auto shopSets = data->shopItemSet;
    const auto shopLevels = data->shopItemLevel;
    const auto groups = data->rewardGroups;
    GameRandom::shared().seed(99);
    data->rollStageValues();
    EXPECT_EQ(data->shopItemSet, shopSets);
    EXPECT_EQ(data->shopItemLevel, shopLevels);
    EXPECT_EQ(data->rewardGroups, groups);
}

// Every stage's shop list is one of the eight, each as likely, the first
// region's stages as much as any other.
TEST_F(GameDataTest, EveryStageRollsItsShopListUniformly)
{
    constexpr int kRolls = 400;
    GameRandom::shared().seed(7);
    std::vector<std::array<int, 8>> counts(kStageCount);
    for (int roll = 0; roll < kRolls; ++roll) {
        game()->rollStageValues();
        // The rolled list number is used directly as an index into eight counters, so it has to
        // lie between 0 and 7.
        for (int stage = 0; stage < kStageCount; ++stage) ++counts[stage][game()->shopItemSet[stage]];
    }
    // 50 draws of each list expected per stage: a fair roll keeps each
    // within 20-85 far beyond any seed's chance of leaving it.
    for (int stage = 0; stage < kStageCount; ++stage) {
        for (int list = 0; list < 8; ++list) {
            // With 400 rolls and a chance of 1/8 the standard deviation is about 6.6, so 20 lies
            // some 4.5 deviations below the mean of 50 and 85 some 5.3 above it.
            EXPECT_GE(counts[stage][list], 20) << "stage " << stage << ", list " << list;
            EXPECT_LE(counts[stage][list], 85) << "stage " << stage << ", list " << list;
        }
    }
}

} // namespace
