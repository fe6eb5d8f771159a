/*
 * Turns the JSON text of a listing into a Listing and answers questions about it. readListing()
 * loads the file and hands its text to parseListing(), which insists on the screen and the buttons
 * but lets the other fields fall back to their defaults. The caller's listing is replaced only
 * after the whole text has passed, so a failed read leaves it as it was.
 */
#include "tools/playthrough/Listing.h"

#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

namespace playthrough {

const Button* Listing::find(const std::string& name) const
{
    // The buttons keep the order of the file, so with a duplicate name the first one wins. The
    // pointer is into `buttons` and dangles once the listing is replaced.
    for (const Button& button : buttons)
        if (button.name == name) return &button;
    return nullptr;
}

std::string Listing::describe() const
{
    std::string text = "screen \"" + screen + "\"";
    text += busy.empty() ? ", settled" : ", busy (" + busy + ")";
    if (typing) text += ", typing";
    text += ", buttons:";
    if (buttons.empty()) text += " none";
    for (const Button& button : buttons) text += " " + button.name;
    return text;
}

bool parseListing(const std::string& json, Listing& listing, std::string& error)
{
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject()) {
        error = "the listing is not a JSON object";
        return false;
    }
    const auto screen = document.FindMember("screen");
    const auto buttons = document.FindMember("buttons");
    if (screen == document.MemberEnd() || !screen->value.IsString() || buttons == document.MemberEnd() ||
        !buttons->value.IsArray()) {
        error = "the listing lacks its screen or buttons";
        return false;
    }
    Listing read;
    read.screen = screen->value.GetString();
    const auto hint = document.FindMember("hint");
    if (hint != document.MemberEnd() && hint->value.IsString()) read.hint = hint->value.GetString();
    const auto drop = document.FindMember("drop");
    if (drop != document.MemberEnd() && drop->value.IsString()) read.drop = drop->value.GetString();
    const auto busy = document.FindMember("busy");
    if (busy != document.MemberEnd() && busy->value.IsString()) read.busy = busy->value.GetString();
    const auto typing = document.FindMember("typing");
    // A missing or mistyped flag reads as false.
    read.typing = typing != document.MemberEnd() && typing->value.IsBool() && typing->value.GetBool();
    const auto changes = document.FindMember("changes");
    if (changes != document.MemberEnd() && changes->value.IsInt()) read.changes = changes->value.GetInt();
    for (const auto& entry : buttons->value.GetArray()) {
        Button button;
        // Checked before any entry[...] access, since RapidJSON asserts on a missing member.
        const bool complete = entry.IsObject() && entry.HasMember("name") && entry["name"].IsString();
        int* fields[] = {&button.x, &button.y, &button.width, &button.height};
        const char* keys[] = {"x", "y", "width", "height"};
        bool numbers = complete;
        for (int i = 0; numbers && i < 4; ++i) {
            // IsInt() also refuses fractions: a width of 10.5 rejects the whole listing, not just
            // that button.
            numbers = entry.HasMember(keys[i]) && entry[keys[i]].IsInt();
            if (numbers) *fields[i] = entry[keys[i]].GetInt();
        }
        if (!numbers) {
            error = "a button of the listing lacks its name or rectangle";
            return false;
        }
        button.name = entry["name"].GetString();
        read.buttons.push_back(button);
    }
    listing = std::move(read);
    return true;
}

bool readListing(const std::string& path, Listing& listing, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "no listing at " + path + " yet";
        return false;
    }
    std::ostringstream text;
    // An empty file leaves `text` empty, and parseListing() then reports that it is not a JSON
    // object.
    text << in.rdbuf();
    return parseListing(text.str(), listing, error);
}

} // namespace playthrough
