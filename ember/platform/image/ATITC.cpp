/*
 * Decodes ATC blocks by giving the shared block walk a palette function. decodeATITC picks the
 * alpha layout, decodeBlocks steps through the image, and colourPalette builds four colours from
 * each colour block's two end points.
 */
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
    // Only RGB blocks use this alpha; for the other kinds writeBlock takes the decoded alpha
    // values instead.
    const int alpha = kind == ATITCKind::RGB ? 255 : 0;
    const Colour a = {(c0 & 31) << 3, (((c0 >> 4) & 63) << 2) | ((c0 >> 8) & 3), ((c0 >> 10) & 31) << 3, alpha};
    const Colour b = {(c1 & 31) << 3, (((c1 >> 5) & 63) << 2) | ((c1 >> 9) & 3), ((c1 >> 11) & 31) << 3, alpha};
    // The top bit of c0 selects the palette layout, so it carries no colour.
    if ((c0 & 0x8000) == 0) {
        palette[0] = a;
        // Multiplying by 21 and shifting by 6 approximates a third: end points 248 and 0 give 162
        // and 81.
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
    BlockAlpha alphaKind;
    switch (kind) {
    case ATITCKind::RGB: alphaKind = BlockAlpha::None; break;
    case ATITCKind::EXPLICIT_ALPHA: alphaKind = BlockAlpha::Explicit; break;
    case ATITCKind::INTERPOLATED_ALPHA: alphaKind = BlockAlpha::Interpolated; break;
    // A value outside the enum leaves out untouched.
    default: return;
    }
    decodeBlocks(blocks, out, width, height, alphaKind,
                 [kind](const unsigned char* block, Colour palette[4]) { colourPalette(block, kind, palette); });
}

} // namespace ember
