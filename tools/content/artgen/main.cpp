// Generates the game's pictures, sheets, particles and sounds from the
// sources under content/ into the resource folder.
//
//   artgen --content DIR --out DIR [--jobs N] [--only g1,g2] [--force]
//   artgen --content DIR --out DIR --contact DIR [--only g1,g2]   (contact pages)
//
// Every group keeps a stamp (a hash of its sources and of this program);
// a group whose stamp matches is skipped.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "ContactSheet.h"
#include "DataFile.h"
#include "Generator.h"
#include "Plist.h"
#include "Random.h"

namespace artgen {
namespace {

// Runs the generator from the command line. After the options are read, the add functions collect
// the groups, and each wanted group plans its tasks, which runTasks spreads over threads that all
// write to one sink. In normal mode FileSink writes under the resource folder, and a group's stamp
// is saved only after its tasks succeed. In contact mode ContactSink takes the output instead,
// stamps play no part, and finish comes after the last group. The first group to fail ends the run
// with exit code 1.
class FileSink : public Sink
{
public:
    explicit FileSink(std::string root) : _root(std::move(root)) {}
    bool sheet(const Sheet& sheet) override
    {
        std::string error;
        if (writeSheet(sheet, _root, &error)) return true;
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return false;
    }
    bool image(const std::string& path, const Canvas& picture) override { return picture.writePng(_root + "/" + path); }
    bool file(const std::string& path, const std::string& bytes) override
    {
        return writeTextFile(_root + "/" + path, bytes);
    }
    std::string target(const std::string& path) override
    {
        const std::string full = _root + "/" + path;
        // The caller opens the path itself, so its folder has to exist by then.
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        return full;
    }

private:
    // Set once and only read afterwards, so the worker threads need no lock for it.
    std::string _root;
};

// A file that cannot be opened gives an empty string. A missing stamp therefore never equals a
// real one, and its group is generated.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string stampOf(const Group& group, const Paths& paths, uint64_t programHash)
{
    uint64_t h = hashText(group.name, programHash);
    // Each result feeds the next call, and the path is hashed along with the contents. Only the
    // listed inputs count: a source that a plan reads but its group does not list will not trigger
    // a new run.
    for (const std::string& input : group.inputs) h = hashText(input + "\n" + fileBytes(paths.content + "/" + input), h);
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Runs tasks on `jobs` threads; false when any failed.
bool runTasks(std::vector<Task>& tasks, Sink& sink, int jobs)
{
    // The shared counter hands out each index once, so no task runs twice.
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::mutex reportLock;
    auto worker = [&] {
        // After a failure the other threads finish the task in hand and take no more, so later
        // tasks may never start.
        for (size_t i; (i = next++) < tasks.size() && ok;) {
            std::string error;
            if (!tasks[i](sink, &error)) {
                const std::lock_guard<std::mutex> guard(reportLock);
                std::fprintf(stderr, "artgen: %s\n", error.empty() ? "a task failed" : error.c_str());
                ok = false;
            }
        }
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works too: 4 jobs means 3 extra threads, and 1 job
    // means none.
    for (int i = 1; i < jobs; ++i) threads.emplace_back(worker);
    worker();
    // The workers use this function's locals by reference, so they must all end before it returns.
    for (std::thread& t : threads) t.join();
    return ok;
}

int usage()
{
    std::fprintf(stderr, "usage: artgen --content DIR (--out DIR | --contact DIR) [--jobs N] [--only a,b] [--force]\n");
    return 2;
}

} // namespace
} // namespace artgen

int main(int argc, char** argv)
{
    using namespace artgen;
    Paths paths;
    std::string contactDir, only;
    // May be 0 when the number is unknown; the lower bound further down turns that into 1.
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and steps past it, so the loop does not read it as an option. At
        // the end of the line it gives an empty string.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--content") paths.content = value();
        else if (arg == "--out") paths.resources = value();
        else if (arg == "--contact") contactDir = value();
        else if (arg == "--jobs") jobs = std::atoi(value().c_str());
        else if (arg == "--only") only = value();
        else if (arg == "--force") force = true;
        else return usage();
    }
    // The variable can only lower the count: with 16 jobs a limit of 4 gives 4, and a limit of 32
    // leaves 16.
    if (const char* limit = std::getenv("EMBER_JOBS"); limit && std::atoi(limit) > 0)
        jobs = std::min(jobs, std::atoi(limit));
    jobs = std::max(1, jobs);
    if (paths.content.empty() || (paths.resources.empty() && contactDir.empty())) return usage();

    std::vector<Group> groups;
    addUnitGroups(groups);
    addUiGroups(groups);
    addImageGroups(groups);
    addEffectGroups(groups);
    addParticleGroups(groups);
    addSoundGroups(groups);
    const std::vector<std::string> selected = splitList(only);
    // Without a selection every group is wanted.
    auto wanted = [&](const Group& g) {
        return selected.empty() || std::find(selected.begin(), selected.end(), g.name) != selected.end();
    };

    const auto started = std::chrono::steady_clock::now();
    if (!contactDir.empty()) {
        // Captions read their fonts from the resource folder (--out).
        ContactSink sink(contactDir);
        for (const Group& group : groups) {
            if (!wanted(group)) continue;
            std::vector<Task> tasks;
            std::string error;
            if (!group.plan(paths, &tasks, &error) || !runTasks(tasks, sink, jobs)) {
                std::fprintf(stderr, "artgen: %s: %s\n", group.name.c_str(), error.c_str());
                return 1;
            }
        }
        if (!sink.finish()) return 1;
        std::printf("artgen: contact pages in %s\n", contactDir.c_str());
        return 0;
    }

    // On Linux this path is the running executable, so a rebuilt program with different bytes
    // changes the stamps and its groups are made again.
    const uint64_t programHash = hashText(fileBytes("/proc/self/exe"));
    const std::string stampDir = paths.resources + "/.artgen";
    std::filesystem::create_directories(stampDir);
    FileSink sink(paths.resources);
    int generated = 0;
    for (const Group& group : groups) {
        if (!wanted(group)) continue;
        // Taken before the plan reads the sources, so an edit made during the run no longer
        // matches this stamp next time.
        const std::string stamp = stampOf(group, paths, programHash);
        const std::string stampPath = stampDir + "/" + group.name + ".stamp";
        if (!force && fileBytes(stampPath) == stamp) continue;
        // Removed before any work, so a run that fails or is stopped halfway leaves no stamp and
        // the group is made again. Groups finished earlier keep theirs.
        std::filesystem::remove(stampPath);
        const auto groupStart = std::chrono::steady_clock::now();
        std::vector<Task> tasks;
        std::string error;
        if (!group.plan(paths, &tasks, &error)) {
            std::fprintf(stderr, "artgen: %s: %s\n", group.name.c_str(), error.c_str());
            return 1;
        }
        if (!runTasks(tasks, sink, jobs)) return 1;
        writeTextFile(stampPath, stamp);
        ++generated;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - groupStart).count();
        std::printf("artgen: %-12s %4zu tasks %6.2f s\n", group.name.c_str(), tasks.size(), seconds);
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Counts only the groups made in this run; it is 0 when every stamp matched.
    std::printf("artgen: %d group(s) generated in %.2f s (%d threads)\n", generated, total, jobs);
    return 0;
}
