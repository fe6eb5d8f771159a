// The game's listing of its running screen, as the engine's inspector writes
// it: the screen's name, whether it is still changing by itself, and the
// buttons a tap reaches, topmost first.
#pragma once

#include <string>
#include <vector>

namespace playthrough {

struct Button
{
    std::string name;
    // Window pixels, origin top left.
    int x = 0, y = 0, width = 0, height = 0;

    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
    bool sameRect(const Button& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator==(const Button&) const = default;
};

struct Listing
{
    std::string screen;
    std::string hint;
    // Where the hinted button is to be dragged; empty for a tap.
    std::string drop;
    // Why the screen is still changing by itself ("transition",
    // "animation", "busy"); empty once it has settled.
    std::string busy;
    // A text field has the keyboard.
    bool typing = false;
    // How many taps the game noted as changing what it shows where the
    // rest of the listing may not (the next page of text in the same box).
    int changes = 0;
    std::vector<Button> buttons;

    // The topmost button of that name; null when none is listed.
    const Button* find(const std::string& name) const;
    // The names, for the step log.
    std::string describe() const;
    bool operator==(const Listing&) const = default;
};

// False with the reason in `error` when the text is not a listing.
bool parseListing(const std::string& json, Listing& listing, std::string& error);

// Reads and parses the file; false with the reason when it is missing or
// not a listing.
bool readListing(const std::string& path, Listing& listing, std::string& error);

} // namespace playthrough
