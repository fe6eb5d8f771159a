// The listing as one line of JSON, for files and the console.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "ember/ui/UiInspector.h"

namespace ember::ui::inspector {

std::string toJson(const ScreenListing& listing)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> json(buffer);
    json.StartObject();
    json.Key("screen");
    // The length goes along with the pointer, so a string holding a zero byte is written whole
    // instead of ending there. The writer escapes quotes and line breaks, and adds no layout of
    // its own, so the object stays on one line whatever the names contain.
    json.String(listing.screen.c_str(), static_cast<rapidjson::SizeType>(listing.screen.size()));
    json.Key("hint");
    // An empty hint becomes null rather than "", so a reader can test for "none" directly. The key
    // itself is written either way, as are those of drop and busy, and a reader can count on
    // finding them.
    if (listing.hint.empty()) json.Null();
    else json.String(listing.hint.c_str(), static_cast<rapidjson::SizeType>(listing.hint.size()));
    json.Key("drop");
    if (listing.drop.empty()) json.Null();
    else json.String(listing.drop.c_str(), static_cast<rapidjson::SizeType>(listing.drop.size()));
    json.Key("busy");
    if (listing.busy.empty()) json.Null();
    else json.String(listing.busy.c_str(), static_cast<rapidjson::SizeType>(listing.busy.size()));
    json.Key("typing");
    json.Bool(listing.typing);
    json.Key("changes");
    json.Int(listing.changes);
    json.Key("window");
    json.StartObject();
    json.Key("width");
    json.Int(listing.windowWidth);
    json.Key("height");
    json.Int(listing.windowHeight);
    json.EndObject();
    json.Key("buttons");
    json.StartArray();
    // The array keeps the listing's order, so the first entry is the topmost button.
    for (const TapButton& button : listing.buttons) {
        json.StartObject();
        json.Key("name");
        json.String(button.name.c_str(), static_cast<rapidjson::SizeType>(button.name.size()));
        json.Key("kind");
        json.String(button.kind.c_str(), static_cast<rapidjson::SizeType>(button.kind.size()));
        // The four numbers sit directly in the button's object, not in a nested one: a rectangle
        // at 10, 20 of 30 by 40 gives "x":10,"y":20,"width":30,"height":40.
        for (const auto& [key, value] : {std::pair{"x", button.rect.x}, std::pair{"y", button.rect.y},
                                         std::pair{"width", button.rect.width},
                                         std::pair{"height", button.rect.height}}) {
            json.Key(key);
            json.Int(value);
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("unnamed");
    json.Int(listing.unnamed);
    json.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace ember::ui::inspector
