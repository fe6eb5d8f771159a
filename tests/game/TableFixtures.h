// The game's data tables as a test writes them: plain records turned into
// the JSON of the table files, and the tables every game test starts from.
// No test framework here, so the benchmarks build their battle from it too.
#pragma once

#include <string>
#include <vector>

#include "game/model/DataTables.h"

namespace gametest {

// Turns a text into a JSON string with its surrounding quotes. Newline, quote and backslash are
// the characters it escapes, so a fixture text must not hold other control characters such as
// tabs, which JSON does not allow raw in a string.
inline std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        // Quote and backslash stay in the text and only gain a backslash in front, so they share
        // the append below with ordinary characters.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

inline std::string toJson(const UnitParam& p)
{
    // The generic lambda lets std::to_string choose its overload by the field's type: whole
    // numbers come out plain, while a float such as 1.5f is written as 1.500000, still a valid
    // JSON number.
    auto n = [](auto value) { return std::to_string(value); };
    return "{\"classid\":" + n(p.classid) + ",\"hp\":" + n(p.hp) + ",\"att\":" + n(p.att) + ",\"matt\":" +
           n(p.matt) + ",\"range\":" + n(p.range) + ",\"def\":" + n(p.def) + ",\"mdef\":" + n(p.mdef) +
           ",\"move\":" + n(p.move) + ",\"speed\":" + n(p.speed) + ",\"critical\":" + n(p.critical) +
           ",\"ratio\":" + n(p.ratio) + ",\"cost\":" + n(p.cost) + ",\"up_hp\":" + n(p.up_hp) + ",\"up_att\":" +
           n(p.up_att) + ",\"up_matt\":" + n(p.up_matt) + ",\"up_def\":" + n(p.up_def) + ",\"up_mdef\":" +
           n(p.up_mdef) + ",\"up_cri\":" + n(p.up_cri) + ",\"up_speed\":" + n(p.up_speed) + ",\"star_hp\":" +
           n(p.star_hp) + ",\"star_att\":" + n(p.star_att) + ",\"star_matt\":" + n(p.star_matt) +
           ",\"star_def\":" + n(p.star_def) + ",\"star_mdef\":" + n(p.star_mdef) + ",\"star_cri\":" +
           n(p.star_cri) + ",\"star_speed\":" + n(p.star_speed) + ",\"name\":" + quoted(p.name) + "}";
}

// The keys have to match the item table's spelling exactly. They are capitalised here, unlike the
// lower-case keys of the unit table.
inline std::string toJson(const ItemInfo& i)
{
    auto n = [](auto value) { return std::to_string(value); };
    return "{\"ItemID\":" + n(i.ItemID) + ",\"ItemType\":" + n(i.ItemType) + ",\"WeaponType\":" + n(i.WeaponType) +
           ",\"ReqLv\":" + n(i.ReqLv) + ",\"HP\":" + n(i.HP) + ",\"Att\":" + n(i.Att) + ",\"Matt\":" + n(i.Matt) +
           ",\"Def\":" + n(i.Def) + ",\"Mdef\":" + n(i.Mdef) + ",\"Speed\":" + n(i.Speed) +
           ",\"SpecialSkill\":" + n(i.SpecialSkill) + ",\"ItemName\":" + quoted(i.ItemName) +
           ",\"ImageFileName\":" + quoted(i.ImageFileName) + "}";
}

// The stage index is a string such as "1_1_001" and so is quoted, while the level and the spawn
// coordinates are numbers. A stage without spawn points gets an empty posList array, not a missing
// key.
inline std::string toJson(const StageInfo& s)
{
    std::string points;
    for (const SpawnPoint& p : s.posList) {
        // The comma goes before a point once there is an earlier one, which leaves none trailing
        // at the end.
        if (!points.empty()) points += ",";
        points += "{\"tileX\":" + std::to_string(p.tileX) + ",\"tileY\":" + std::to_string(p.tileY) +
                  ",\"classID\":" + std::to_string(p.classID) + "}";
    }
    return "{\"stageIndex\":" + quoted(s.stageIndex) + ",\"unitLevel\":" + std::to_string(s.unitLevel) +
           ",\"posList\":[" + points + "]}";
}

// The three languages are written side by side, so one fixture serves tests that switch language.
// Texts with line breaks survive because they pass through quoted().
inline std::string toJson(const LocalString& t)
{
    return "{\"index\":" + std::to_string(t.index) + ",\"en\":" + quoted(t.en) + ",\"kr\":" + quoted(t.kr) +
           ",\"jp\":" + quoted(t.jp) + "}";
}

// Joins the records into one JSON array, choosing the toJson overload by record type. A new record
// type declared outside this namespace needs its overload above this template, because the call
// looks no further for functions of this namespace. An empty vector gives "[]".
template <typename Record>
std::string jsonArray(const std::vector<Record>& records)
{
    std::string out = "[";
    // The opening bracket is one character long, so a size above 1 means a record has already been
    // written and a comma is due.
    for (const Record& record : records) out += (out.size() > 1 ? "," : "") + toJson(record);
    return out + "]";
}

// The tables every game test starts from; tests add their own records.
struct FixtureTables
{
    std::vector<UnitParam> unitParams;
    std::vector<ItemInfo> items;
    std::vector<StageInfo> stages;
    std::vector<LocalString> texts;

    // Builds a fresh set by value, so a test may push its own records without changing what
    // another test gets.
    static FixtureTables standard();
};

inline FixtureTables FixtureTables::standard()
{
    FixtureTables tables;
    // A soldier without magic, a scout, a sorcerer, a goblin, a giant
    // spider and the turret.
    UnitParam soldier{.classid = 1, .hp = 100, .att = 10, .matt = 0, .range = 1, .def = 5, .mdef = 0, .move = 3,
                      .speed = 8, .critical = 30, .ratio = 2, .cost = 10};
    // The soldier alone has growth and star values, and the unit tests count on them: three
    // level-ups give 3 x 12 = 36 growth hit points and 3 x 1.5 = 4.5 attack. Changing a number
    // here changes expected results there.
    soldier.up_hp = 12;
    soldier.up_att = 1.5f;
    soldier.up_def = 0.5f;
    soldier.up_cri = 0.25f;
    soldier.up_speed = 0.1f;
    soldier.star_hp = 3;
    soldier.star_speed = 2;
    soldier.name = "soldier";
    UnitParam scout{.classid = 3, .hp = 90, .att = 12, .matt = 0, .range = 3, .def = 3, .mdef = 2, .speed = 10,
                    .critical = 60, .ratio = 3, .cost = 14};
    // Attack 0 with magic 20 mirrors the soldier, so the two together show that a statistic the
    // class lacks does not grow with the level.
    UnitParam sorcerer{.classid = 8, .hp = 70, .att = 0, .matt = 20, .range = 3, .def = 1, .mdef = 8, .speed = 7,
                       .critical = 10, .ratio = 4, .cost = 20};
    UnitParam goblin{.classid = 51, .hp = 200, .att = 15, .matt = 0, .range = 1, .def = 10, .mdef = 2, .speed = 8,
                     .ratio = 1, .cost = 5};
    UnitParam giantSpider{.classid = 89, .hp = 900000, .att = 500, .matt = 500, .range = 2, .def = 300,
                          .mdef = 300, .speed = 9, .ratio = 20, .cost = 100};
    UnitParam turret{.classid = 201, .hp = 500, .att = 40, .range = 4, .def = 20, .speed = 8, .ratio = 1};
    tables.unitParams = {soldier, scout, sorcerer, goblin, giantSpider, turret};

    // Tests read these items back by id and by value. The ring's level 3, speed 1 and skill 17
    // appear in the info box texts, and the sword's level 5 is the base of the 1805 expected for
    // its level-5 copy. Designated initialisers must follow the order in which ItemInfo declares
    // its fields.
    tables.items = {
        {.ItemID = 10003, .ItemType = 1, .ReqLv = 10, .HP = 100, .Def = 2, .ItemName = "cap", .ImageFileName = "head03.png"},
        {.ItemID = 20001, .ItemType = 2, .ReqLv = 1, .HP = 100, .Def = 3, .Mdef = 1, .ItemName = "robe",
         .ImageFileName = "body01.png"},
        {.ItemID = 30001, .ItemType = 3, .WeaponType = 1, .ReqLv = 5, .Att = 100, .ItemName = "sword",
         .ImageFileName = "weapon01.png"},
        {.ItemID = 30112, .ItemType = 3, .WeaponType = 10, .Att = 5, .ItemName = "odd blade",
         .ImageFileName = "weapon112.png"},
        {.ItemID = 40001, .ItemType = 4, .ReqLv = 1, .HP = 20, .ItemName = "band", .ImageFileName = "acc01.png"},
        {.ItemID = 40005, .ItemType = 4, .ReqLv = 3, .Speed = 1, .SpecialSkill = 17, .ItemName = "ring",
         .ImageFileName = "acc05.png"},
    };
    // The one stage spawns two units of class 51, the goblin above, so its spawn points refer to a
    // class that has parameters.
    tables.stages = {{"1_1_001", 1, {{0, 0, 51}, {1, 2, 51}}}};
    // Just two texts are present by default. Tests that check other wording write their own texts,
    // as the info box tests do.
    tables.texts = {{10001, "No", "Aniyo", "Iie"}, {21224, "Soldier", "Byeongsa", "Heishi"}};
    return tables;
}

} // namespace gametest
