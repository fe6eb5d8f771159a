// The sound group: every music piece and effect of content/sound/sounds.txt.
#include <memory>

#include "DataFile.h"
#include "Generator.h"
#include "SoundSynth.h"

namespace artgen {

namespace {

// Relative to the content folder; the group entry and the reading below share it.
constexpr const char* kSoundSource = "sound/sounds.txt";

} // namespace

// Adds one group whose callback reads the records and queues one task for each music or effect
// record. Rendering and writing happen only when a task runs.
void addSoundGroups(std::vector<Group>& groups)
{
    groups.push_back({"sounds", {kSoundSource}, [](const Paths& paths, std::vector<Task>* tasks, std::string* error) {
                          // The tasks outlive this callback and hold references into the vector.
                          // Each also copies the shared pointer to keep it alive; the vector must
                          // not change once tasks exist, or the references could dangle.
                          auto records = std::make_shared<std::vector<Record>>();
                          if (!readRecords(paths.content + "/" + kSoundSource, records.get(), error)) return false;
                          for (const Record& r : *records) {
                              if (r.word(0) != "music" && r.word(0) != "effect") continue;
                              tasks->push_back([&r, records](Sink& sink, std::string* e) {
                                  const std::string path = sink.target("sound/" + r.word(1));
                                  // An empty path ends the task as a success before anything is
                                  // rendered.
                                  if (path.empty()) return true;
                                  Samples samples;
                                  if (r.word(0) == "music") {
                                      MusicSpec spec;
                                      spec.seconds = std::atof(r.word(2).c_str());
                                      spec.tempo = r.number("tempo", 100);
                                      spec.root = int(r.number("root", 57));
                                      // Any scale other than "minor" gives major.
                                      spec.minor = r.get("scale", "minor") == "minor";
                                      spec.style = r.get("style", "march");
                                      spec.loop = r.get("loop", "1") != "0";
                                      // The name is the seed, so renaming a piece can change its
                                      // tune.
                                      spec.seed = r.word(1);
                                      samples = renderMusic(spec);
                                      normalise(samples, 0.7f);
                                  } else {
                                      // The first two words are the kind and the name; the rest
                                      // are layers.
                                      std::vector<std::string> layers(r.words.begin() + 2, r.words.end());
                                      if (!renderEffect(layers, &samples, e)) return false;
                                      normalise(samples, 0.85f);
                                  }
                                  return writeSound(path, samples, e);
                              });
                          }
                          return true;
                      }});
}

} // namespace artgen
