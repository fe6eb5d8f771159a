// Feeds arbitrary bytes to the "ftf" glyph loader as a whole font file:
// every size, offset, index and count of the tables, reference cycles, deep
// and exploding reference chains and point edits must give an error or a
// bounded outline, never an overread, a stack overflow or a runaway loop.
#include <cstdint>

#include "ember/2d/text/ftf/FtfFace.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using namespace ember::ftf;
    if (size > 1 << 20) return 0;
    Error error = Error::None;
    const auto face = FtfFace::open(data, size, 0, &error);
    if (!face) return 0;
    Metrics metrics;
    metrics.pixelsX = 12;
    metrics.pixelsY = 16;
    metrics.ascender = 12 * 64;
    metrics.advanceWidth = 600;
    const unsigned glyphs = face->glyphCount() < 32 ? face->glyphCount() : 32;
    for (unsigned glyph = 0; glyph < glyphs; ++glyph) {
        Outline outline;
        if (face->loadGlyph(glyph, metrics, outline) != Error::None) continue;
        if (outline.x.size() > kMaxOutlinePoints || outline.x.size() != outline.tags.size()) __builtin_trap();
        for (int end : outline.contourEnds)
            if (end < 0 || static_cast<size_t>(end) >= outline.x.size()) __builtin_trap();
    }
    return 0;
}
