/*
 * Turns the command line into a SimOptions: the first argument picks the mode, the rest are flags
 * or name and value pairs read in one loop. Numbers go through readInt, which holds them to a
 * range, and the branches share a single error exit through `ok`. Options are not matched against
 * the mode, so one that a mode has no use for is still accepted.
 */
#include "SimOptions.h"

#include <cstdlib>
#include <cstring>

namespace {

// Takes the whole text or nothing: "12" passes, while "12x" and an empty text fail because strtol
// does not stop at the end of a number. A number too big for long comes back as the type's limit
// and falls to the range test. `value` is written even on failure.
bool readInt(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

} // namespace

// Fields not named on the command line keep what the caller put there, and a repeated option
// overrides the earlier one, except --stage, which adds to a list. After a false return `options`
// may be partly filled.
bool parseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error)
{
    if (argc < 2) {
        error = "which mode: sweep, campaign, classes, first-battle or newcomer?";
        return false;
    }
    const std::string mode = argv[1];
    if (mode == "sweep") {
        options.mode = SimOptions::Mode::Sweep;
    } else if (mode == "campaign") {
        options.mode = SimOptions::Mode::Campaign;
    } else if (mode == "classes") {
        options.mode = SimOptions::Mode::Classes;
    } else if (mode == "first-battle") {
        options.mode = SimOptions::Mode::FirstBattle;
    } else if (mode == "newcomer") {
        options.mode = SimOptions::Mode::Newcomer;
    } else {
        error = "unknown mode \"" + mode + "\"";
        return false;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        // These two take no value, so they are dealt with before the next argument is claimed.
        if (name == "--check" || name == "--trace") {
            (name == "--check" ? options.check : options.trace) = true;
            continue;
        }
        // Tested before the name is looked at, so the branches below can rely on `value`.
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        long number = 0;
        bool ok = true;
        if (name == "--regions" || name == "--stage") {
            // "A-B" (or "A" for regions alone).
            long first = 0, last = 0;
            const char* dash = std::strchr(value, '-');
            const std::string head = dash ? std::string(value, dash) : std::string(value);
            if (name == "--regions") {
                // "3-5" reads 3, then 5 with 3 as its lower bound, so "5-3" is refused. A plain
                // "7" is read twice and gives the range 7 to 7.
                ok = readInt(head.c_str(), 1, 15, first) && readInt(dash ? dash + 1 : value, first, 15, last);
                options.firstRegion = static_cast<int>(first);
                options.lastRegion = static_cast<int>(last);
            } else {
                // The dash is required here and tested first, which keeps `dash + 1` off a null
                // pointer. "2-8" means region 2, stage 8.
                ok = dash && readInt(head.c_str(), 1, 15, first) && readInt(dash + 1, 1, 8, last);
                options.stages.emplace_back(static_cast<int>(first), static_cast<int>(last));
            }
        } else if (name == "--seeds") {
            ok = readInt(value, 1, 100000, number);
            options.seeds = static_cast<int>(number);
        } else if (name == "--seed") {
            // The upper bound is the largest 32-bit unsigned value, so the cast below keeps the
            // number.
            ok = readInt(value, 0, 4294967295L, number);
            options.seed = static_cast<std::uint32_t>(number);
        } else if (name == "--below") {
            ok = readInt(value, 0, 9998, number);
            options.levelsBelow = static_cast<std::int32_t>(number);
        } else if (name == "--below-percent") {
            ok = readInt(value, 0, 99, number);
            options.percentBelow = static_cast<std::int32_t>(number);
        } else if (name == "--class") {
            ok = readInt(value, 1, 25, number);
            options.featuredClass = static_cast<std::int32_t>(number);
        } else if (name == "--jobs") {
            ok = readInt(value, 1, 64, number);
            options.jobs = static_cast<int>(number);
        } else if (name == "--until-region") {
            ok = readInt(value, 1, 15, number);
            options.untilRegion = static_cast<int>(number);
        } else if (name == "--units") {
            ok = readInt(value, 4, 12, number);
            options.mostUnits = static_cast<int>(number);
        } else if (name == "--speed") {
            // 1, 2 and 4 pass. This is the button's number, not the clock divisor, which runs the
            // other way (x4 is 0.5).
            ok = readInt(value, 1, 4, number) && number != 3;
            options.speed = static_cast<int>(number);
        } else if (name == "--out") {
            options.outDir = value;
        } else if (name == "--resources") {
            options.resources = value;
        } else if (name == "--design") {
            options.design = value;
        } else if (name == "--work-dir") {
            options.workDir = value;
        } else {
            error = "unknown option " + name;
            return false;
        }
        // Options that take plain text leave `ok` true and so pass through.
        if (!ok) {
            error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    return true;
}
