/*
 * Turns the command line into a LaunchOptions in one pass from left to right, and points the
 * per-user folders elsewhere through environment variables. Parsing only fills the caller's
 * options and error text, so a folder given with --data-dir takes effect once useDataFolder is
 * called with it. Each value is checked as it is read, while the rule that ties --headless to
 * --frames waits for the end of the line, since the two may come in either order.
 */
#include "game/app/LaunchOptions.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace {

// The whole text has to be the number: "12x", " 12" and "+12" fail, and so does a value too large
// for the type. An unsigned type also refuses "-1".
template <typename Number>
bool parseNumber(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

// "WxH" with both sides from 1 to 16384.
bool parseSize(const std::string& text, int& width, int& height)
{
    const std::size_t cross = text.find('x');
    if (cross == std::string::npos) return false;
    int w = 0, h = 0;
    // Only the first 'x' divides the text, so "960x640x2" leaves "640x2" as the height, which is
    // no number.
    if (!parseNumber(text.substr(0, cross), w) || !parseNumber(text.substr(cross + 1), h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    // Written once both sides have passed, so a refused size leaves the caller's values as they
    // were.
    width = w;
    height = h;
    return true;
}

} // namespace

bool parseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that needs a value but ends the line matches no branch below and is refused as
        // unknown.
        const bool hasValue = i + 1 < argc;
        if (option == "--help") {
            options.help = true;
            // Options after --help are not looked at, and the --headless check at the end is
            // skipped.
            return true;
        } else if (option == "--headless") {
            options.headless = true;
        } else if (option == "--frames" && hasValue) {
            // Zero is refused because 0 in options.frames stands for a run without a limit.
            if (!parseNumber(argv[++i], options.frames) || options.frames <= 0) {
                error = "--frames needs a positive number";
                return false;
            }
        } else if (option == "--size" && hasValue) {
            if (!parseSize(argv[++i], options.width, options.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels";
                return false;
            }
        } else if (option == "--ui-dump" && hasValue) {
            options.uiDump = argv[++i];
        } else if (option == "--seed" && hasValue) {
            std::uint32_t seed = 0;
            if (!parseNumber(argv[++i], seed)) {
                error = "--seed needs a number from 0 to "
                    + std::to_string(std::numeric_limits<std::uint32_t>::max());
                return false;
            }
            options.seed = seed;
        } else if (option == "--steady-frames") {
            options.steadyFrames = true;
        } else if (option == "--data-dir" && hasValue) {
            options.dataFolder = argv[++i];
        } else {
            error = "unknown option " + option;
            return false;
        }
        // An empty argument would later look like an option that was not given, since empty is the
        // default.
        if (options.uiDump.empty() && option == "--ui-dump") {
            error = "--ui-dump needs a file";
            return false;
        }
        if (options.dataFolder.empty() && option == "--data-dir") {
            error = "--data-dir needs a folder";
            return false;
        }
    }
    // Without a display nothing would ever end the run.
    if (options.headless && options.frames == 0) {
        error = "--headless needs --frames N";
        return false;
    }
    return true;
}

void useDataFolder(const std::string& folder)
{
    if (folder.empty()) return;
    // Absolute, so that the folders stay the same whatever the working
    // directory becomes.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    // If no absolute path can be made, the folder is used as given. Trailing slashes are cut
    // before one is added: "/tmp/run//" leads to "/tmp/run/data".
    std::string base = (error ? std::filesystem::path(folder) : absolute).string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The three EMBER variables replace values already set, so the command line wins over the
    // environment.
    base += "/";
    ::setenv("EMBER_DATA_DIR", (base + "data").c_str(), 1);
    ::setenv("EMBER_CONFIG_DIR", (base + "config").c_str(), 1);
    ::setenv("EMBER_CACHE_DIR", (base + "cache").c_str(), 1);
    // Mesa keeps compiled shaders in the account's cache folder unless told
    // otherwise; it makes its own folder inside this one. A place the user
    // chose for it is kept.
    if (!std::getenv("MESA_SHADER_CACHE_DIR") && !std::getenv("MESA_GLSL_CACHE_DIR"))
        ::setenv("MESA_SHADER_CACHE_DIR", (base + "cache").c_str(), 1);
}
