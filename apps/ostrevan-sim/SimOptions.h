// The command line of ostrevan-sim:
//   ostrevan-sim sweep [--regions A-B | --stage R-S ...] [--seeds N] [--seed S] [--below N]
//                      [--below-percent P] [--class C] [--jobs J] [--out DIR]
//                      [--check]
//   ostrevan-sim campaign [--seed S] [--until-region R] [--units N] [--out DIR] [--check]
//   ostrevan-sim classes [--class C] [--seeds N] [--seed S] [--below N]
//                        [--below-percent P] [--check]
//   ostrevan-sim first-battle [--seeds N] [--seed S] [--speed 1|2|4] [--check]
//   ostrevan-sim newcomer [--seeds N] [--seed S] [--speed 1|2|4] [--check]
// and for all: --resources DIR (the generated "Resources" folder; default
// the one beside the program), --design FILE (the design table), --work-dir
// DIR (settings, saves and the game's log; default a temporary folder),
// --trace (a line per wave in the game's log, "game.log" in the work dir).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SimOptions
{
    enum class Mode
    {
        Sweep,
        Campaign,
        Classes,
        FirstBattle,
        Newcomer
    };
    Mode mode = Mode::Sweep;
    int firstRegion = 1;
    int lastRegion = 15;
    // Single stages (region, stage) in place of the regions, when given.
    std::vector<std::pair<int, int>> stages;
    int seeds = 30;
    std::uint32_t seed = 1;
    std::int32_t levelsBelow = 5;
    std::int32_t percentBelow = 5;
    std::int32_t featuredClass = 0;
    int jobs = 1;
    int untilRegion = 14;
    int mostUnits = 12;
    // The speed button's setting (x1, x2 or x4); 0: the mode's own (the
    // first battle at a new game's x2, the newcomer's road at x1).
    int speed = 0;
    bool check = false;
    bool trace = false;
    std::string outDir = "sim-out";
    std::string resources;
    std::string design;
    std::string workDir;
};

inline constexpr const char* kSimUsage
    = "usage: ostrevan-sim sweep [--regions A-B | --stage R-S ...] [--seeds N] [--seed S] [--below N]\n"
      "                          [--below-percent P] [--class C] [--jobs J] [--out DIR] [--check]\n"
      "       ostrevan-sim campaign [--seed S] [--until-region R] [--units N] [--out DIR] [--check]\n"
      "       ostrevan-sim classes [--class C] [--seeds N] [--seed S] [--below N] [--below-percent P] "
      "[--check]\n"
      "       ostrevan-sim first-battle [--seeds N] [--seed S] [--speed 1|2|4] [--check]\n"
      "       ostrevan-sim newcomer [--seeds N] [--seed S] [--speed 1|2|4] [--check]\n"
      "       common: [--resources DIR] [--design FILE] [--work-dir DIR] [--trace]";

// False, with the reason in `error`, for anything it does not understand.
bool parseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error);
