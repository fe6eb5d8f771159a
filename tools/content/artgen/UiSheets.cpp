// Interface sheets from art/ui.txt and the language caption sheets from
// art/captions.txt (drawn with the game's own fonts).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "DataFile.h"
#include "Generator.h"
#include "MapArt.h"
#include "UiArt.h"
#include "UiLayouts.h"
#include "UnitArt.h"

namespace artgen {

namespace {

constexpr const char* kUiSource = "art/ui.txt";
constexpr const char* kRegionSource = "art/regions.txt";
constexpr const char* kCaptionSource = "art/captions.txt";
constexpr const char* kUnitSource = "art/units.txt";

// One "sheet" line and the frame lines that followed it. The frames are still unparsed here:
// buildSheet checks their sizes when its task runs.
struct SheetSpec
{
    std::string path;
    std::string pageCap; // "WxH": pages of at most that size; empty: one page
    std::vector<Record> lines;
};

// The order of the file decides ownership: a "sheet" record opens a new entry, and other records
// move into the newest one. On failure the entries read so far stay in *sheets.
bool readSheets(const std::string& file, std::vector<SheetSpec>* sheets, std::string* error)
{
    std::vector<Record> records;
    if (!readRecords(file, &records, error)) return false;
    for (Record& r : records) {
        if (r.word(0) == "sheet") {
            sheets->push_back({r.word(1), r.get("page"), {}});
        } else if (sheets->empty()) {
            *error = file + ":" + std::to_string(r.line) + ": a frame before any sheet";
            return false;
        } else {
            sheets->back().lines.push_back(std::move(r));
        }
    }
    return true;
}

// Both numbers must be above zero. "64x0" fails, yet 64 and 0 have been written by then, so
// callers stop on false.
bool parseSize(const std::string& text, int* w, int* h)
{
    return std::sscanf(text.c_str(), "%dx%d", w, h) == 2 && *w > 0 && *h > 0;
}

// The format must take a string and then an int: "%s_%02d.png" with "part" and 3 gives
// "part_03.png". A result longer than 95 characters is cut.
std::string numbered(const std::string& stem, int n, const char* format)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, stem.c_str(), n);
    return buffer;
}

// Input read once when the group lists its tasks, then used by its sheet tasks as const.
struct Shared
{
    std::vector<Region> regions;
    std::vector<std::pair<std::string, Look>> players;
};

// Draws the frame lines in file order and hands the sheet to the sink at the end, so a bad size
// stops the work before the sink gets anything. The first word of a line picks the generator; a
// style not named here goes to drawUi.
bool buildSheet(const SheetSpec& definition, const Shared& shared, Sink& sink, std::string* error)
{
    Sheet sheet;
    sheet.path = definition.path;
    if (!definition.pageCap.empty() && !parseSize(definition.pageCap, &sheet.maxPageWidth, &sheet.maxPageHeight)) {
        *error = definition.path + ": page=" + definition.pageCap + " is no size";
        return false;
    }
    for (const Record& line : definition.lines) {
        const std::string& style = line.word(0);
        const std::string& name = line.word(1);
        int w = 0, h = 0;
        if (!parseSize(line.word(2), &w, &h)) {
            *error = definition.path + ": line " + std::to_string(line.line) + ": no size";
            return false;
        }
        // A missing or unreadable count becomes 0, and the numbered styles then add no frames and
        // report no error.
        const int count = std::atoi(line.get("count", "0").c_str());
        if (style == "worldmap") {
            sheet.add(name + ".png", drawWorldMap(shared.regions, w, h), false);
        } else if (style == "blur") {
            sheet.add(name + ".png", drawWorldBlur(shared.regions, w, h, 2000, 1600), false);
        } else if (style == "mappart") {
            for (int n = 1; n <= count; ++n) sheet.add(numbered(name, n, "%s_%02d.png"), drawMapPart(shared.regions, n, w, h));
        } else if (style == "regionmap") {
            // Frame numbers start at 1, the vector at 0. The list also limits the count: count=12
            // with 10 regions gives _01 to _10.
            for (int n = 1; n <= count && n <= int(shared.regions.size()); ++n)
                sheet.add(numbered(name, n, "%s_%02d.png"), drawRegionMap(shared.regions[n - 1], w, h), false);
        } else if (style == "flagwave") {
            // Unlike the maps, these count from 0: count=8 gives 00 to 07.
            for (int i = 0; i < count; ++i) sheet.add(numbered(name, i, "%s%02d.png"), drawWavingFlag(i, count, w, h), false);
        } else if (style == "minis") {
            // Formation miniatures: the class standing, feet near the bottom.
            for (const auto& [key, look] : shared.players) {
                Canvas canvas(w, h);
                // The scale follows the frame's height and is divided by the look's build: a frame
                // 126 high with build 1.5 gives 1.0.
                drawUnit(canvas.cr(), look, poseFor("std", 0, 0, 1), false, w / 2.0, h - 4, h / 84.0 / look.build);
                sheet.add(name + "_" + key + ".png", std::move(canvas), false);
            }
        } else {
            const std::vector<std::string> states = splitList(line.get("states"));
            // Without states the loop still runs once and the frame keeps the plain name.
            // "states=n,s" on a line named btn gives btn_n.png and btn_s.png.
            for (size_t i = 0; i < std::max<size_t>(1, states.size()); ++i) {
                UiSpec ui{style, name, w, h, line, states.empty() ? "" : states[i], ""};
                sheet.add(states.empty() ? name + ".png" : name + "_" + states[i] + ".png", drawUi(ui), false);
            }
        }
    }
    return sink.sheet(sheet);
}

// "picture <style> <name> <WxH> ..." in the caption source: an interface
// picture drawn once per language, with the words of its "word <name>"
// lines printed on it.
bool addWordedPicture(const std::vector<Record>& records, const Record& picture, const std::string& language,
                      const std::string& fontFile, Sheet& sheet, std::string* error)
{
    // Word 0 is "picture", so style, name and size sit one place later than on a frame line. The
    // spec holds its own copy of the record, so the title set below does not reach the records
    // that the tasks of other languages share.
    UiSpec ui{picture.word(1), picture.word(2), 0, 0, picture, "", fontFile};
    if (!parseSize(picture.word(3), &ui.w, &ui.h)) {
        *error = std::string(kCaptionSource) + ": line " + std::to_string(picture.line) + ": no size";
        return false;
    }
    // A picture's own title (a panel's ribbon), in the language.
    if (picture.has(language)) ui.attributes.attributes["text"] = picture.get(language);
    // Words are matched by the picture's name, so they may stand before or after it in the source.
    // The pointers refer into records, which must not change while they are in use.
    std::vector<const Record*> words;
    for (const Record& r : records)
        if (r.word(0) == "word" && r.word(1) == ui.name) words.push_back(&r);
    // An unstretched picture gets its words drawn onto this canvas. A stretched one leaves it
    // wordless, and its words travel in a separate band.
    Canvas canvas = drawUi(ui);
    const double stretchY = picture.number("stretchY", 1);
    if (stretchY <= 1) {
        drawWords(canvas.cr(), words, language, fontFile);
        sheet.add(ui.name + ".png", std::move(canvas), false);
        return true;
    }
    // A strip the game stretches down the screen: its words' places are in
    // the drawn strip's points, and they are drawn at their own size into
    // the band of rows that holds them. The band spans whole rows of the
    // strip, so that every point of the mesh is a whole number, as sheets
    // carry them.
    const int rowsPerPoint = static_cast<int>(std::lround(stretchY));
    // A strip 40 high with stretchY=8 gets a canvas of 320 rows, and the y of each word counts in
    // those rows.
    Canvas drawn(ui.w, ui.h * rowsPerPoint);
    drawWords(drawn.cr(), words, language, fontFile);
    const TrimBox ink = trimBox(drawn, {0, 0, drawn.width(), drawn.height()}, 2);
    // Top is rounded down and bottom up to whole strip rows. With 8 rows per point, ink from 83 to
    // 117 gives a band from 80 to 120.
    const int bandTop = ink.y / rowsPerPoint * rowsPerPoint;
    const int bandBottom = std::min(drawn.height(), (ink.y + ink.h + rowsPerPoint - 1) / rowsPerPoint * rowsPerPoint);
    Canvas band(ui.w, bandBottom - bandTop);
    // Shifts the band's first row to 0; bandTop goes along to addStretched to tell where the band
    // belongs.
    band.paste(drawn, 0, -bandTop);
    sheet.addStretched(ui.name + ".png", canvas, band, bandTop, rowsPerPoint);
    return true;
}

} // namespace

// Reads no files itself: it registers two functions that, when called, parse their sources and
// then queue the drawing as tasks, one per sheet or one per language. Each parses everything
// before it queues its first task, so a source that cannot be read leaves no tasks of that group
// behind.
void addUiGroups(std::vector<Group>& groups)
{
    groups.push_back({"ui", {kUiSource, kRegionSource, kUnitSource},
                      [](const Paths& paths, std::vector<Task>* tasks, std::string* error) {
                          // The tasks run after these locals are gone, so the parsed input is held
                          // by shared pointers that the tasks copy.
                          auto sheets = std::make_shared<std::vector<SheetSpec>>();
                          auto shared = std::make_shared<Shared>();
                          if (!readSheets(paths.content + "/" + kUiSource, sheets.get(), error) ||
                              !readRegions(paths.content + "/" + kRegionSource, &shared->regions, error) ||
                              !readPlayerLooks(paths.content, &shared->players, error))
                              return false;
                          // Each task refers to an element inside *sheets. Its captured copy of
                          // the pointer, though not used in the body, keeps that element alive,
                          // and the vector must not grow once tasks exist.
                          for (const SheetSpec& definition : *sheets)
                              tasks->push_back([&definition, sheets, shared](Sink& sink, std::string* e) {
                                  return buildSheet(definition, *shared, sink, e);
                              });
                          return true;
                      }});
    groups.push_back({"captions", {kCaptionSource},
                      [](const Paths& paths, std::vector<Task>* tasks, std::string* error) {
                          auto records = std::make_shared<std::vector<Record>>();
                          if (!readRecords(paths.content + "/" + kCaptionSource, records.get(), error)) return false;
                          std::vector<std::pair<std::string, std::string>> languages;
                          // Word 1 names the language, both as the attribute that holds its texts
                          // and as a folder in the sheet's path; word 2 is the font's path below
                          // the resources.
                          for (const Record& r : *records)
                              if (r.word(0) == "language") languages.emplace_back(r.word(1), r.word(2));
                          for (const auto& [language, font] : languages) {
                              const std::string fontFile = paths.resources + "/" + font;
                              // A plain copy, because C++17 does not let a lambda capture a
                              // structured binding.
                              const std::string lang = language;
                              tasks->push_back([records, lang, fontFile](Sink& sink, std::string* e) {
                                  // Captions must show the game's own face, never a fallback.
                                  if (!std::filesystem::exists(fontFile)) {
                                      *e = "no font " + fontFile + " for the " + lang + " captions";
                                      return false;
                                  }
                                  Sheet sheet;
                                  sheet.path = "local/" + lang + "/btnTitle";
                                  // Captions come first and worded pictures after them, all on the
                                  // one sheet of this language. An error in either returns before
                                  // the sheet reaches the sink.
                                  for (const Record& r : *records) {
                                      if (r.word(0) != "caption") continue;
                                      UiSpec ui{"text", r.word(1), 0, 0, r, "", fontFile};
                                      if (!parseSize(r.word(2), &ui.w, &ui.h)) {
                                          *e = std::string(kCaptionSource) + ": line " + std::to_string(r.line) + ": no size";
                                          return false;
                                      }
                                      // Set on the spec's own copy; the shared record stays as it
                                      // was read.
                                      ui.attributes.attributes["text"] = r.get(lang);
                                      // Without a size of its own, a caption takes half the height
                                      // of its box: 20 for a box 40 high.
                                      if (!r.has("size")) ui.attributes.attributes["size"] = std::to_string(ui.h * 0.5);
                                      if (!r.has("colour")) ui.attributes.attributes["colour"] = "#ffffff";
                                      sheet.add(r.word(1) + ".png", drawUi(ui), false);
                                  }
                                  for (const Record& r : *records) {
                                      if (r.word(0) != "picture") continue;
                                      if (!addWordedPicture(*records, r, lang, fontFile, sheet, e)) return false;
                                  }
                                  return sink.sheet(sheet);
                              });
                          }
                          return true;
                      }});
}

} // namespace artgen
