#include "ember/platform/image/ATITC.h"

#include <algorithm>

#include "ember/platform/image/BlockAlpha.h"

namespace ember {

using namespace block_alpha;

namespace {

void colourPalette(const unsigned char* block, ATITCKind kind, Colour palette[4])
{
    const int c0 = readLE16(block);
    const int c1 = readLE16(block + 2);
    const int alpha = kind == ATITCKind::RGB ? 255 : 0;
    const Colour a = {(c0 & 31) << 3, (((c0 >> 4) & 63) << 2) | ((c0 >> 8) & 3), ((c0 >> 10) & 31) << 3, alpha};
    const Colour b = {(c1 & 31) << 3, (((c1 >> 5) & 63) << 2) | ((c1 >> 9) & 3), ((c1 >> 11) & 31) << 3, alpha};
    if ((c0 & 0x8000) == 0) {
        palette[0] = a;
        palette[1] = {((2 * a.r + b.r) * 21) >> 6, ((2 * a.g + b.g) * 21) >> 6, ((2 * a.b + b.b) * 21) >> 6, alpha};
        palette[2] = {((a.r + 2 * b.r) * 21) >> 6, ((a.g + 2 * b.g) * 21) >> 6, ((a.b + 2 * b.b) * 21) >> 6, alpha};
        palette[3] = b;
    } else {
        // Each channel saturates at 0 where a quarter of c1 exceeds c0.
        palette[0] = {0, 0, 0, 0};
        palette[1] = {std::max(0, a.r - b.r / 4) & ~1, std::max(0, a.g - b.g / 4), std::max(0, a.b - b.b / 4), alpha};
        palette[2] = a;
        palette[3] = b;
    }
}

} // namespace

int atitcBlockBytes(ATITCKind kind)
{
    return kind == ATITCKind::RGB ? 8 : 16;
}

void decodeATITC(const unsigned char* blocks, unsigned char* out, int width, int height, ATITCKind kind)
{
    if (kind != ATITCKind::RGB && kind != ATITCKind::EXPLICIT_ALPHA && kind != ATITCKind::INTERPOLATED_ALPHA)
        return;
    if (width < 4 || height < 4)
        return;
    const int blockBytes = atitcBlockBytes(kind);
    const std::int64_t blocksPerRow = (std::int64_t(width) + 3) / 4;
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            const unsigned char* block = blocks + (by * blocksPerRow + bx) * blockBytes;
            unsigned char alpha[16];
            const unsigned char* alphaValues = nullptr;
            if (kind == ATITCKind::EXPLICIT_ALPHA) {
                explicitAlpha(block, alpha);
                alphaValues = alpha;
                block += 8;
            } else if (kind == ATITCKind::INTERPOLATED_ALPHA) {
                interpolatedAlpha(block, alpha);
                alphaValues = alpha;
                block += 8;
            }
            Colour palette[4];
            colourPalette(block, kind, palette);
            unsigned char* target = out + (std::int64_t(by) * 4 * width + std::int64_t(bx) * 4) * 4;
            writeBlock(palette, readLE32(block + 4), alphaValues, target, width);
        }
    }
}

} // namespace ember
