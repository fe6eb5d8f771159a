/*
 * Forwards a match result to the one reporter held in a file-wide pointer.
 */
#include "game/model/ArenaMatchReport.h"

#include "ember/base/Log.h"

namespace {

// Not owned: install null before the reporter is destroyed.
ArenaMatchReporter* installedReporter = nullptr;

} // namespace

void setArenaMatchReporter(ArenaMatchReporter* reporter)
{
    installedReporter = reporter;
}

bool reportArenaMatchEnd(bool won)
{
    if (!installedReporter) {
        ember::log("arena: the end of the battle is not reported: no arena client");
        return false;
    }
    return installedReporter->reportMatchEnd(won);
}
