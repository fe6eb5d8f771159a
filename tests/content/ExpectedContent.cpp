/*
 * Turns the text records under a content folder into the names of frames, screens, pictures,
 * grids, particles and sounds that the tests look for. Five readers fill one shared
 * ExpectedContent in a fixed order, and the first file that can't be read ends the run, leaving
 * what was gathered before it. The unit reader goes first because it also yields the player keys
 * from which the interface reader names one picture per player. Names are spelled out from keys,
 * counts and ranges alone; no picture or sheet is opened here.
 */
#include "ExpectedContent.h"

#include <cstdio>
#include <cstdlib>

#include "artgen/DataFile.h"

namespace ember::content {

namespace {

using artgen::Record;

// `format` must take a string and then an int, in that order. A result over 159 characters is cut,
// not written past the buffer.
std::string numbered(const char* format, const std::string& a, int n)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), n);
    return buffer;
}

std::string frame(const std::string& key, const std::string& action, int n)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "unit_%s_%s_%02d.png", key.c_str(), action.c_str(), n);
    return buffer;
}

// "knight_blue" gives "knight"; a key without the suffix, or one that is nothing but the suffix,
// comes back unchanged.
std::string classKeyOf(const std::string& spriteKey)
{
    const std::string suffix = "_blue";
    return spriteKey.size() > suffix.size() && spriteKey.ends_with(suffix)
               ? spriteKey.substr(0, spriteKey.size() - suffix.size())
               : spriteKey;
}

bool read(const std::string& path, std::vector<Record>* records, std::string* error)
{
    return artgen::readRecords(path, records, error);
}

// Unit sheets: both facing groups of every action; skill sheets 09-16 and
// 25-32; the turret's five directions; list mode; portraits.
bool readUnits(const std::string& dir, ExpectedContent* c, std::vector<std::string>* playerKeys, std::string* error)
{
    std::vector<Record> records;
    if (!read(dir + "/art/units.txt", &records, error)) return false;
    // Set name -> its actions with their frame counts, from items such as "idl:4". A set must
    // stand above the units that use it: looking up an unknown name yields an empty set, and the
    // unit gets no action frames.
    std::map<std::string, std::vector<std::pair<std::string, int>>> sets;
    std::vector<std::pair<std::string, bool>> players; // sprite key, panel
    std::vector<std::string> panelOnly;
    std::string listSheet, faceSheet, smallFaceSheet;
    for (const Record& r : records) {
        const std::string& type = r.word(0);
        if (type == "set") {
            for (const std::string& item : artgen::splitList(r.word(2)))
                sets[r.word(1)].emplace_back(item.substr(0, item.find(':')), std::atoi(item.c_str() + item.find(':') + 1));
        } else if (type == "unit") {
            const std::string key = r.word(1);
            const int id = std::atoi(r.word(2).c_str());
            auto& frames = c->sheets[r.get("sheet", "unit/" + key + "-hd")];
            // The two groups start at 9 and 25, so an action of 4 frames gives 09-12 and 25-28.
            for (const auto& [action, count] : sets[r.word(3)])
                for (int base : {9, 25})
                    for (int i = 0; i < count; ++i) frames.push_back(frame(key, action, base + i));
            for (const std::string& s : artgen::splitList(r.get("skl")))
                for (int base : {9, 25})
                    for (int i = 0; i < 8; ++i) frames.push_back(frame(key, "skl" + s, base + i));
            // Ids 1 to 25 are the players, who get list frames and every portrait below; other
            // units get a panel portrait only when their record asks for one.
            if (id >= 1 && id <= 25) players.emplace_back(key, true);
            else if (r.get("panel") == "1") panelOnly.push_back(classKeyOf(key));
        } else if (type == "turret") {
            auto& frames = c->sheets["unit/" + r.word(1) + "-hd"];
            // Directions lie 8 numbers apart: idle frames are 01, 09, 17, 25 and 33, and attack
            // frames 01-03, 09-11 and so on to 33-35.
            for (int k = 0; k < 5; ++k) {
                frames.push_back(frame(r.word(1), "idl", 8 * k + 1));
                for (int f = 1; f <= 3; ++f) frames.push_back(frame(r.word(1), "att", 8 * k + f));
            }
            if (r.get("panel") == "1") panelOnly.push_back(r.word(1));
        } else if (type == "summon") {
            auto& frames = c->sheets["unit/" + r.word(1) + "-hd"];
            for (int i = 1; i <= std::atoi(r.word(2).c_str()); ++i) frames.push_back(numbered("%s_%02d.png", r.word(1), i));
        } else if (type == "list") {
            listSheet = r.word(1);
        } else if (type == "faces") {
            faceSheet = r.word(1);
        } else if (type == "smallfaces") {
            smallFaceSheet = r.word(1);
        }
    }
    // Done after the loop because the list and face sheets may be named below the units in the
    // file.
    for (const auto& [key, panel] : players) {
        // Kept in file order and without the colour suffix; readInterface builds the "minis" names
        // from these.
        playerKeys->push_back(classKeyOf(key));
        for (int i = 9; i <= 16; ++i) c->sheets[listSheet].push_back(frame(key, "idl", i));
        c->sheets[listSheet].push_back(frame(key, "std", 9));
        c->sheets[faceSheet].push_back("face_" + classKeyOf(key) + ".png");
        c->sheets[faceSheet].push_back("face_" + key + ".png");
        c->sheets[smallFaceSheet].push_back("infoFace_" + classKeyOf(key) + ".png");
        c->sheets[smallFaceSheet].push_back("smallFace_" + classKeyOf(key) + ".png");
    }
    // These get the panel portrait alone, with no small face, list frames or player key.
    for (const std::string& key : panelOnly) c->sheets[smallFaceSheet].push_back("infoFace_" + key + ".png");
    return true;
}

bool readInterface(const std::string& dir, ExpectedContent* c, const std::vector<std::string>& playerKeys,
                   std::string* error)
{
    std::vector<Record> records;
    if (!read(dir + "/art/ui.txt", &records, error)) return false;
    std::string sheet;
    for (const Record& r : records) {
        // A sheet line holds for all the records after it, up to the next sheet line.
        if (r.word(0) == "sheet") {
            sheet = r.word(1);
            continue;
        }
        const std::string& style = r.word(0);
        const std::string& name = r.word(1);
        // Without a count it is 0, so the numbered styles below add no frame.
        const int count = std::atoi(r.get("count", "0").c_str());
        auto& frames = c->sheets[sheet];
        if (style == "mappart" || style == "regionmap") {
            for (int n = 1; n <= count; ++n) frames.push_back(numbered("%s_%02d.png", name, n));
        } else if (style == "flagwave") {
            // Numbered from 0 and without an underscore, unlike the map parts: a count of 3 gives
            // name00 to name02, where a map part gives name_01 to name_03.
            for (int n = 0; n < count; ++n) frames.push_back(numbered("%s%02d.png", name, n));
        } else if (style == "minis") {
            for (const std::string& key : playerKeys) frames.push_back(name + "_" + key + ".png");
        } else if (r.has("states")) {
            for (const std::string& state : artgen::splitList(r.get("states"))) frames.push_back(name + "_" + state + ".png");
        } else {
            frames.push_back(name + ".png");
        }
    }
    std::vector<Record> captions;
    if (!read(dir + "/art/captions.txt", &captions, error)) return false;
    // Every language's title sheet must hold the same names. The inner loop goes over the whole
    // file again, so language lines may stand before or after the captions.
    for (const Record& language : captions) {
        if (language.word(0) != "language") continue;
        for (const Record& r : captions)
            if (r.word(0) == "caption" || r.word(0) == "picture")
                c->sheets["local/" + language.word(1) + "/btnTitle"].push_back(
                    (r.word(0) == "caption" ? r.word(1) : r.word(2)) + ".png");
    }
    return true;
}

bool readScreens(const std::string& dir, ExpectedContent* c, std::string* error)
{
    std::vector<Record> records;
    if (!read(dir + "/art/screens.txt", &records, error)) return false;
    for (const Record& r : records) {
        // Runs for records of any kind, so each needs at least two words.
        std::vector<std::string> rest(r.words.begin() + 2, r.words.end());
        if (r.word(0) == "uses") {
            // A screen may have several lines.
            std::vector<std::string>& uses = c->uses[r.word(1)];
            uses.insert(uses.end(), rest.begin(), rest.end());
            continue;
        }
        if (r.word(0) != "screen") continue;
        bool perLanguage = false;
        for (const std::string& s : rest) perLanguage |= s.find('*') != std::string::npos;
        for (const char* language : {"en", "ko", "jp"}) {
            std::vector<std::string> set;
            for (std::string s : rest) {
                // Replaces the first star of a name only.
                if (const size_t star = s.find('*'); star != std::string::npos) s.replace(star, 1, language);
                set.push_back(s);
            }
            // Assigned, not appended: a later line for the same screen replaces the earlier one,
            // whereas "uses" lines add up.
            c->screens[perLanguage ? r.word(1) + "@" + language : r.word(1)] = set;
            // With no star the three sets would be equal, so one entry under the plain name is
            // enough.
            if (!perLanguage) break;
        }
    }
    return true;
}

bool readImages(const std::string& dir, ExpectedContent* c, std::string* error)
{
    std::vector<Record> records;
    if (!read(dir + "/art/images.txt", &records, error)) return false;
    for (const Record& r : records) {
        // An empty range unless the third word reads as "3-5": records without one leave last at
        // -1, and the loops over it add nothing.
        int first = 0, last = -1;
        std::sscanf(r.word(2).c_str(), "%d-%d", &first, &last);
        if (r.word(0) == "image") c->images.push_back(r.word(1));
        else if (r.word(0) == "grades")
            for (int n = first; n <= last; ++n) c->images.push_back(r.word(1) + "_" + std::to_string(n) + ".png");
        else if (r.word(0) == "grounds")
            for (int n = 1; n <= 15; ++n) c->images.push_back(numbered("%s_%02d.png", r.word(1), n));
        else if (r.word(0) == "items")
            for (int id = first; id <= last; ++id) c->images.push_back("item/item_" + std::to_string(id) + ".png");
        else if (r.word(0) == "sheet")
            c->sheets[r.word(1)].assign(r.words.begin() + 2, r.words.end());
    }
    std::vector<Record> effects;
    if (!read(dir + "/art/effects.txt", &effects, error)) return false;
    for (const Record& r : effects)
        if (r.word(0) == "grid")
            c->grids.push_back({r.word(1), std::atoi(r.word(2).c_str()), std::atoi(r.word(3).c_str()),
                                std::atoi(r.word(4).c_str()), r.word(5)});
    std::vector<Record> particles;
    if (!read(dir + "/art/particles.txt", &particles, error)) return false;
    for (const Record& r : particles)
        if (r.word(0) == "particle") c->particles.push_back("particle/" + r.word(1) + ".plist");
    return true;
}

bool readSounds(const std::string& dir, ExpectedContent* c, std::string* error)
{
    std::vector<Record> records;
    if (!read(dir + "/sound/sounds.txt", &records, error)) return false;
    for (const Record& r : records) {
        if (r.word(0) == "music")
            c->sounds.push_back({"sound/" + r.word(1), true, r.get("loop", "1") != "0", std::atof(r.word(2).c_str())});
        else if (r.word(0) == "effect")
            c->sounds.push_back({"sound/" + r.word(1), false, false, 0});
    }
    return true;
}

} // namespace

// Expects an empty `c`: the readers mostly append, so a second run into the same one would list
// names twice.
bool readExpectedContent(const std::string& dir, ExpectedContent* c, std::string* error)
{
    std::vector<std::string> playerKeys;
    return readUnits(dir, c, &playerKeys, error) && readInterface(dir, c, playerKeys, error) &&
           readScreens(dir, c, error) && readImages(dir, c, error) && readSounds(dir, c, error);
}

} // namespace ember::content
