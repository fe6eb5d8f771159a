// The gallery's run: for each window size, every tour that passes a wanted
// state, from a fresh game and its save slot; each state drawn, written as
// a PNG and checked; then the size's contact page, and a report of every
// finding.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Expectations.h"

class GalleryEnvironment;

struct GalleryRequest
{
    std::string outDir;
    std::vector<std::pair<int, int>> sizes;
    // State and tour names; empty: all.
    std::vector<std::string> states;
    // The game's language: other than "en", it follows the size in the
    // results and the folders ("1024x768-ko").
    std::string language = "en";
};

// Null results with a message on `log` when no GL ES context can be had.
bool runGallery(GalleryEnvironment& environment, const GalleryRequest& request, std::vector<StateResult>& results,
                std::FILE* log);

// The states (and every state of the tours) the names ask for, in tour
// order; unknown names are returned in `unknown`.
std::vector<std::string> resolveStates(const std::vector<std::string>& names, std::vector<std::string>& unknown);
