/*
 * Turns ETC1 blocks into RGB888 or RGB565 pixels. The image decoder walks the blocks row by row,
 * has each one expanded into a 4 x 4 scratch tile, and copies the part of the tile that lies
 * inside the image. A block holds two base colours, each with its own row of the modifier table,
 * and a 2-bit index per pixel that picks the brightness offset. No state is kept between calls.
 */
#include "ember/platform/image/ETC1.h"

#include <algorithm>

namespace ember {

namespace {

// The column is the pixel's 2-bit index: its high bit makes the offset negative, its low bit takes
// the larger of the two.
constexpr int kModifiers[8][4] = {
    {2, 8, -2, -8},       {5, 17, -5, -17},     {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60},   {24, 80, -24, -80},   {33, 106, -33, -106}, {47, 183, -47, -183},
};

int expand4(int value)
{
    // Repeating the four bits spreads 0..15 over the full 0..255: 10 becomes 170.
    return (value << 4) | value;
}

int expand5(int value)
{
    return (value << 3) | (value >> 2);
}

// Adds a signed 3-bit difference to a 5-bit base.
int applyDelta(int base, int delta3)
{
    // Three-bit two's complement: 5 means -3, so a base of 17 gives 14.
    const int delta = delta3 >= 4 ? delta3 - 8 : delta3;
    return (base + delta) & 31;
}

unsigned char clampByte(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

} // namespace

std::int64_t etc1ImageBytes(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Rounds partial blocks up: 5 x 5 pixels take 2 x 2 blocks, 32 bytes.
    return ((std::int64_t(width) + 3) / 4) * ((std::int64_t(height) + 3) / 4) * kETC1BlockBytes;
}

void decodeETC1Block(const unsigned char* block, unsigned char out[48])
{
    const bool differential = (block[3] & 2) != 0;
    const bool flip = (block[3] & 1) != 0;
    int base[2][3];
    if (differential) {
        for (int c = 0; c < 3; ++c) {
            const int first = block[c] >> 3;
            base[0][c] = expand5(first);
            // The difference counts in 5-bit steps, so it must be added before the value is
            // widened to 8 bits.
            base[1][c] = expand5(applyDelta(first, block[c] & 7));
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            base[0][c] = expand4(block[c] >> 4);
            base[1][c] = expand4(block[c] & 15);
        }
    }
    const int table[2] = {block[3] >> 5, (block[3] >> 2) & 7};
    const std::uint32_t indices = (std::uint32_t(block[4]) << 24) | (std::uint32_t(block[5]) << 16) |
                                  (std::uint32_t(block[6]) << 8) | std::uint32_t(block[7]);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Indices run down the columns; the high bits of each index sit
            // in the upper half-word.
            const int bit = x * 4 + y;
            const int index = int(((indices >> (bit + 16)) & 1) << 1 | ((indices >> bit) & 1));
            // Without flip the two halves are left and right, 2 x 4 pixels each; with it they are
            // top and bottom.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int modifier = kModifiers[table[sub]][index];
            unsigned char* pixel = out + (y * 4 + x) * 3;
            for (int c = 0; c < 3; ++c)
                pixel[c] = clampByte(base[sub][c] + modifier);
        }
    }
}

int decodeETC1Image(const unsigned char* blocks, unsigned char* out, int width, int height, int pixelSize,
                    int stride)
{
    if (pixelSize != 2 && pixelSize != 3)
        return -1;
    unsigned char pixels[48];
    for (int by = 0; by < height; by += 4) {
        for (int bx = 0; bx < width; bx += 4) {
            decodeETC1Block(blocks, pixels);
            blocks += kETC1BlockBytes;
            // Blocks at the right and bottom edges cover pixels outside the image; copying those
            // would overrun the row or the buffer.
            const int rows = std::min(4, height - by);
            const int columns = std::min(4, width - bx);
            for (int y = 0; y < rows; ++y) {
                unsigned char* target = out + std::int64_t(by + y) * stride + std::int64_t(bx) * pixelSize;
                for (int x = 0; x < columns; ++x) {
                    const unsigned char* rgb = pixels + (y * 4 + x) * 3;
                    if (pixelSize == 3) {
                        target[0] = rgb[0];
                        target[1] = rgb[1];
                        target[2] = rgb[2];
                    } else {
                        // Pure red packs to 0xF800 and is stored as the bytes 00 F8.
                        const unsigned word = unsigned(rgb[0] >> 3) << 11 | unsigned(rgb[1] >> 2) << 5 | (rgb[2] >> 3);
                        target[0] = static_cast<unsigned char>(word & 0xFF);
                        target[1] = static_cast<unsigned char>(word >> 8);
                    }
                    target += pixelSize;
                }
            }
        }
    }
    return 0;
}

} // namespace ember
