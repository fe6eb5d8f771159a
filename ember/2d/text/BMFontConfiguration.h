// A parsed bitmap-font description ("AngelCode" text form, or the binary
// form that starts with "BMF"): glyph rectangles on one page image, the line
// height and kerning pairs. Parsed descriptions are shared by file name.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "ember/base/Ref.h"
#include "ember/math/Geometry.h"

namespace ember {

struct BMFontDef
{
    std::uint32_t charID = 0;
    Rect rect;
    std::int16_t xOffset = 0;
    std::int16_t yOffset = 0;
    std::int16_t xAdvance = 0;
};

struct BMFontPadding
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BMFontConfiguration : public Ref
{
public:
    // Autoreleased; null (with a log line) when the file cannot be read.
    static BMFontConfiguration* create(const std::string& fntFile);
    // Parses a description held in memory; `fntFile` resolves the page name.
    static BMFontConfiguration* createWithData(const std::string& data, const std::string& fntFile);

    std::unordered_map<std::uint32_t, BMFontDef> fontDefDictionary;
    int commonHeight = 0;
    BMFontPadding padding;
    std::string atlasName;
    // first << 16 | (second & 0xFFFF) -> amount
    std::unordered_map<std::uint32_t, int> kerningDictionary;
    std::set<unsigned int> characterSet;
    int fontSize = 0;

    static std::uint32_t kerningKey(std::uint32_t first, std::uint32_t second)
    {
        return (first << 16) | (second & 0xFFFF);
    }

private:
    BMFontConfiguration() = default;
    bool parse(const std::string& data, const std::string& fntFile);
    bool parseBinary(const std::string& data, const std::string& fntFile);
    void parseTextLine(const char* line, const std::string& fntFile);
};

// The shared configuration of a file, parsed on first use; null on failure.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);
// Drops every shared configuration.
void FNTConfigRemoveCache();

} // namespace ember
