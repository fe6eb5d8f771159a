/*
 * Decodes PVRTC data, two or four bits per pixel, to RGBA bytes. decompressPVRTC() visits the word
 * grid in overlapping groups of four neighbours, wrapping at the edges, and finds each word
 * through its Morton index. For a group, decompressedPixels() blends the four A colours and the
 * four B colours over the area between the word centres, then mixes the two by modulation weight.
 * The quarters go back to the four words, so a word is complete only after four groups have
 * contributed.
 */
#include "ember/platform/image/PVRTC.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ember {

namespace {

// Signed ints, because the blend keeps differences and scaled sums here as well as channel values.
struct Pixel32
{
    int red = 0, green = 0, blue = 0, alpha = 0;
};

struct Word
{
    std::uint32_t modulation = 0;
    // Colour A sits in the low half and B in the high half; bit 0 is the modulation mode flag.
    std::uint32_t colour = 0;
};

struct WordIndices
{
    // Each pair is column, then row. q lies to the right of p, r below p, and s diagonally across.
    int p[2], q[2], r[2], s[2];
};

std::uint32_t readLE32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Colour A: RGB 554 when opaque, ARGB 3443 otherwise; 5-bit channels and
// 4-bit alpha.
Pixel32 colourA(std::uint32_t c)
{
    // Bit 15 marks an opaque colour. Blue has only four bits here, so its top bit is repeated as
    // the lowest to reach 31.
    if (c & 0x8000)
        return {int((c & 0x7C00) >> 10), int((c & 0x3E0) >> 5), int((c & 0x1E) | ((c & 0x1E) >> 4)), 0xF};
    // Short channels are widened by repeating their top bits: red 1010 becomes 10101 (21), blue
    // 101 becomes 10110 (22). Three-bit alpha is doubled, so it reaches 14 at most and only the
    // opaque form gives 15.
    return {int(((c & 0xF00) >> 7) | ((c & 0xF00) >> 11)), int(((c & 0xF0) >> 3) | ((c & 0xF0) >> 7)),
            int(((c & 0xE) << 1) | ((c & 0xE) >> 2)), int((c & 0x7000) >> 11)};
}

// Colour B: RGB 555 when opaque, ARGB 3444 otherwise.
Pixel32 colourB(std::uint32_t c)
{
    // The same scheme 16 bits higher, with bit 31 as the opaque flag, but blue is as wide as red
    // and green.
    if (c & 0x80000000u)
        return {int((c & 0x7C000000) >> 26), int((c & 0x3E00000) >> 21), int((c & 0x1F0000) >> 16), 0xF};
    return {int(((c & 0xF000000) >> 23) | ((c & 0xF000000) >> 27)),
            int(((c & 0xF00000) >> 19) | ((c & 0xF00000) >> 23)),
            int(((c & 0xF0000) >> 15) | ((c & 0xF0000) >> 19)), int((c & 0x70000000) >> 27)};
}

// Bilinear blend of the four words' colours over the pixels between their
// centres.
void pvrtcInterpolateColours(const Pixel32& p, const Pixel32& q, const Pixel32& r, const Pixel32& s,
                             Pixel32* out, bool twoBit)
{
    const int wordWidth = twoBit ? 8 : 4;
    const int wordHeight = 4;
    Pixel32 hp = p, hr = r;
    const Pixel32 qMinusP{q.red - p.red, q.green - p.green, q.blue - p.blue, q.alpha - p.alpha};
    const Pixel32 sMinusR{s.red - r.red, s.green - r.green, s.blue - r.blue, s.alpha - r.alpha};
    // Scaling by the word width up front lets each outer step add exactly q - p, with no division
    // or rounding.
    hp = {hp.red * wordWidth, hp.green * wordWidth, hp.blue * wordWidth, hp.alpha * wordWidth};
    hr = {hr.red * wordWidth, hr.green * wordWidth, hr.blue * wordWidth, hr.alpha * wordWidth};

    auto step = [](Pixel32& value, const Pixel32& delta) {
        value.red += delta.red;
        value.green += delta.green;
        value.blue += delta.blue;
        value.alpha += delta.alpha;
    };

    const int outer = twoBit ? wordWidth : wordHeight;
    const int inner = twoBit ? wordHeight : wordWidth;
    for (int i = 0; i < outer; ++i) {
        // The factor 4 does the same for the inner steps towards r and s, so the weights in a
        // result add up to 16 for four-bit data and 32 for two-bit.
        Pixel32 result{4 * hp.red, 4 * hp.green, 4 * hp.blue, 4 * hp.alpha};
        const Pixel32 dy{hr.red - hp.red, hr.green - hp.green, hr.blue - hp.blue, hr.alpha - hp.alpha};
        for (int j = 0; j < inner; ++j) {
            Pixel32& pixel = twoBit ? out[j * wordWidth + i] : out[i * wordWidth + j];
            if (twoBit) {
                // Expands to 0..255 while dividing out the weights: a full 31 arrives as 992 and
                // gives 7 + 248 = 255, alpha 15 arrives as 480 and gives 15 + 240 = 255.
                pixel.red = (result.red >> 7) + (result.red >> 2);
                pixel.green = (result.green >> 7) + (result.green >> 2);
                pixel.blue = (result.blue >> 7) + (result.blue >> 2);
                pixel.alpha = (result.alpha >> 5) + (result.alpha >> 1);
            } else {
                // The shifts are one smaller because the weights add up to 16: 496 gives 7 + 248 =
                // 255.
                pixel.red = (result.red >> 6) + (result.red >> 1);
                pixel.green = (result.green >> 6) + (result.green >> 1);
                pixel.blue = (result.blue >> 6) + (result.blue >> 1);
                pixel.alpha = (result.alpha >> 4) + result.alpha;
            }
            step(result, dy);
        }
        step(hp, qMinusP);
        step(hr, sMinusR);
    }
}

using ModulationGrid = int[16][8];

// The offsets put the word into its place in a grid shared by four words, which lets
// modulationValue() look across word borders.
void unpackModulations(const Word& word, int offsetX, int offsetY, ModulationGrid values, ModulationGrid modes,
                       bool twoBit)
{
    std::uint32_t mode = word.colour & 1;
    std::uint32_t bits = word.modulation;
    if (twoBit) {
        if (mode) {
            // Which of the three interpolated modes is in use.
            if (bits & 1) {
                // Bit 20 belongs to a stored pixel but serves as the mode selector here: 3
                // averages vertical neighbours, 2 horizontal ones. Bit 21 is then copied over it,
                // so that pixel reads as 0 or 3.
                mode = (bits & (1u << 20)) ? 3 : 2;
                if (bits & (1u << 21))
                    bits |= (1u << 20);
                else
                    bits &= ~(1u << 20);
            }
            // Bit 0 served as a flag in the same way, so the first pixel also gets its upper bit
            // twice.
            if (bits & 2)
                bits |= 1;
            else
                bits &= ~1u;
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    modes[x + offsetX][y + offsetY] = int(mode);
                    // The 32 bits hold two-bit values for half of the 32 pixels, in a
                    // checkerboard; modulationValue() derives the others.
                    if (((x ^ y) & 1) == 0) {
                        values[x + offsetX][y + offsetY] = int(bits & 3);
                        bits >>= 2;
                    }
                }
            }
        } else {
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    modes[x + offsetX][y + offsetY] = int(mode);
                    // Stored as 0 or 3 so that the weight table turns the single bit into 0 or 8.
                    values[x + offsetX][y + offsetY] = (bits & 1) ? 3 : 0;
                    bits >>= 1;
                }
            }
        }
        return;
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            int value = int(bits & 3);
            if (mode) {
                // Punch-through: index 2 is half way with alpha 0 (marked +10).
                static constexpr int kPunchThrough[4] = {0, 4, 14, 8};
                value = kPunchThrough[value];
            } else {
                static constexpr int kStandard[4] = {0, 3, 5, 8};
                value = kStandard[value];
            }
            values[y + offsetY][x + offsetX] = value;
            modes[y + offsetY][x + offsetX] = int(mode);
            bits >>= 2;
        }
    }
}

int modulationValue(ModulationGrid values, ModulationGrid modes, int x, int y, bool twoBit)
{
    if (!twoBit)
        return values[x][y];
    static constexpr int kRep[4] = {0, 3, 5, 8};
    if (modes[x][y] == 0 || ((x ^ y) & 1) == 0)
        return kRep[values[x][y]];
    // Direct neighbours have the opposite parity, so they hold stored values even when they lie in
    // the next word. The + 2 rounds the average: weights 3, 5, 8, 8 give 26 / 4 = 6.
    if (modes[x][y] == 1)
        return (kRep[values[x][y - 1]] + kRep[values[x][y + 1]] + kRep[values[x - 1][y]] + kRep[values[x + 1][y]] + 2) /
               4;
    if (modes[x][y] == 2)
        return (kRep[values[x - 1][y]] + kRep[values[x + 1][y]] + 1) / 2;
    return (kRep[values[x][y - 1]] + kRep[values[x][y + 1]] + 1) / 2;
}

void decompressedPixels(const Word& p, const Word& q, const Word& r, const Word& s, Pixel32* out, bool twoBit)
{
    const int wordWidth = twoBit ? 8 : 4;
    const int wordHeight = 4;
    ModulationGrid values = {};
    ModulationGrid modes = {};
    unpackModulations(p, 0, 0, values, modes, twoBit);
    unpackModulations(q, wordWidth, 0, values, modes, twoBit);
    unpackModulations(r, 0, wordHeight, values, modes, twoBit);
    unpackModulations(s, wordWidth, wordHeight, values, modes, twoBit);

    Pixel32 upscaledA[32];
    Pixel32 upscaledB[32];
    pvrtcInterpolateColours(colourA(p.colour), colourA(q.colour), colourA(r.colour), colourA(s.colour), upscaledA,
                            twoBit);
    pvrtcInterpolateColours(colourB(p.colour), colourB(q.colour), colourB(r.colour), colourB(s.colour), upscaledB,
                            twoBit);

    for (int y = 0; y < wordHeight; ++y) {
        for (int x = 0; x < wordWidth; ++x) {
            // The area starts at the centre of p, half a word in. That keeps the neighbour lookups
            // inside the 16 x 8 grid: for two-bit data x runs from 4 to 11 and y from 2 to 5.
            int mod = modulationValue(values, modes, x + wordWidth / 2, y + wordHeight / 2, twoBit);
            bool punchThrough = false;
            // Only the punch-through entry 14 exceeds 10; it blends as weight 4 and has its alpha
            // forced to 0.
            if (mod > 10) {
                punchThrough = true;
                mod -= 10;
            }
            const Pixel32& a = upscaledA[y * wordWidth + x];
            const Pixel32& b = upscaledB[y * wordWidth + x];
            Pixel32& result = out[y * wordWidth + x];
            result.red = (a.red * (8 - mod) + b.red * mod) / 8;
            result.green = (a.green * (8 - mod) + b.green * mod) / 8;
            result.blue = (a.blue * (8 - mod) + b.blue * mod) / 8;
            result.alpha = punchThrough ? 0 : (a.alpha * (8 - mod) + b.alpha * mod) / 8;
        }
    }
}

// Morton order over the word grid: the smaller dimension's bits interleave,
// the larger one's remaining bits go on top.
std::uint32_t pvrtcBlockIndex(std::uint32_t xSize, std::uint32_t ySize, std::uint32_t x, std::uint32_t y)
{
    // For an 8 x 2 grid, x = 5 and y = 1 interleave their lowest bits to 3, and the leftover 2
    // from x adds 8, giving index 11.
    std::uint32_t minimum = xSize;
    std::uint32_t rest = y;
    if (ySize < xSize) {
        minimum = ySize;
        rest = x;
    }
    std::uint32_t twiddled = 0;
    std::uint32_t source = 1, target = 1;
    int shift = 0;
    while (source < minimum) {
        if (y & source)
            twiddled |= target;
        if (x & source)
            twiddled |= target << 1;
        source <<= 1;
        target <<= 2;
        ++shift;
    }
    return twiddled | ((rest >> shift) << (2 * shift));
}

int wrap(int count, int index)
{
    // Adding count first keeps the dividend nonnegative for an index of -1, which then gives the
    // last word.
    return (index + count) % count;
}

unsigned char toByte(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

} // namespace

std::int64_t pvrtcLevelBytes(int width, int height, bool twoBitMode)
{
    // This must agree with the grid in decompressPVRTC(), at least 2 x 2 words: a 4 x 4 level
    // still takes 4 x 8 = 32 bytes.
    const std::int64_t columns = std::max<std::int64_t>(2, width / (twoBitMode ? 8 : 4));
    const std::int64_t rows = std::max<std::int64_t>(2, height / 4);
    return columns * rows * 8;
}

void decompressPVRTC(const unsigned char* words, int width, int height, unsigned char* out, bool twoBitMode)
{
    if (width <= 0 || height <= 0)
        return;
    const int wordWidth = twoBitMode ? 8 : 4;
    const int wordHeight = 4;
    // The grid is at least 2 x 2 words; small levels decode into a larger
    // scratch image and keep its top-left corner.
    const int fullWidth = std::max(width, 2 * wordWidth);
    const int fullHeight = std::max(height, 2 * wordHeight);
    const int columns = fullWidth / wordWidth;
    const int rows = fullHeight / wordHeight;
    const std::uint32_t wordCount = std::uint32_t(columns) * std::uint32_t(rows);
    // Levels at least as large as the grid decode straight into the output.
    const bool direct = fullWidth == width && fullHeight == height;
    std::vector<unsigned char> scratch(direct ? 0 : std::size_t(fullWidth) * std::size_t(fullHeight) * 4);
    unsigned char* image = direct ? out : scratch.data();

    // Words outside the data (only possible for sizes that are not powers
    // of two) read as zero.
    auto wordAt = [&](int x, int y) {
        const std::uint32_t index = pvrtcBlockIndex(std::uint32_t(columns), std::uint32_t(rows), std::uint32_t(x),
                                                    std::uint32_t(y));
        if (index >= wordCount)
            return Word{};
        const unsigned char* w = words + std::size_t(index) * 8;
        return Word{readLE32(w), readLE32(w + 4)};
    };

    Pixel32 pixels[32];
    // Starting at -1 makes the first group straddle the edge: with 4 columns, p is column 3 and q
    // column 0. Its quarters supply the outer edges that no later group covers.
    for (int wordY = -1; wordY < rows - 1; ++wordY) {
        for (int wordX = -1; wordX < columns - 1; ++wordX) {
            WordIndices idx;
            idx.p[0] = wrap(columns, wordX);
            idx.p[1] = wrap(rows, wordY);
            idx.q[0] = wrap(columns, wordX + 1);
            idx.q[1] = wrap(rows, wordY);
            idx.r[0] = wrap(columns, wordX);
            idx.r[1] = wrap(rows, wordY + 1);
            idx.s[0] = wrap(columns, wordX + 1);
            idx.s[1] = wrap(rows, wordY + 1);
            decompressedPixels(wordAt(idx.p[0], idx.p[1]), wordAt(idx.q[0], idx.q[1]), wordAt(idx.r[0], idx.r[1]),
                               wordAt(idx.s[0], idx.s[1]), pixels, twoBitMode);

            // Each quarter of the decoded area belongs to one of the words.
            const int halfW = wordWidth / 2, halfH = wordHeight / 2;
            for (int y = 0; y < halfH; ++y) {
                for (int x = 0; x < halfW; ++x) {
                    auto put = [&](int wx, int wy, int px, int py, const Pixel32& pixel) {
                        unsigned char* target =
                            image + (std::size_t(wy * wordHeight + py) * fullWidth + std::size_t(wx * wordWidth + px)) * 4;
                        target[0] = toByte(pixel.red);
                        target[1] = toByte(pixel.green);
                        target[2] = toByte(pixel.blue);
                        target[3] = toByte(pixel.alpha);
                    };
                    // The area's top-left quarter is the bottom-right quarter of p, and so on
                    // round to s, which receives its own top-left.
                    put(idx.p[0], idx.p[1], x + halfW, y + halfH, pixels[y * wordWidth + x]);
                    put(idx.q[0], idx.q[1], x, y + halfH, pixels[y * wordWidth + x + halfW]);
                    put(idx.r[0], idx.r[1], x + halfW, y, pixels[(y + halfH) * wordWidth + x]);
                    put(idx.s[0], idx.s[1], x, y, pixels[(y + halfH) * wordWidth + x + halfW]);
                }
            }
        }
    }

    if (direct)
        return;
    // Copied row by row because the row lengths differ: a 4 x 4 four-bit level takes 16 bytes from
    // each 32-byte scratch row.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + std::size_t(y) * width * 4, image + std::size_t(y) * fullWidth * 4, std::size_t(width) * 4);
}

} // namespace ember
