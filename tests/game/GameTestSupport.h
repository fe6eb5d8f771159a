// Helpers of the game-model tests: data tables (TableFixtures.h) written
// into a temp resource folder, settings in a temp folder, a seeded
// random source, and a recorder of the calls the model makes on the device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ember/2d/Animation.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/2d/Director.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/TempDir.h"
#include "ember/platform/UserDefault.h"
#include "support/HeadlessGL.h"
#include "game/model/DataTables.h"
#include "game/TableFixtures.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/model/GameServices.h"

namespace gametest {

// Every game test runs against its own resource and settings folders, a
// seeded random source and a recorder in place of the device services.
// Units and items build sprites, so the process's GL context is made
// current when there is one (tests that draw or load pages skip without).
class GameTest : public ::testing::Test
{
protected:
    // Calls the model made on the device and the world outside.
    struct RecordedServices : GameServices
    {
        std::vector<std::string> calls;
        void setMusicVolume(float volume) override { calls.push_back("music volume " + number(volume)); }
        void setEffectsVolume(float volume) override { calls.push_back("effects volume " + number(volume)); }
        void playEffect(const std::string& path) override { calls.push_back("effect " + path); }
        void playMusic(const std::string& path, bool loop) override
        {
            calls.push_back(std::string(loop ? "music loop " : "music once ") + path);
        }
        void pauseMusic() override { calls.push_back("music pause"); }
        void resumeMusic() override { calls.push_back("music resume"); }
        void stopMusic() override { calls.push_back("music stop"); }
        void pauseAllEffects() override { calls.push_back("pause effects"); }
        void resumeAllEffects() override { calls.push_back("resume effects"); }
        void vibrate() override { calls.push_back("vibrate"); }
        void reportScreenView(const std::string& screen) override { calls.push_back("screen " + screen); }
        void showStartupNotice(const std::string& title, const std::string& text) override
        {
            calls.push_back("notice " + title + ": " + text);
        }
        void unlockAchievement(const std::string& name) override { calls.push_back("unlock " + name); }
        void reportAchievementProgress(const std::string& name, std::int32_t current, std::int32_t maximum) override
        {
            calls.push_back("progress " + name + " " + std::to_string(current) + "/" + std::to_string(maximum));
        }
        void reportScore(const std::string& name, std::int64_t score) override
        {
            calls.push_back("score " + name + " " + std::to_string(score));
        }
        static std::string number(float value)
        {
            char text[32];
            std::snprintf(text, sizeof text, "%g", value);
            return text;
        }
    };

    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        glAvailable = ember::test::useSharedGLContext(&glUnavailableReason);
        ember::FileUtils::getInstance()->setDefaultResourceRootPath(dir.path() + "/");
        ember::FileUtils::getInstance()->setSearchPaths({});
        ember::FileUtils::getInstance()->purgeCachedEntries();
        ember::UserDefault::destroyInstance();
        ember::UserDefault::setConfigDirectory(dir.file("config"));
        ember::UserDefault::setCacheDirectory(dir.file("cache"));
        GameData::destroyInstance();
        GameRandom::shared().seed(20160101);
        setGameServices(&services);
        writeTables(FixtureTables::standard());
    }

    void TearDown() override
    {
        GameData::destroyInstance();
        setGameServices(nullptr);
        ember::PoolManager::getInstance()->getCurrentPool()->clear();
        ember::SpriteFrameCache::destroyInstance();
        ember::AnimationCache::destroyInstance();
        ember::Director::destroyInstance();
        ember::PoolManager::getInstance()->getCurrentPool()->clear();
        ember::UserDefault::destroyInstance();
        ember::UserDefault::setConfigDirectory("");
        ember::UserDefault::setCacheDirectory("");
    }

    void writeFile(const std::string& name, const std::string& contents)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        ember::test::writeFile(dir.file(name), contents);
        ember::FileUtils::getInstance()->purgeCachedEntries();
    }

    void writeTables(const FixtureTables& tables)
    {
        writeFile(kUnitParamFile, jsonArray(tables.unitParams));
        writeFile(kItemListFile, jsonArray(tables.items));
        writeFile(kStageInfoFile, jsonArray(tables.stages));
        writeFile(kLocalStringFile, jsonArray(tables.texts));
    }

    // The standard tables with these texts added.
    void writeTablesWithTexts(const std::vector<LocalString>& texts)
    {
        FixtureTables tables = FixtureTables::standard();
        tables.texts.insert(tables.texts.end(), texts.begin(), texts.end());
        writeTables(tables);
    }

    // The game's state, made on first use from the folders above.
    GameData* game() { return GameData::getInstance(); }

    ember::test::TempDir dir;
    RecordedServices services;
    bool glAvailable = false;
    std::string glUnavailableReason;
};

} // namespace gametest
