// Unit sheets: every action and skill animation of every unit, both facing
// groups, the list-mode sheet and the portrait sheets, from units.txt.
#include <cstdio>
#include <map>

#include "DataFile.h"
#include "Generator.h"
#include "UnitArt.h"

namespace artgen {

namespace {

// Turns the unit table into sheets of drawn frames. readTable parses the records into a UnitTable;
// the group's plan then queues one task for each unit, turret or summon line, plus one for each of
// the list, face and small face sheets that the table names. Nothing is drawn while planning: a
// task builds its sheet when it runs and hands it to the sink. The tasks share one table that must
// stay unchanged once they are queued. readPlayerLooks reads the same table but keeps only the
// player classes' looks.
constexpr const char* kUnitSource = "art/units.txt";

struct UnitSpec
{
    std::string kind; // unit, turret, summon
    std::string key;
    // 1 to 25 marks a player class on a unit line; on a summon line the same column holds the
    // frame count.
    int classId = 0;
    // Action name and frame count, in sheet order. Stays empty for turrets and summons, whose
    // frames are laid out by their own builders.
    std::vector<std::pair<std::string, int>> actions;
    std::vector<int> skillSheets;
    std::string sheet;
    int size = 128;
    // Gives an info face to an entry that is not a player class.
    bool panel = false;
    Look look;

    // The key the class tables use ("soldier" for "soldier_blue").
    std::string classKey() const
    {
        // The key must be longer than the suffix, so a key that is just "_blue" stays whole and
        // the result is not cut to nothing. "soldier_blue" has 12 characters and loses 5, which
        // leaves "soldier".
        const std::string suffix = "_blue";
        return key.size() > suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0
                   ? key.substr(0, key.size() - suffix.size())
                   : key;
    }
};

struct UnitTable
{
    std::vector<UnitSpec> units;
    // An empty sheet name here or below means that sheet is not made.
    std::string listSheet;
    int listSize = 128;
    std::string faceSheet, smallFaceSheet;
    int faceSize = 96, infoSize = 56, smallSize = 40;
};

std::string frameName(const std::string& key, const std::string& action, int number)
{
    char buffer[160];
    // Gives names like "unit_soldier_blue_idl_09.png"; a name beyond 159 characters would be cut
    // off.
    std::snprintf(buffer, sizeof buffer, "unit_%s_%s_%02d.png", key.c_str(), action.c_str(), number);
    return buffer;
}

bool readTable(const Paths& paths, UnitTable* table, std::string* error)
{
    std::vector<Record> records;
    if (!readRecords(paths.content + "/" + kUnitSource, &records, error)) return false;
    // Filled while the lines are read, so a set has to stand above the units that use it. A second
    // line for the same set adds to it.
    std::map<std::string, std::vector<std::pair<std::string, int>>> sets;
    for (const Record& r : records) {
        const std::string& type = r.word(0);
        if (type == "set") {
            for (const std::string& item : splitList(r.word(2))) {
                const size_t colon = item.find(':');
                // "idl:8" becomes the action "idl" with 8 frames.
                sets[r.word(1)].emplace_back(item.substr(0, colon), std::atoi(item.c_str() + colon + 1));
            }
        } else if (type == "unit" || type == "turret" || type == "summon") {
            UnitSpec u;
            u.kind = type;
            u.key = r.word(1);
            u.classId = std::atoi(r.word(2).c_str());
            if (type == "unit") {
                const auto set = sets.find(r.word(3));
                if (set == sets.end()) {
                    *error = std::string(kUnitSource) + ":" + std::to_string(r.line) + ": unknown action set";
                    return false;
                }
                // A copy: set lines further down do not change units already read.
                u.actions = set->second;
            }
            for (const std::string& s : splitList(r.get("skl"))) u.skillSheets.push_back(std::atoi(s.c_str()));
            u.sheet = r.get("sheet", "unit/" + u.key + "-hd");
            u.size = static_cast<int>(r.number("size", 128));
            u.panel = r.get("panel") == "1";
            u.look = Look::fromRecord(r);
            table->units.push_back(std::move(u));
        } else if (type == "list") {
            table->listSheet = r.word(1);
            table->listSize = static_cast<int>(r.number("size", 128));
        } else if (type == "faces") {
            table->faceSheet = r.word(1);
            table->faceSize = static_cast<int>(r.number("size", 96));
        } else if (type == "smallfaces") {
            table->smallFaceSheet = r.word(1);
            table->infoSize = static_cast<int>(r.number("info", 56));
            table->smallSize = static_cast<int>(r.number("small", 40));
        }
    }
    // Lines of other types are passed over. After a failure the table may already hold the units
    // above the bad line.
    return true;
}

// The feet sit 24 px below the frame's centre, where the game places the
// sprite on the unit's point.
Canvas unitFrame(const UnitSpec& u, const std::string& action, int sheet, int i, int n, bool back)
{
    Canvas canvas(u.size, u.size);
    drawUnit(canvas.cr(), u.look, poseFor(action, sheet, i, n), back, u.size / 2.0, u.size / 2.0 + 24, 1.0);
    return canvas;
}

// Group 0 is the front view, numbered from 9, and group 1 the back view, numbered from 25. An
// action of 8 frames fills 9-16 and 25-32; more than 16 frames would run the front numbers into
// the back ones.
Sheet unitSheet(const UnitSpec& u)
{
    Sheet sheet;
    sheet.path = u.sheet;
    sheet.pixelFormat = "RGBA4444";
    for (const auto& [action, count] : u.actions)
        for (int group = 0; group < 2; ++group)
            for (int i = 0; i < count; ++i)
                sheet.add(frameName(u.key, action, (group ? 25 : 9) + i), unitFrame(u, action, 0, i, count, group == 1));
    // The sheet number goes into the file name ("skl3") but reaches poseFor as a separate
    // argument, with plain "skl" as the action. Skills have 8 frames per view, whatever the action
    // set says.
    for (int s : u.skillSheets)
        for (int group = 0; group < 2; ++group)
            for (int i = 0; i < 8; ++i)
                sheet.add(frameName(u.key, "skl" + std::to_string(s), (group ? 25 : 9) + i),
                          unitFrame(u, "skl", s, i, 8, group == 1));
    return sheet;
}

Sheet turretSheet(const UnitSpec& u)
{
    Sheet sheet;
    sheet.path = u.sheet;
    sheet.pixelFormat = "RGBA4444";
    for (int direction = 0; direction < 5; ++direction) {
        // Each direction owns a block of eight numbers, starting at 1, 9, 17, 25 and 33. The idle
        // picture takes the first, and the three shots take the first three under "att".
        const int base = 8 * direction + 1;
        Canvas idle(u.size, u.size);
        drawTurret(idle.cr(), u.look, direction, 0, u.size / 2.0, u.size / 2.0 + 24, 1.0);
        sheet.add(frameName(u.key, "idl", base), std::move(idle));
        for (int f = 0; f < 3; ++f) {
            Canvas shot(u.size, u.size);
            // Frame 0 is the idle pose, so the shots are frames 1 to 3.
            drawTurret(shot.cr(), u.look, direction, f + 1, u.size / 2.0, u.size / 2.0 + 24, 1.0);
            sheet.add(frameName(u.key, "att", base + f), std::move(shot));
        }
    }
    return sheet;
}

Sheet summonSheet(const UnitSpec& u)
{
    Sheet sheet;
    sheet.path = u.sheet;
    sheet.pixelFormat = "RGBA4444";
    const int frames = u.classId; // the line's number is its frame count
    for (int i = 0; i < frames; ++i) {
        Pose pose;
        pose.wing = double(i) / 5;
        // The draw value climbs from 0 to 1 over the first 8 frames (frame 4 has 0.5) and then
        // holds. Only from frame 8 does the glow start, cycling every 4 frames from 0.6 up to 1.0.
        pose.draw = i >= 8 ? 1 : i / 8.0;
        pose.glow = i >= 8 ? 0.6 + 0.4 * ((i % 4) / 3.0) : 0;
        Canvas canvas(u.size, u.size);
        // Placed 20 px right of centre and 34 px below it, unlike the other frames: (84, 98) in a
        // 128 px frame.
        drawUnit(canvas.cr(), u.look, pose, false, u.size / 2.0 + 20, u.size / 2.0 + 34, 1.0);
        char name[64];
        std::snprintf(name, sizeof name, "%s_%02d.png", u.key.c_str(), i + 1);
        sheet.add(name, std::move(canvas));
    }
    return sheet;
}

Sheet listSheet(const UnitTable& table)
{
    Sheet sheet;
    sheet.path = table.listSheet;
    sheet.pixelFormat = "RGBA4444";
    for (const UnitSpec& u : table.units) {
        if (u.kind != "unit" || u.classId < 1 || u.classId > 25) continue;
        // Copied because the list has its own frame size, while the table is shared with other
        // tasks.
        UnitSpec listed = u;
        listed.size = table.listSize;
        // Front view only, with 8 idle frames even if the unit's own set gives another count.
        for (int i = 0; i < 8; ++i) sheet.add(frameName(u.key, "idl", 9 + i), unitFrame(listed, "idl", 0, i, 8, false));
        sheet.add(frameName(u.key, "std", 9), unitFrame(listed, "std", 0, 0, 1, false));
    }
    return sheet;
}

Sheet faceSheet(const UnitTable& table)
{
    Sheet sheet;
    sheet.path = table.faceSheet;
    for (const UnitSpec& u : table.units) {
        if (u.kind != "unit" || u.classId < 1 || u.classId > 25) continue;
        // One portrait under two names, so "soldier_blue" is found as face_soldier.png and as
        // face_soldier_blue.png.
        sheet.add({"face_" + u.classKey() + ".png", "face_" + u.key + ".png"}, drawPortrait(u.look, table.faceSize, true),
                  false);
    }
    return sheet;
}

Sheet smallFaceSheet(const UnitTable& table)
{
    Sheet sheet;
    sheet.path = table.smallFaceSheet;
    for (const UnitSpec& u : table.units) {
        const bool player = u.kind == "unit" && u.classId >= 1 && u.classId <= 25;
        // Player classes get both sizes; an entry that only has the panel flag gets just the info
        // face.
        if (!player && !u.panel) continue;
        sheet.add("infoFace_" + u.classKey() + ".png", drawPortrait(u.look, table.infoSize, true), false);
        if (player) sheet.add("smallFace_" + u.classKey() + ".png", drawPortrait(u.look, table.smallSize, true), false);
    }
    return sheet;
}

// Wraps a builder so that drawing happens on the thread that runs the task. The error string is
// left unset, so a failure shows only as the sink's false result.
Task sheetTask(std::function<Sheet()> build)
{
    return [build](Sink& sink, std::string*) { return sink.sheet(build()); };
}

} // namespace

bool readPlayerLooks(const std::string& contentDir, std::vector<std::pair<std::string, Look>>* looks,
                     std::string* error)
{
    UnitTable table;
    // Only the content folder is needed to read the table, so the resource folder stays empty. On
    // failure nothing has been added to the caller's list.
    if (!readTable(Paths{contentDir, ""}, &table, error)) return false;
    for (const UnitSpec& u : table.units)
        if (u.kind == "unit" && u.classId >= 1 && u.classId <= 25) looks->emplace_back(u.classKey(), u.look);
    return true;
}

void addUnitGroups(std::vector<Group>& groups)
{
    groups.push_back({"units", {kUnitSource}, [](const Paths& paths, std::vector<Task>* tasks, std::string* error) {
                          // Shared ownership: each task captures this pointer as well as a
                          // reference to its unit, which keeps the unit alive after the plan
                          // returns.
                          auto table = std::make_shared<UnitTable>();
                          if (!readTable(paths, table.get(), error)) return false;
                          for (const UnitSpec& u : table->units) {
                              if (u.kind == "unit") tasks->push_back(sheetTask([&u, table] { return unitSheet(u); }));
                              if (u.kind == "turret") tasks->push_back(sheetTask([&u, table] { return turretSheet(u); }));
                              if (u.kind == "summon") tasks->push_back(sheetTask([&u, table] { return summonSheet(u); }));
                          }
                          if (!table->listSheet.empty()) tasks->push_back(sheetTask([table] { return listSheet(*table); }));
                          if (!table->faceSheet.empty()) tasks->push_back(sheetTask([table] { return faceSheet(*table); }));
                          if (!table->smallFaceSheet.empty())
                              tasks->push_back(sheetTask([table] { return smallFaceSheet(*table); }));
                          return true;
                      }});
}

} // namespace artgen
