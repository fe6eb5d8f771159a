// The gallery's command line:
//   --out DIR            where the pictures and pages go (default: "gallery"
//                        in the build tree, beside bin/)
//   --resources DIR      the generated resources (default: beside the program)
//   --sizes WxH,...      window sizes (default: 960x640, 1024x768, 1136x640,
//                        1280x800, 1600x1200 and 2560x1080)
//   --states NAME,...    states, or tours by name (default: every one)
//   --expect FILE        holds the failures against the known ones; exits 1
//                        on a new one or on one fixed and not struck
//   --update-expect      rewrites FILE with what this run found instead
//   --language en|ko|ja  the game's language (default: English)
//   --list               prints the tours and their states
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ember/platform/Application.h"

struct GalleryOptions
{
    std::string out;
    std::string resources;
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::string> states;
    std::string expect;
    bool updateExpect = false;
    ember::LanguageType language = ember::LanguageType::ENGLISH;
    bool list = false;
    bool help = false;
};

inline constexpr const char* kGalleryUsage =
    "usage: ostrevan-gallery [--out DIR] [--resources DIR] [--sizes WxH,...] [--states NAME,...]\n"
    "                        [--expect FILE [--update-expect]] [--language en|ko|ja]\n"
    "                        [--list] [--help]";

// False, with the reason, on anything it does not understand.
bool parseGalleryOptions(int argc, const char* const* argv, GalleryOptions& options, std::string& error);

// The window sizes of the gallery.
const std::vector<std::pair<int, int>>& gallerySizes();
