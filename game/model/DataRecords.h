// The records of the four data tables, one per JSON object of their files.
// Field names follow the files' member names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One class's base statistics ("data/unitParam.json", keyed by classid).
struct UnitParam
{
    std::int32_t classid = 0;
    std::int32_t hp = 0;
    std::int32_t att = 0;
    std::int32_t matt = 0;
    std::int32_t range = 0;
    std::int32_t def = 0;
    std::int32_t mdef = 0;
    std::int32_t move = 0;
    std::int32_t speed = 0;
    std::int32_t critical = 0;
    std::int32_t ratio = 0;
    std::int32_t cost = 0;
    float up_hp = 0;
    float up_att = 0;
    float up_matt = 0;
    float up_def = 0;
    float up_mdef = 0;
    float up_cri = 0;
    float up_speed = 0;
    std::int32_t star_hp = 0;
    std::int32_t star_att = 0;
    std::int32_t star_matt = 0;
    std::int32_t star_def = 0;
    std::int32_t star_mdef = 0;
    std::int32_t star_cri = 0;
    std::int32_t star_speed = 0;
    std::string name;
};

// One item's base data ("data/itemList.json", keyed by ItemID: type x 10000
// plus the item's number).
struct ItemInfo
{
    std::int32_t ItemID = 0;
    std::int32_t ItemType = 0;
    std::int32_t WeaponType = 0;
    std::int32_t ReqLv = 0;
    std::int32_t HP = 0;
    std::int32_t Att = 0;
    std::int32_t Matt = 0;
    std::int32_t Def = 0;
    std::int32_t Mdef = 0;
    std::int32_t Speed = 0;
    std::int32_t SpecialSkill = 0;
    std::string ItemName;
    std::string ImageFileName;
};

// Where one enemy of a wave stands, and its class.
struct SpawnPoint
{
    std::int32_t tileX = 0;
    std::int32_t tileY = 0;
    std::int32_t classID = 0;
};

// One wave of one stage ("data/stageInfoData.json", keyed by its wave key).
struct StageInfo
{
    std::string stageIndex;
    std::int32_t unitLevel = 0;
    std::vector<SpawnPoint> posList;
};

// One text in the three languages ("data/localString.json", keyed by index),
// in the order of the language index: English, Korean, Japanese.
struct LocalString
{
    std::int32_t index = 0;
    std::string en;
    std::string kr;
    std::string jp;
};
