/*
 * Walks the tours at each window size and gathers one result for each wanted state of a tour.
 * resolveStates turns the names asked for into states; runGallery then opens one view per size,
 * resets the game and its save before each tour, and lets the tour call back whenever it stands on
 * a wanted state. The callback checks and photographs the screen at once, since the walk moves on
 * afterwards. Results are put in order only after the walk, when it is known which states were
 * missed and why.
 */
#include "GalleryRun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "GalleryEnvironment.h"
#include "GalleryPages.h"
#include "GalleryShot.h"
#include "GalleryTour.h"
#include "GalleryView.h"

namespace {

// Every tour starts the game's random source here.
constexpr std::uint32_t kSeed = 7;

// Compares state names only; it is resolveStates that turns tour names, or an empty list, into
// states. An empty set makes the run skip the tour.
std::set<std::string> wantedOf(const TourPlan& tour, const std::vector<std::string>& states)
{
    std::set<std::string> wanted;
    for (const std::string& state : tour.states)
        if (std::find(states.begin(), states.end(), state) != states.end()) wanted.insert(state);
    return wanted;
}

// Counts findings by check, in the order of the checks' names: two "b" and one "a" give "a 1, b
// 2". A result that was not reached must carry at least one finding, as its reason is read from
// the first.
std::string noteOf(const StateResult& result)
{
    if (!result.reached) return "not reached: " + result.findings.front().detail;
    std::map<std::string, int> counts;
    for (const Finding& finding : result.findings) ++counts[finding.check];
    if (counts.empty()) return "every check passes";
    std::string note;
    for (const auto& [check, count] : counts) note += (note.empty() ? "" : ", ") + check + " " + std::to_string(count);
    return note;
}

void writeReport(const std::string& path, const std::vector<StateResult>& results)
{
    std::ofstream report(path);
    for (const StateResult& result : results) {
        report << result.key() << ": " << (result.findings.empty() ? "passes" : noteOf(result)) << "\n";
        for (const Finding& finding : result.findings)
            report << "  " << finding.check << "  " << finding.subject << ": " << finding.detail << "\n";
    }
}

} // namespace

// Goes through the tours and not through the names, which gives tour order whatever order was
// asked for. A state named twice, or both by itself and through its tour, is listed once. Unknown
// names do not stop the others from being resolved.
std::vector<std::string> resolveStates(const std::vector<std::string>& names, std::vector<std::string>& unknown)
{
    std::vector<std::string> states;
    auto add = [&](const std::string& state) {
        if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
    };
    for (const TourPlan& tour : galleryTours()) {
        for (const std::string& state : tour.states) {
            const bool asked = names.empty() ||
                               std::find(names.begin(), names.end(), state) != names.end() ||
                               std::find(names.begin(), names.end(), tour.name) != names.end();
            if (asked) add(state);
        }
    }
    for (const std::string& name : names) {
        const bool known = std::any_of(galleryTours().begin(), galleryTours().end(), [&](const TourPlan& tour) {
            return tour.name == name || std::find(tour.states.begin(), tour.states.end(), name) != tour.states.end();
        });
        if (!known) unknown.push_back(name);
    }
    return states;
}

// False only when a view cannot be opened. Results of the sizes already done then stay in
// `results`, but no report is written.
bool runGallery(GalleryEnvironment& environment, const GalleryRequest& request, std::vector<StateResult>& results,
                std::FILE* log)
{
    std::error_code ignored;
    for (const auto& [width, height] : request.sizes) {
        std::string error;
        std::unique_ptr<GalleryView> view = GalleryView::open(width, height, environment.resourceRoot(), &error);
        if (!view) {
            std::fprintf(log, "ostrevan-gallery: no GL ES view: %s\n", error.c_str());
            return false;
        }
        const std::string runName = view->sizeName() + (request.language == "en" ? "" : "-" + request.language);
        const std::string sizeDir = request.outDir + "/" + runName;
        std::filesystem::create_directories(sizeDir, ignored);
        std::vector<ContactEntry> contact;

        for (const TourPlan& tour : galleryTours()) {
            const std::set<std::string> wanted = wantedOf(tour, request.states);
            if (wanted.empty()) continue;
            const auto started = std::chrono::steady_clock::now();
            // Cleared before resetGame destroys the singletons that the last tour's scene may
            // still use.
            view->clear();
            std::string failure;
            // A set-up failure does not end the run: the walk is left out, and the tour's wanted
            // states are reported as unreachable with this text.
            if (!environment.resetGame(kSeed, tour.arena)) failure = environment.error();
            else if (!prepareSave(tour.setup, failure) && failure.empty()) failure = "the save slot was not made";

            std::vector<StateResult> taken;
            Tour walker(*view, wanted, [&](const std::string& state, bool modal, std::vector<Finding> found) {
                StateResult result{state, runName, true, std::move(found)};
                // The tour's own findings come first, followed by those of the screen checks.
                for (Finding& finding : checkScreen(shootScreen(*view, modal)))
                    result.findings.push_back(std::move(finding));
                // shootScreen ends by redrawing the screen as it stood, so the frame read here
                // shows none of its changes.
                const std::string picture = sizeDir + "/" + state + ".png";
                if (!writePng({view->width(), view->height(), view->readFrame()}, picture))
                    std::fprintf(log, "ostrevan-gallery: cannot write %s\n", picture.c_str());
                taken.push_back(std::move(result));
            });
            const auto walking = std::chrono::steady_clock::now();
            if (failure.empty()) tour.walk(walker);
            std::fprintf(log, "%s %s: %.1f s set-up, %.1f s walk\n", runName.c_str(), tour.name,
                         std::chrono::duration<double>(walking - started).count(),
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - walking).count());
            // The reason given for every state not taken: the set-up's failure, else the step that
            // failed, else that the walk ended without passing the state. It goes unused when all
            // were taken.
            if (failure.empty()) failure = walker.failure().empty() ? "the tour ended before it" : walker.failure();

            // Runs in the tour's order, not in the order the states were taken. If A, B and C are
            // wanted and the walk fails after B, then A and B keep their results and C gets one
            // with a single finding. If a state was taken twice, the first result counts.
            for (const std::string& state : tour.states) {
                if (!wanted.count(state)) continue;
                auto found = std::find_if(taken.begin(), taken.end(),
                                          [&](const StateResult& result) { return result.state == state; });
                StateResult result = found != taken.end()
                                         ? *found
                                         : StateResult{state, runName, false, {{kUnreachable, state, failure}}};
                contact.push_back({state, sizeDir + "/" + state + ".png", noteOf(result),
                                   static_cast<int>(result.findings.size())});
                results.push_back(std::move(result));
            }
        }
        view->clear();
        writeContactPage("Ostrevan screens at " + runName, contact, request.outDir + "/contact-" + runName + ".png");
    }
    // Written once, after the last size, and covers all of `results`.
    writeReport(request.outDir + "/report.txt", results);
    return true;
}
