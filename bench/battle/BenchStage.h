// What the battle benchmarks share: a stage's tables and settings in a
// folder of their own, the game and save slot set up alike before every
// battle.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ember/platform/FileUtils.h"
#include "ember/platform/TempDir.h"
#include "ember/platform/UserDefault.h"
#include "game/TableFixtures.h"
#include "game/model/DataTables.h"
#include "game/model/GameData.h"
#include "game/save/SaveFiles.h"
#include "game/save/UserData.h"

namespace benchstage {

class StageFolder
{
public:
    // Writes the tables into a temporary folder. Art is read from
    // `resources` (the build's resource folder) when given, the tables from
    // the stage folder all the same; without it nothing but the tables is
    // found, and the battle runs on stand-ins.
    explicit StageFolder(const gametest::FixtureTables& tables, const std::string& resources = {})
    {
        std::filesystem::create_directories(_dir.file("data"));
        ember::test::writeFile(_dir.file(kUnitParamFile), gametest::jsonArray(tables.unitParams));
        ember::test::writeFile(_dir.file(kItemListFile), gametest::jsonArray(tables.items));
        ember::test::writeFile(_dir.file(kStageInfoFile), gametest::jsonArray(tables.stages));
        ember::test::writeFile(_dir.file(kLocalStringFile), gametest::jsonArray(tables.texts));
        ember::FileUtils* files = ember::FileUtils::getInstance();
        if (resources.empty()) {
            files->setDefaultResourceRootPath(_dir.path() + "/");
            files->setSearchPaths({});
        } else {
            files->setDefaultResourceRootPath(resources + "/");
            files->setSearchPaths({_dir.path() + "/"});
        }
        files->purgeCachedEntries();
        ember::UserDefault::setConfigDirectory(_dir.file("config"));
        ember::UserDefault::setCacheDirectory(_dir.file("cache"));
        setSaveFolder(_dir.file("save"));
    }

    ~StageFolder() { setSaveFolder(""); }

    StageFolder(const StageFolder&) = delete;
    StageFolder& operator=(const StageFolder&) = delete;

    // The game and the save slot as the battle begins, every time alike:
    // the stage's game settings and party, effects on.
    void reset(const std::function<void(GameData&)>& setUpGame, const std::function<void(UserData&)>& setUpParty)
    {
        GameData::destroyInstance();
        UserData::destroyInstance();
        setUpGame(*GameData::getInstance());
        GameData::getInstance()->seOn = true;
        UserData* user = UserData::getInstance();
        setUpParty(*user);
        user->tempData = std::make_unique<TempData>();
    }

private:
    ember::test::TempDir _dir;
};

} // namespace benchstage
