/*
 * Turns S3TC blocks into RGBA8888 pixels by supplying the colour half of a shared block decoder.
 * decodeS3TC maps the kind to an alpha layout and hands decodeBlocks a callback that builds a
 * block's four-colour palette from its two 565 endpoints.
 */
#include "ember/platform/image/S3TC.h"

#include "ember/platform/image/BlockAlpha.h"

namespace ember {

using namespace block_alpha;

namespace {

Colour expand565(std::uint16_t c, int alpha)
{
    const int g6 = (c >> 5) & 63;
    return {((c >> 11) & 31) << 3, (g6 << 2) | (g6 >> 4), (c & 31) << 3, alpha};
}

void colourPalette(const unsigned char* block, S3TCKind kind, Colour palette[4])
{
    const std::uint16_t c0 = readLE16(block);
    const std::uint16_t c1 = readLE16(block + 2);
    const int alpha = kind == S3TCKind::DXT1 ? 255 : 0;
    const Colour a = expand565(c0, alpha);
    const Colour b = expand565(c1, alpha);
    palette[0] = a;
    palette[1] = b;
    // In DXT1 the order of the endpoints picks the mode: c0 <= c1 gives one midpoint and a
    // transparent black entry, otherwise two in-between colours.
    if (kind == S3TCKind::DXT1 && c0 <= c1) {
        palette[2] = {(a.r + b.r) >> 1, (a.g + b.g) >> 1, (a.b + b.b) >> 1, alpha};
        palette[3] = {0, 0, 0, 0};
    } else {
        // 21 / 64 stands in for a third without a division and lands slightly low: 3 * 248 = 744
        // gives 15624 >> 6 = 244.
        palette[2] = {((2 * a.r + b.r) * 21) >> 6, ((2 * a.g + b.g) * 21) >> 6, ((2 * a.b + b.b) * 21) >> 6, alpha};
        palette[3] = {((a.r + 2 * b.r) * 21) >> 6, ((a.g + 2 * b.g) * 21) >> 6, ((a.b + 2 * b.b) * 21) >> 6, alpha};
    }
}

} // namespace

int s3tcBlockBytes(S3TCKind kind)
{
    return kind == S3TCKind::DXT1 ? 8 : 16;
}

void decodeS3TC(const unsigned char* blocks, unsigned char* out, int width, int height, S3TCKind kind)
{
    BlockAlpha alphaKind;
    switch (kind) {
    case S3TCKind::DXT1: alphaKind = BlockAlpha::None; break;
    case S3TCKind::DXT3: alphaKind = BlockAlpha::Explicit; break;
    case S3TCKind::DXT5: alphaKind = BlockAlpha::Interpolated; break;
    default: return;
    }
    decodeBlocks(blocks, out, width, height, alphaKind,
                 [kind](const unsigned char* block, Colour palette[4]) { colourPalette(block, kind, palette); });
}

} // namespace ember
