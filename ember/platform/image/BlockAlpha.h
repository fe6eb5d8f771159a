// Alpha blocks and the block walk shared by the S3TC and ATC decoders.
#pragma once

#include <cstdint>

namespace ember::block_alpha {

inline std::uint64_t readLE64(const unsigned char* p)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

inline std::uint16_t readLE16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

inline std::uint32_t readLE32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Four bits per pixel, the first pixel lowest: a4 x 17.
inline void explicitAlpha(const unsigned char* block, unsigned char alpha[16])
{
    const std::uint64_t bits = readLE64(block);
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<unsigned char>(((bits >> (4 * i)) & 0xF) * 17);
}

// Two end points and 3-bit indices from bit 16 upward.
inline void interpolatedAlpha(const unsigned char* block, unsigned char alpha[16])
{
    const std::uint64_t bits = readLE64(block);
    const int a0 = int(bits & 0xFF);
    const int a1 = int((bits >> 8) & 0xFF);
    int palette[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
    if (a0 >= a1) {
        for (int k = 1; k <= 6; ++k)
            palette[k + 1] = ((7 - k) * a0 + k * a1) / 7;
    } else {
        for (int k = 1; k <= 4; ++k)
            palette[k + 1] = ((5 - k) * a0 + k * a1) / 5;
    }
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<unsigned char>(palette[(bits >> (16 + 3 * i)) & 7]);
}

// A colour palette entry: R, G, B, A.
struct Colour
{
    int r = 0, g = 0, b = 0, a = 0;
};

// Writes one decoded 4 x 4 block: palette by the two-bit indices of the
// colour block's index word, alpha from `alpha` when given.
inline void writeBlock(const Colour palette[4], std::uint32_t indices, const unsigned char* alpha,
                       unsigned char* out, int width)
{
    for (int y = 0; y < 4; ++y) {
        unsigned char* row = out + std::int64_t(y) * width * 4;
        for (int x = 0; x < 4; ++x) {
            const int i = y * 4 + x;
            const Colour& c = palette[(indices >> (2 * i)) & 3];
            row[x * 4 + 0] = static_cast<unsigned char>(c.r);
            row[x * 4 + 1] = static_cast<unsigned char>(c.g);
            row[x * 4 + 2] = static_cast<unsigned char>(c.b);
            row[x * 4 + 3] = static_cast<unsigned char>(alpha ? alpha[i] : c.a);
        }
    }
}

enum class BlockAlpha
{
    None,         // colour block only (8 bytes)
    Explicit,     // 4-bit alpha per texel before the colour block
    Interpolated, // two alpha end points and 3-bit indices before the colour block
};

// Decodes every whole 4 x 4 block of a block-compressed image into RGBA.
// Rows of blocks include the partial block at the right edge, which is
// skipped rather than decoded; `palette(colourBlock, out)` fills the four
// colours of one block.
template <typename PaletteFunction>
void decodeBlocks(const unsigned char* blocks, unsigned char* out, int width, int height, BlockAlpha alphaKind,
                  PaletteFunction palette)
{
    if (width < 4 || height < 4) return;
    const int blockBytes = alphaKind == BlockAlpha::None ? 8 : 16;
    const std::int64_t blocksPerRow = (std::int64_t(width) + 3) / 4;
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            const unsigned char* block = blocks + (by * blocksPerRow + bx) * blockBytes;
            unsigned char alpha[16];
            const unsigned char* alphaValues = nullptr;
            if (alphaKind != BlockAlpha::None) {
                if (alphaKind == BlockAlpha::Explicit)
                    explicitAlpha(block, alpha);
                else
                    interpolatedAlpha(block, alpha);
                alphaValues = alpha;
                block += 8;
            }
            Colour colours[4];
            palette(block, colours);
            unsigned char* target = out + (std::int64_t(by) * 4 * width + std::int64_t(bx) * 4) * 4;
            writeBlock(colours, readLE32(block + 4), alphaValues, target, width);
        }
    }
}

} // namespace ember::block_alpha
