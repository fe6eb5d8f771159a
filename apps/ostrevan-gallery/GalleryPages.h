// What the gallery writes for a person to look at: each state's frame as a
// PNG, and one contact page per window size with every state's frame shrunk
// to a thumbnail, its name and how many checks it fails.
#pragma once

#include <string>
#include <vector>

#include "PixelFrame.h"

bool writePng(const PixelFrame& frame, const std::string& path);

struct ContactEntry
{
    std::string state;
    // The state's PNG; a grey box with the reason stands in when it could
    // not be drawn.
    std::string picture;
    std::string note;
    int faults = 0;
};

// One page of thumbnails, four to a row, titled `title`.
bool writeContactPage(const std::string& title, const std::vector<ContactEntry>& entries, const std::string& path);

// Lets go of the fonts the pages were written in (the font library keeps
// them for the process otherwise).
void releasePageFonts();
