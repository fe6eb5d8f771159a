/*
 * Turns the command line into GalleryOptions in one pass from left to right, stopping at the first
 * argument it cannot take, with the reason in `error`. List values are split by commaList, and
 * sizes go on through parseSize. What was filled in before an error stays filled in, so the
 * options count only when the result is true.
 */
#include "GalleryOptions.h"

#include <charconv>
#include <sstream>

namespace {

// Empty items are dropped but spaces are kept: "a,,b," gives "a" and "b", while "a, b" gives "a"
// and " b".
std::vector<std::string> commaList(const std::string& text)
{
    std::vector<std::string> items;
    std::istringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
}

// Each number must use up its whole side of the first x: "1024x768" passes, while "1024x768x2"
// fails because the height stops at the second x. Widths run from 320 to 8192 and heights from 240
// to 8192, ends included. `size` may be partly written on false.
bool parseSize(const std::string& text, std::pair<int, int>& size)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const char* end = text.data() + text.size();
    const auto width = std::from_chars(text.data(), text.data() + x, size.first);
    const auto height = std::from_chars(text.data() + x + 1, end, size.second);
    return width.ec == std::errc() && width.ptr == text.data() + x && height.ec == std::errc() &&
           height.ptr == end && size.first >= 320 && size.second >= 240 && size.first <= 8192 &&
           size.second <= 8192;
}

} // namespace

bool parseGalleryOptions(int argc, const char* const* argv, GalleryOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Takes the next argument as it stands, even one beginning with "--", and moves i past it
        // so that the loop does not read it as an option.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = option + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string text;
        if (option == "--out") {
            if (!value(options.out)) return false;
        } else if (option == "--resources") {
            if (!value(options.resources)) return false;
        } else if (option == "--sizes") {
            if (!value(text)) return false;
            for (const std::string& item : commaList(text)) {
                std::pair<int, int> size;
                if (!parseSize(item, size)) {
                    error = "not a window size: " + item;
                    return false;
                }
                // Sizes are appended, so a second --sizes adds to the first, whereas a second
                // --out replaces it.
                options.sizes.push_back(size);
            }
        } else if (option == "--states") {
            if (!value(text)) return false;
            for (const std::string& item : commaList(text)) options.states.push_back(item);
        } else if (option == "--language") {
            if (!value(options.language)) return false;
            if (options.language != "en" && options.language != "ko" && options.language != "ja") {
                error = "not a language of the game: " + options.language + " (en, ko or ja)";
                return false;
            }
        } else if (option == "--expect") {
            if (!value(options.expect)) return false;
        } else if (option == "--update-expect") {
            options.updateExpect = true;
        } else if (option == "--list") {
            options.list = true;
        } else if (option == "--help") {
            // Only noted here: parsing goes on, and a bad argument after it still makes the whole
            // line fail.
            options.help = true;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (options.updateExpect && options.expect.empty()) {
        error = "--update-expect needs --expect FILE";
        return false;
    }
    return true;
}

// Built on the first call and kept for the process, so callers may hold on to the reference.
const std::vector<std::pair<int, int>>& gallerySizes()
{
    // 3:2, 4:3, 16:9, 16:10, a large 4:3, 21:9, and two windows narrower
    // than any layout, shown letterboxed: 5:4 and a tall one.
    static const std::vector<std::pair<int, int>> sizes = {{960, 640},   {1024, 768},  {1136, 640},
                                                           {1280, 800},  {1600, 1200}, {2560, 1080},
                                                           {1280, 1024}, {900, 1200}};
    return sizes;
}
