// Device services on Linux: density from the environment until the window
// layer reports it, text drawn with FreeType from fonts fontconfig finds.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ember/base/Log.h"
#include "ember/base/StringUtils.h"
#include "ember/platform/Device.h"
#include "ember/platform/DevicePlatform.h"
#include "ember/platform/FontDefinition.h"
#include "ember/platform/linux/SystemFontLinux.h"
#include "ember/platform/linux/TextRasterizerLinux.h"

namespace ember {

namespace device_platform {

// The whole variable must be a number from 1 to 10000: "160dpi" stops at the d, an empty string
// parses nothing, and both give the default. The upper limit also keeps the cast to int in range.
int defaultDPI()
{
    constexpr int kDefaultDPI = 160;
    const char* text = std::getenv("EMBER_DPI");
    if (text == nullptr) return kDefaultDPI;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 10000) return kDefaultDPI;
    return static_cast<int>(value);
}

} // namespace device_platform

namespace {

using text_raster::Canvas;
using text_raster::Colour;
using text_raster::FontFace;
using text_raster::LineAlignment;
using text_raster::TextLayout;

// Larger requests are refused rather than risk a huge allocation: a side of
// a GL texture rarely exceeds this.
constexpr int kMaxBitmapSide = 16384;
// The side limit alone would let through 16384 x 16384 x 4 bytes, a full GiB. 8192 x 8192 comes to
// exactly this limit and is still accepted.
constexpr long long kMaxBitmapBytes = 256LL * 1024 * 1024;
constexpr int kMaxFontSize = 4096;

// The two overflow modes treated specially; with other values the box width breaks the lines and
// the font size stays as asked.
constexpr int kOverflowClamp = 1;
constexpr int kOverflowShrink = 2;

// UTF-16 to code points. Tabs lay out as spaces.
std::u32string codePoints(const std::u16string& units)
{
    std::u32string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size())
        {
            // Each half carries ten bits above the 0x10000 base: D83D DE00 gives 0x10000 + 0xF400
            // + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c == U'\t' ? U' ' : c);
    }
    return out;
}

// UTF-8 to code points; false for malformed text.
bool decodeText(const char* text, std::u32string& out)
{
    std::u16string units;
    if (!StringUtils::UTF8ToUTF16(text, units)) return false;
    out = codePoints(units);
    return true;
}

// A box dimension in whole pixels; negative and non-finite values count as
// "no limit", too large ones as -1.
int boxDimension(float value)
{
    if (!std::isfinite(value) || value <= 0.0f) return 0;
    // Tested before the cast, since converting a float that int cannot hold is undefined.
    // Fractions are cut off, so 16384.5 passes as 16384, and 0.5 becomes 0, which means no limit.
    if (value >= static_cast<float>(kMaxBitmapSide) + 1.0f) return -1;
    return static_cast<int>(value);
}

// An alignment packs two choices: the low four bits place text horizontally, the next four
// vertically. 0x32 is right-aligned and vertically centred. Unknown values fall back to left and
// top.
LineAlignment lineAlignment(int alignment)
{
    switch (alignment & 0x0F)
    {
    case 2: return LineAlignment::RIGHT;
    case 3: return LineAlignment::CENTER;
    default: return LineAlignment::LEFT;
    }
}

// The start turns negative when the text is wider than the box: 140 pixels centred in 100 start at
// -20, so the excess is shared by both sides.
int horizontalDrawStart(int alignment, int textWidth, int boxWidth)
{
    switch (alignment & 0x0F)
    {
    case 2: return boxWidth - textWidth;
    case 3: return (boxWidth - textWidth) / 2;
    default: return 0;
    }
}

int verticalDrawStart(int alignment, int textHeight, int boxHeight)
{
    switch ((alignment >> 4) & 0x0F)
    {
    case 3: return (boxHeight - textHeight) / 2;
    case 2: return boxHeight - textHeight;
    default: return 0;
    }
}

// Steps the font size down one pixel at a time, from its own size, until
// the text fits the box (a zero dimension fits anything). An empty layout
// when not even size 1 fits.
TextLayout shrinkToFit(FontFace& face, const std::u32string& text, int boxWidth, int boxHeight, bool wrap,
                       int* fontSize)
{
    TextLayout fitted;
    // One more than the box, so that the loop runs at least once; the size starts one high for the
    // same reason, as the loop lowers it before measuring. A size that cannot be set or lays out
    // to nothing leaves these values alone, and the search goes on downwards.
    int fitWidth = boxWidth + 1;
    int fitHeight = boxHeight + 1;
    int size = *fontSize + 1;
    while (fitWidth > boxWidth || fitHeight > boxHeight)
    {
        --size;
        if (size <= 0)
        {
            fitted = TextLayout();
            break;
        }
        if (!face.setPixelSize(size)) continue;
        TextLayout layout = face.layout(text, wrap ? boxWidth : 0);
        if (layout.width == 0 || layout.height == 0) continue;
        fitWidth = layout.width;
        fitHeight = layout.height;
        // An unlimited side takes the first measured extent as its limit, so it passes at this
        // size and only the other side drives further shrinking. When wrapping, later passes also
        // break lines at that width.
        if (boxWidth <= 0) boxWidth = fitWidth;
        if (boxHeight <= 0) boxHeight = fitHeight;
        fitted = std::move(layout);
    }
    *fontSize = size;
    return fitted;
}

// Tries the font found for the name, then the default font once. The default is skipped when it is
// the very file that has just failed to open. A null result means that no face could be opened,
// and the reason has been logged.
std::unique_ptr<FontFace> openFont(const std::string& fontName)
{
    const std::string file = system_font::findFontFile(fontName);
    if (file.empty())
    {
        log("Device: no font is installed, cannot draw text");
        return nullptr;
    }
    std::string error;
    if (auto face = FontFace::open(file, &error)) return face;

    const std::string fallback = system_font::defaultFontFile();
    log("Device: cannot use font file %s (%s)%s", file.c_str(), error.c_str(),
        fallback.empty() || fallback == file ? "" : "; using the default font");
    if (fallback.empty() || fallback == file) return nullptr;
    auto face = FontFace::open(fallback, &error);
    if (!face) log("Device: cannot use the default font %s (%s)", fallback.c_str(), error.c_str());
    return face;
}

} // namespace

// Works in stages that can each give up with an empty Data: decode the text, check size and box,
// open the font, lay out, allocate, draw. The three output parameters are written only at the very
// end, so after a failure they keep the caller's values.
Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignment, int& width,
                                   int& height, bool& hasPremultipliedAlpha)
{
    Data result;
    if (text == nullptr || text[0] == '\0') return result;

    std::u32string characters;
    if (!decodeText(text, characters))
    {
        log("Device: text is not valid UTF-8, nothing drawn");
        return result;
    }
    int fontSize = textDefinition._fontSize;
    if (fontSize <= 0 || fontSize > kMaxFontSize)
    {
        log("Device: font size %d is out of range, nothing drawn", fontSize);
        return result;
    }
    const int boxWidth = boxDimension(textDefinition._dimensions.width);
    const int boxHeight = boxDimension(textDefinition._dimensions.height);
    if (boxWidth < 0 || boxHeight < 0)
    {
        log("Device: text box %gx%g is too large, nothing drawn", static_cast<double>(textDefinition._dimensions.width),
            static_cast<double>(textDefinition._dimensions.height));
        return result;
    }

    std::unique_ptr<FontFace> face = openFont(textDefinition._fontName);
    if (!face) return result;

    const bool wrap = textDefinition._enableWrap;
    TextLayout layout;
    if (textDefinition._overflow == kOverflowShrink)
    {
        layout = shrinkToFit(*face, characters, boxWidth, boxHeight, wrap, &fontSize);
    }
    else
    {
        // Clamped text runs on unless it wraps; otherwise the box's width
        // breaks the lines.
        const int wrapWidth = textDefinition._overflow == kOverflowClamp && !wrap ? 0 : boxWidth;
        if (!face->setPixelSize(fontSize))
        {
            log("Device: font size %d is not available, nothing drawn", fontSize);
            return result;
        }
        layout = face->layout(characters, wrapWidth);
    }
    if (layout.width <= 0 || layout.height <= 0) return result;

    const int bitmapWidth = boxWidth > 0 ? boxWidth : layout.width;
    const int bitmapHeight = boxHeight > 0 ? boxHeight : layout.height;
    // 4LL comes first so that the product is computed in 64 bits: a 30000 x 30000 layout needs
    // 3600000000 bytes, which would overflow int before the limits are tested.
    const long long bytes = 4LL * bitmapWidth * bitmapHeight;
    if (bitmapWidth > kMaxBitmapSide || bitmapHeight > kMaxBitmapSide || bytes > kMaxBitmapBytes)
    {
        log("Device: text bitmap %dx%d is too large, nothing drawn", bitmapWidth, bitmapHeight);
        return result;
    }
    // Zeroed memory makes pixels that no glyph touches fully transparent. There is no early return
    // between here and fastSet, so the buffer cannot be lost on the way to the result.
    auto* pixels = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(bytes), 1));
    if (pixels == nullptr)
    {
        log("Device: out of memory for a %dx%d text bitmap", bitmapWidth, bitmapHeight);
        return result;
    }

    Canvas canvas{pixels, bitmapWidth, bitmapHeight};
    const int x = horizontalDrawStart(alignment, layout.width, bitmapWidth);
    const int y = verticalDrawStart(alignment, layout.height, bitmapHeight);
    const LineAlignment lines = lineAlignment(alignment);

    // The stroke goes first so that the fill lands on top of it. Both passes share the layout and
    // start position, which keeps outline and glyphs aligned. A non-finite or non-positive stroke
    // size just skips the outline.
    const FontStroke& stroke = textDefinition._stroke;
    if (stroke._strokeEnabled && std::isfinite(stroke._strokeSize) && stroke._strokeSize > 0.0f)
    {
        const Colour strokeColour{stroke._strokeColor.r, stroke._strokeColor.g, stroke._strokeColor.b,
                                  stroke._strokeAlpha};
        face->draw(characters, layout, canvas, x, y, layout.width, lines, strokeColour, stroke._strokeSize);
    }
    const Colour fillColour{textDefinition._fontFillColor.r, textDefinition._fontFillColor.g,
                            textDefinition._fontFillColor.b, textDefinition._fontAlpha};
    face->draw(characters, layout, canvas, x, y, layout.width, lines, fillColour, 0.0f);

    result.fastSet(pixels, bytes);
    width = bitmapWidth;
    height = bitmapHeight;
    hasPremultipliedAlpha = true;
    return result;
}

// Gives the pen position in pixels for each UTF-16 unit, then the end of the text, so n units
// yield n + 1 values. Failures yield an empty vector instead.
std::vector<float> Device::getTextAdvances(const char* text, const FontDefinition& textDefinition)
{
    std::vector<float> advances;
    std::u16string units;
    if (text == nullptr || text[0] == '\0' || !StringUtils::UTF8ToUTF16(text, units)) return advances;
    const int fontSize = textDefinition._fontSize;
    if (fontSize <= 0 || fontSize > kMaxFontSize) return advances;
    std::unique_ptr<FontFace> face = openFont(textDefinition._fontName);
    if (!face || !face->setPixelSize(fontSize)) return advances;

    const std::vector<long> pens = face->penPositions(codePoints(units));
    advances.reserve(units.size() + 1);
    // Pairs make one character, as codePoints reads them.
    for (std::size_t unit = 0, character = 0; unit < units.size(); ++unit, ++character)
    {
        // Positions come in 64ths of a pixel: 96 is 1.5. There must be one for each code point
        // plus the final end.
        const float start = static_cast<float>(pens[character]) / 64.0f;
        advances.push_back(start);
        if (units[unit] >= 0xD800 && units[unit] <= 0xDBFF && unit + 1 < units.size())
        {
            // The second half of a pair repeats its character's start, which keeps the result
            // indexed by unit. One letter, one pair and one letter make 4 units and 5 values: p0,
            // p1, p1, p2, end.
            advances.push_back(start);
            ++unit;
        }
    }
    advances.push_back(static_cast<float>(pens.back()) / 64.0f);
    return advances;
}

} // namespace ember
