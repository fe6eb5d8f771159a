/*
 * Turns a font name or path into a font file through a chain of ever looser attempts. An existing
 * file wins outright; then comes fontconfig's best match, accepted only if it carries the
 * requested name, then a scan of the installed fonts, and last the default sans font. fontconfig
 * is started once, on first need, and both the default and the result for each name are remembered
 * for the life of the process.
 */
#include "ember/platform/linux/SystemFontLinux.h"

#include <algorithm>
#include <ctype.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include <fontconfig/fontconfig.h>

namespace ember::system_font {

namespace {

bool sameName(const std::string& a, const char* b)
{
    if (b == nullptr) return false;
    const std::size_t length = std::char_traits<char>::length(b);
    if (a.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i)
    {
        // The casts matter: tolower is undefined for negative values, which bytes above 0x7F
        // become where char is signed.
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// "fonts/Some Font.ttf" -> "Some Font"
std::string bareName(const std::string& fontName)
{
    return std::filesystem::path(fontName).stem().string();
}

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string stringOf(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || value == nullptr) return {};
    return reinterpret_cast<const char*>(value);
}

bool namesMatch(FcPattern* font, const std::string& name)
{
    // A font can list several families and full names, for example one per language, so each index
    // is tried until fontconfig reports no more.
    for (const char* object : {FC_FAMILY, FC_FULLNAME})
    {
        FcChar8* value = nullptr;
        for (int i = 0; FcPatternGetString(font, object, i, &value) == FcResultMatch; ++i)
        {
            if (sameName(name, reinterpret_cast<const char*>(value))) return true;
        }
    }
    if (sameName(name, stringOf(font, FC_POSTSCRIPT_NAME).c_str())) return true;
    return sameName(name, bareName(stringOf(font, FC_FILE)).c_str());
}

bool ensureFontconfig()
{
    // A static initialiser runs once, so FcFini is registered a single time, and only after a
    // successful start.
    static const bool ready = [] {
        if (FcInit() != FcTrue) return false;
        // Hands fontconfig's caches back at exit, so that leak checkers see
        // only our own allocations.
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

// The best font for a family (regular style preferred), when the match
// really carries that name and not a fallback's.
std::string matchFamily(const std::string& family, bool acceptFallback)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must run before FcFontMatch. They add fallback families to the pattern,
    // so the match may be an unrelated font; namesMatch filters that out unless a fallback is
    // acceptable.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (font == nullptr) return {};
    std::string file;
    // Copied into a string before the pattern that owns the text is destroyed.
    if (acceptFallback || namesMatch(font, family)) file = stringOf(font, FC_FILE);
    FcPatternDestroy(font);
    return isRegularFile(file) ? file : std::string();
}

// Any installed font whose full, PostScript or file name is `name`; the
// first by path, so that the choice does not depend on listing order.
std::string searchInstalledFonts(const std::string& name)
{
    FcPattern* pattern = FcPatternCreate();
    // Listed fonts carry only the properties named here, so whatever namesMatch or stringOf reads
    // from them must be included. The empty pattern above selects all fonts.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* fonts = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
    std::string best;
    if (fonts != nullptr)
    {
        for (int i = 0; i < fonts->nfont; ++i)
        {
            if (!namesMatch(fonts->fonts[i], name)) continue;
            const std::string file = stringOf(fonts->fonts[i], FC_FILE);
            if (isRegularFile(file) && (best.empty() || file < best)) best = file;
        }
        FcFontSetDestroy(fonts);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return best;
}

} // namespace

std::string defaultFontFile()
{
    static const std::string file = ensureFontconfig() ? matchFamily("sans-serif", true) : std::string();
    return file;
}

std::string findFontFile(const std::string& fontName)
{
    if (isRegularFile(fontName)) return fontName;

    // Also the cache key, so "fonts/Some Font.ttf" and "Some Font" share one entry once neither is
    // an existing file.
    const std::string name = bareName(fontName);
    if (name.empty() || !ensureFontconfig()) return defaultFontFile();

    // Labels ask for the same few fonts over and over.
    static std::map<std::string, std::string> resolved;
    const auto known = resolved.find(name);
    if (known != resolved.end()) return known->second;

    std::string file = matchFamily(name, false);
    if (file.empty()) file = searchInstalledFonts(name);
    if (file.empty()) file = defaultFontFile();
    // Fallbacks are stored as well, so a font installed later is not picked up under a name
    // already asked for.
    resolved.emplace(name, file);
    return file;
}

} // namespace ember::system_font
