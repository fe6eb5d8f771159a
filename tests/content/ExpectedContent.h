// What the game's resource folder must hold, read from the content sources
// by the naming rules the game follows (not by the generator's code).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ember::content {

struct GridSheet
{
    std::string path;
    int cell = 0, perRow = 0, frames = 0;
    // What the generator draws in its cells: "flames", "blast", ...
    std::string kind;
};

struct Sound
{
    std::string path;
    bool music = false;
    bool loop = false;
    double seconds = 0;
};

struct ExpectedContent
{
    // Sheet path without ".plist" -> every frame name it must hold.
    std::map<std::string, std::vector<std::string>> sheets;
    // Screen (one per language where its set has a language sheet) -> the
    // sheets it loads, and further frames it takes from them.
    std::map<std::string, std::vector<std::string>> screens;
    std::map<std::string, std::vector<std::string>> uses;
    std::vector<std::string> images;
    // Effect grids; each has a frame list beside it, "<path>_NN.png" per cell.
    std::vector<GridSheet> grids;
    std::vector<std::string> particles;
    std::vector<Sound> sounds;
};

bool readExpectedContent(const std::string& contentDir, ExpectedContent* content, std::string* error);

// The game's three fonts.
inline const std::vector<std::string>& fontFiles()
{
    static const std::vector<std::string> files = {"fonts/NotoSansKR-Medium.otf", "fonts/NotoSansJP-Medium.otf",
                                                   "fonts/Trebuchet MS Bold Italic.ttf"};
    return files;
}

} // namespace ember::content
