// Whole pictures from art/images.txt: single images, item grade marks,
// battle grounds per region and the equipment icons; and sheets packing
// some of the single images onto one page.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "DataFile.h"
#include "Generator.h"
#include "ImageArt.h"
#include "MapArt.h"

namespace artgen {

namespace {

// Both paths are relative to the content folder. They serve as the group's inputs as well as the
// files to read, so a change to either regenerates the group.
constexpr const char* kImageSource = "art/images.txt";
constexpr const char* kRegionSource = "art/regions.txt";
// Pixels of the neighbouring repeats around a ground field's own: pictures
// laid edge to edge may then overlap by a pixel.
constexpr int kGroundFieldMargin = 2;

// Takes "64x32" as 64 and 32. An empty text, a missing half, or a zero or negative number gives
// false, and then w and h may already have been written, so they must not be used.
bool parseSize(const std::string& text, int* w, int* h)
{
    return std::sscanf(text.c_str(), "%dx%d", w, h) == 2 && *w > 0 && *h > 0;
}

// Both ends belong to the range: "2-10" means nine numbers and "5-5" one. A single number or a
// falling range such as "10-2" is refused.
bool parseRange(const std::string& text, int* first, int* last)
{
    return std::sscanf(text.c_str(), "%d-%d", first, last) == 2 && *first <= *last;
}

// Puts the source file and line in front, as in "art/images.txt:12: no size", so that the bad
// record can be found.
std::string lineError(const Record& r, const std::string& what)
{
    return std::string(kImageSource) + ":" + std::to_string(r.line) + ": " + what;
}

} // namespace

// Registers one group whose plan reads both sources and turns each record into tasks by its first
// word. Planning checks sizes, ranges and the names of packed pictures, so mistakes in these stop
// it before anything is drawn; the drawing itself waits until a task is run with a sink. A first
// word that matches no branch adds no task.
void addImageGroups(std::vector<Group>& groups)
{
    groups.push_back({"images", {kImageSource, kRegionSource},
                      [](const Paths& paths, std::vector<Task>* tasks, std::string* error) {
                          // Tasks run after the plan has returned and hold references to single
                          // records and regions. Each therefore also captures the shared pointer
                          // of the vector it refers into, which keeps it alive. Neither vector may
                          // grow or be reordered once tasks refer to its elements.
                          auto records = std::make_shared<std::vector<Record>>();
                          auto regions = std::make_shared<std::vector<Region>>();
                          if (!readRecords(paths.content + "/" + kImageSource, records.get(), error) ||
                              !readRegions(paths.content + "/" + kRegionSource, regions.get(), error))
                              return false;
                          for (Record& r : *records) {
                              // Fonts are named relative to the resource folder.
                              if (r.has("font")) {
                                  // The records are changed here, before any task is made, so that
                                  // drawImage finds a full path in "font" both for single pictures
                                  // and for those packed into sheets. Underscores in the name
                                  // stand for spaces.
                                  std::string font = r.get("font");
                                  std::replace(font.begin(), font.end(), '_', ' ');
                                  r.attributes["font"] = paths.resources + "/" + font;
                              }
                          }
                          for (const Record& r : *records) {
                              const std::string& kind = r.word(0);
                              if (kind == "image") {
                                  int w, h;
                                  if (!parseSize(r.word(2), &w, &h)) {
                                      *error = lineError(r, "no size");
                                      return false;
                                  }
                                  // The size is captured by value, being local to this turn of the
                                  // loop, while the record is captured by reference and kept alive
                                  // by `records`.
                                  tasks->push_back([&r, records, w, h](Sink& sink, std::string* e) {
                                      // A placeholder; drawImage replaces it with a canvas of the
                                      // real size.
                                      Canvas canvas(1, 1);
                                      if (!drawImage(r.word(3), r, w, h, &canvas)) {
                                          *e = lineError(r, "unknown style " + r.word(3));
                                          return false;
                                      }
                                      return sink.image(r.word(1), canvas);
                                  });
                              } else if (kind == "sheet") {
                                  // Pictures of this file packed onto one page, named by their
                                  // paths, so that a screen draws the family in one call.
                                  std::vector<const Record*> members;
                                  // Word 0 is the kind and word 1 the sheet's own path, so the
                                  // pictures start at word 2.
                                  for (size_t i = 2; i < r.words.size(); ++i) {
                                      // The search covers all records, so a sheet may name
                                      // pictures whose lines come after its own. If two image
                                      // lines share a path, the first is taken.
                                      const auto found = std::find_if(
                                          records->begin(), records->end(), [&](const Record& image) {
                                              return image.word(0) == "image" && image.word(1) == r.word(i);
                                          });
                                      if (found == records->end()) {
                                          *error = lineError(r, "no picture " + r.word(i) + " to pack");
                                          return false;
                                      }
                                      members.push_back(&*found);
                                  }
                                  // Being packed does not take a picture off the list of single
                                  // images: its own line still makes a task, and it is drawn a
                                  // second time here.
                                  tasks->push_back([&r, records, members](Sink& sink, std::string* e) {
                                      Sheet sheet;
                                      sheet.path = r.word(1);
                                      for (const Record* image : members) {
                                          int w, h;
                                          Canvas canvas(1, 1);
                                          // The size was checked when the picture's own line was
                                          // planned; it is read again to get the numbers, since
                                          // only the record was kept.
                                          if (!parseSize(image->word(2), &w, &h) ||
                                              !drawImage(image->word(3), *image, w, h, &canvas)) {
                                              *e = lineError(*image, "cannot draw " + image->word(1));
                                              return false;
                                          }
                                          sheet.add(image->word(1), std::move(canvas));
                                      }
                                      return sink.sheet(sheet);
                                  });
                              } else if (kind == "grades") {
                                  int first, last, w, h;
                                  if (!parseRange(r.word(2), &first, &last) || !parseSize(r.word(3), &w, &h)) {
                                      *error = lineError(r, "expected grades <stem> <first>-<last> <w>x<h>");
                                      return false;
                                  }
                                  // One task writes the whole run: a stem of "mark" with 2-10
                                  // gives mark_2.png to mark_10.png. The marks are square, with
                                  // the width as their side.
                                  tasks->push_back([&r, records, first, last, w](Sink& sink, std::string*) {
                                      for (int level = first; level <= last; ++level)
                                          if (!sink.image(r.word(1) + "_" + std::to_string(level) + ".png", drawGradeMark(level, w)))
                                              return false;
                                      return true;
                                  });
                              } else if (kind == "grounds") {
                                  int w, h, repeatX, repeatY;
                                  if (!parseSize(r.word(2), &w, &h)) {
                                      *error = lineError(r, "no size");
                                      return false;
                                  }
                                  // Written like a size, so "repeat=4x2" gives 4 to the right and
                                  // 2 up. It has to be present, as an empty text does not parse.
                                  if (!parseSize(r.get("repeat"), &repeatX, &repeatY) || repeatX <= 0 || repeatY <= 0) {
                                      *error = lineError(r, "expected repeat=<right>x<up>");
                                      return false;
                                  }
                                  const std::string field = r.get("field");
                                  // Each region gets a task of its own for its ground, and a
                                  // second one for the field when the line names a stem for it.
                                  for (const Region& region : *regions) {
                                      tasks->push_back([&r, &region, records, regions, w, h, repeatX, repeatY](Sink& sink,
                                                                                                           std::string*) {
                                          // Holds a stem of up to 56 characters with a two-digit
                                          // region number, as "_07.png" and the closing zero take
                                          // the other 8. A longer name would be cut at its end.
                                          char name[64];
                                          std::snprintf(name, sizeof name, "%s_%02d.png", r.word(1).c_str(), region.number);
                                          return sink.image(name, drawBattleGround(region, w, h, repeatX, repeatY));
                                      });
                                      if (field.empty()) continue;
                                      // The stem is captured as a copy because the string ends
                                      // with this record's turn. The task uses nothing else of the
                                      // record, so it needs only `regions` kept alive.
                                      tasks->push_back([field, &region, regions, repeatX, repeatY](Sink& sink,
                                                                                                         std::string*) {
                                          char name[64];
                                          std::snprintf(name, sizeof name, "%s_%02d.png", field.c_str(), region.number);
                                          return sink.image(name, drawGroundField(region, repeatX, repeatY,
                                                                                  kGroundFieldMargin));
                                      });
                                  }
                              } else if (kind == "items") {
                                  int first, last;
                                  if (!parseRange(r.word(2), &first, &last)) {
                                      *error = lineError(r, "no id range");
                                      return false;
                                  }
                                  tasks->push_back([&r, records, first, last](Sink& sink, std::string*) {
                                      // "kinds=a,b,..." draws a run of mixed weapons, one kind per id.
                                      const std::vector<std::string> kinds = splitList(r.get("kinds"));
                                      for (int id = first; id <= last; ++id) {
                                          const std::size_t at = static_cast<std::size_t>(id - first);
                                          // The list goes first, then the line's "kind", then its
                                          // second word. With ids from 101 and "kinds=sword,bow",
                                          // 101 is a sword, 102 a bow, and 103 onwards fall back
                                          // to the line's own kind.
                                          const std::string itemKind =
                                              at < kinds.size() ? kinds[at] : r.get("kind", r.word(1));
                                          // Divides by the number of ids, so the strength stays
                                          // below 1: ten ids run from 0 to 0.9, two for each of
                                          // the five tier colours. A run of a single id gets 0.
                                          const double strength = last > first ? double(id - first) / (last - first + 1) : 0;
                                          // The id is also the seed, so an item keeps its accent
                                          // colour, and an accessory its shape, when the run
                                          // around it grows or shrinks.
                                          if (!sink.image("item/item_" + std::to_string(id) + ".png",
                                                          drawItemIcon(itemKind, strength, id, 60)))
                                              return false;
                                      }
                                      return true;
                                  });
                              }
                          }
                          return true;
                      }});
}

} // namespace artgen
