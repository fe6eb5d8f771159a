// The screen gallery: every screen and pop-up of the game, reached from
// seeded save slots, drawn headless at several window sizes, written as
// PNGs with a contact page per size, and checked (see ScreenChecks.h).
// With --expect it holds the findings against the known failures and exits
// 1 when they differ.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Expectations.h"
#include "GalleryEnvironment.h"
#include "GalleryPages.h"
#include "GalleryOptions.h"
#include "GalleryRun.h"
#include "GalleryTour.h"

namespace {

// Resolves the link to the running executable, so the default folders follow the binary and not
// the directory it was started from. When the link can't be read, the current directory stands in.
std::filesystem::path programFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

void listTours()
{
    for (const TourPlan& tour : galleryTours()) {
        std::printf("%s:", tour.name);
        for (const std::string& state : tour.states) std::printf(" %s", state.c_str());
        std::printf("\n");
    }
}

// Returns the process's exit status: 2 when the expectations file can't be read, 0 after a rewrite
// or a match, 1 when the results differ from it.
int compareWithExpectations(const GalleryOptions& options, const std::vector<StateResult>& results)
{
    Expectations expected;
    std::string error;
    if (!expected.read(options.expect, error)) {
        std::fprintf(stderr, "ostrevan-gallery: %s\n", error.c_str());
        return 2;
    }
    // The rewrite starts from what was read above, and that read has to come first because opening
    // the stream truncates the same file. Findings are not judged in this mode, so new failures
    // still give 0.
    if (options.updateExpect) {
        std::ofstream(options.expect) << expected.rewritten(results);
        std::printf("ostrevan-gallery: wrote %s\n", options.expect.c_str());
        return 0;
    }
    const Expectations::Comparison comparison = expected.compare(results);
    for (const auto& [failure, findings] : comparison.added) {
        std::printf("NEW FAILURE %s\n", failure.text().c_str());
        for (const Finding& finding : findings) std::printf("    %s\n", finding.detail.c_str());
    }
    for (const Expectations::Failure& failure : comparison.fixed)
        std::printf("FIXED %s: strike @%s from its line in %s\n", failure.text().c_str(), failure.size.c_str(),
                    options.expect.c_str());
    if (!comparison.matches())
        std::printf("ostrevan-gallery: %zu new failures, %zu fixed and still listed in %s\n", comparison.added.size(),
                    comparison.fixed.size(), options.expect.c_str());
    return comparison.matches() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    GalleryOptions options;
    std::string error;
    if (!parseGalleryOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "ostrevan-gallery: %s\n%s\n", error.c_str(), kGalleryUsage);
        return 2;
    }
    if (options.help) {
        std::printf("%s\n", kGalleryUsage);
        return 0;
    }
    // Like the help, the listing returns before any folder is created or the environment is set
    // up.
    if (options.list) {
        listTours();
        return 0;
    }

    // With the program in /opt/g/bin, the pages default to /opt/g/gallery, beside the program's
    // folder, and the resources to /opt/g/bin/Resources, inside it.
    const std::filesystem::path here = programFolder();
    GalleryRequest request;
    request.outDir = options.out.empty() ? (here.parent_path() / "gallery").string() : options.out;
    request.sizes = !options.sizes.empty() ? options.sizes : gallerySizes();
    std::vector<std::string> unknown;
    request.states = resolveStates(options.states, unknown);
    // One unknown name stops the whole run before anything is drawn, and only the first is
    // reported.
    if (!unknown.empty()) {
        std::fprintf(stderr, "ostrevan-gallery: no state or tour named %s (see --list)\n", unknown.front().c_str());
        return 2;
    }

    // The error_code overload doesn't throw, and a folder that already exists is no error.
    std::error_code ignored;
    std::filesystem::create_directories(request.outDir, ignored);
    GalleryEnvironment environment(options.resources.empty() ? (here / "Resources").string() : options.resources,
                                   request.outDir + "/work");
    if (!environment.ready()) {
        std::fprintf(stderr, "ostrevan-gallery: %s\n", environment.error().c_str());
        return 2;
    }
    environment.setLanguage(options.language);
    std::vector<StateResult> results;
    const bool ran = runGallery(environment, request, results, stderr);
    // Released before the result is looked at, so a failed run gives the fonts back too, and while
    // the environment still exists.
    releasePageFonts();
    if (!ran) return 77;

    int failing = 0;
    // Counts states, not findings: three states with 2, 0 and 5 findings make 2.
    for (const StateResult& result : results) failing += result.findings.empty() ? 0 : 1;
    std::printf("ostrevan-gallery: %zu states, %d with findings; pages and report in %s\n", results.size(), failing,
                request.outDir.c_str());
    // Without an expectations file, findings are reported but leave the status at 0.
    return options.expect.empty() ? 0 : compareWithExpectations(options, results);
}
