// Everything the fight shows is loaded with its screen: the full stage (every
// class and skill family) in one wave, and again in three waves of which
// each brings monsters the earlier ones did not, fought to their ends with
// the art the build generates, add no picture to the texture cache, read no
// file and build no GL program after the screen is built and entered, so no
// frame of the fight stops to read, parse or upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "ReplayStage.h"
#include "ember/2d/Director.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/TextureCache.h"

namespace {

using battletest::BattleTest;

struct Stage
{
    const char* name;
    gametest::FixtureTables (*tables)();
    std::function<void(GameData&)> setUpGame;
    std::int32_t lastWave;
};

class BattlePreloadTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
    }

    void TearDown() override
    {
        ember::FileUtils::setReadObserver({});
        BattleTest::TearDown();
    }

    // The stage's tables in our folder, the art from the build's resource
    // folder, the game and the party set up; the caches hold nothing of an
    // earlier battle, as the loading screen leaves them.
    void prepare(const Stage& stage)
    {
        stepper.reset();
        ember::PoolManager::getInstance()->getCurrentPool()->clear();
        game()->purgeUnusedCaches();
        writeTables(stage.tables());
        ember::FileUtils* files = ember::FileUtils::getInstance();
        files->setDefaultResourceRootPath(std::string(GAME_CONTENT_DIR) + "/");
        files->setSearchPaths({dir.path() + "/"});
        files->purgeCachedEntries();
        GameData::destroyInstance();
        UserData::destroyInstance();
        user = UserData::getInstance();
        user->tempData = std::make_unique<TempData>();
        stage.setUpGame(*game());
        replaystage::full::setUpParty(*user);
    }
};

TEST_F(BattlePreloadTest, NothingIsLoadedOnceTheScreenHasEntered)
{
    const Stage stages[] = {
        {"one wave", replaystage::full::tables, [](GameData& game) { replaystage::full::setUpGame(game, 1.0f); },
         replaystage::kWave},
        {"three waves", replaystage::full::waves::tables,
         [](GameData& game) { replaystage::full::waves::setUpGame(game, 1.0f); }, replaystage::kWave},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        prepare(stage);
        BattleScene* screen = openScreen(replaystage::kSeed, BoardArt::Mode::Full);
        ASSERT_NE(screen, nullptr);
        // Specks of all of it wait for the first frame to be drawn.
        EXPECT_NE(stepper->board()->drawingWarmUp, nullptr);
        ember::TextureCache* textures = ember::Director::getInstance()->getTextureCache();
        const std::size_t builtTextures = textures->getTextureCount();
        const std::string before = textures->getCachedTextureInfo();
        const std::size_t builtPrograms = ember::GLProgramCache::getInstance()->size();
        std::vector<std::string> read;
        ember::FileUtils::setReadObserver([&read](const std::string& path) { read.push_back(path); });

        std::size_t mostTextures = builtTextures;
        std::size_t mostPrograms = builtPrograms;
        const int frames = replaystage::full::fightToTheEnd(*stepper, *screen, 40000, [&] {
            mostTextures = std::max(mostTextures, textures->getTextureCount());
            mostPrograms = std::max(mostPrograms, ember::GLProgramCache::getInstance()->size());
        });
        ember::FileUtils::setReadObserver({});
        mostTextures = std::max(mostTextures, textures->getTextureCount());

        EXPECT_EQ(stepper->board()->state, kBoardEnded) << "after " << frames << " frames";
        // Undrawn, they leave once the fight begins.
        EXPECT_EQ(stepper->board()->drawingWarmUp, nullptr);
        EXPECT_EQ(game()->currentWave, stage.lastWave) << "the fight reached its last wave";
        EXPECT_EQ(mostTextures, builtTextures) << "loaded during the fight; before:\n"
                                               << before << "after:\n"
                                               << textures->getCachedTextureInfo();
        EXPECT_TRUE(read.empty()) << "read during the fight: " << testing::PrintToString(read);
        EXPECT_EQ(mostPrograms, builtPrograms);
    }
}

} // namespace
