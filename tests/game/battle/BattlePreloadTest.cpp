// Everything the fight shows is loaded with its screen: the full stage (every
// class and skill family), fought to its end with the art the build
// generates, adds no picture to the texture cache after the screen is built,
// so no frame of the fight stops to read and upload one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BattleTestSupport.h"
#include "ReplayStage.h"
#include "ember/2d/Director.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/TextureCache.h"

namespace {

using battletest::BattleTest;

class BattlePreloadTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        writeTables(replaystage::full::tables());
        // The art from the build's resource folder, the tables from ours.
        ember::FileUtils* files = ember::FileUtils::getInstance();
        files->setDefaultResourceRootPath(std::string(GAME_CONTENT_DIR) + "/");
        files->setSearchPaths({dir.path() + "/"});
        files->purgeCachedEntries();
        GameData::destroyInstance();
        UserData::destroyInstance();
        user = UserData::getInstance();
        user->tempData = std::make_unique<TempData>();
        replaystage::full::setUpGame(*game(), 1.0f);
        replaystage::full::setUpParty(*user);
    }
};

TEST_F(BattlePreloadTest, TheFullStageLoadsNoPictureAfterItsScreenIsBuilt)
{
    BattleScene* screen = openScreen(replaystage::kSeed, BoardArt::Mode::Full);
    ASSERT_NE(screen, nullptr);
    ember::TextureCache* textures = ember::Director::getInstance()->getTextureCache();
    const std::size_t built = textures->getTextureCount();
    const std::string before = textures->getCachedTextureInfo();

    std::size_t mostAfter = built;
    const int frames = replaystage::full::fightToTheEnd(*stepper, *screen, 40000, [&] {
        mostAfter = std::max(mostAfter, textures->getTextureCount());
    });
    mostAfter = std::max(mostAfter, textures->getTextureCount());
    EXPECT_EQ(stepper->board()->state, kBoardEnded) << "after " << frames << " frames";
    EXPECT_EQ(mostAfter, built) << "loaded during the fight; before:\n"
                                << before << "after:\n"
                                << textures->getCachedTextureInfo();
}

} // namespace
