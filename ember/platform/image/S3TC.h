// Software decoder for S3TC (DXT1, DXT3, DXT5) blocks.
#pragma once

#include <cstdint>

namespace ember {

enum class S3TCKind
{
    DXT1 = 1,
    DXT3 = 3,
    DXT5 = 5,
};

// Bytes of one 4 x 4 block: 8 for DXT1, 16 for the alpha kinds.
int s3tcBlockBytes(S3TCKind kind);

// Writes RGBA8888 pixels (4 bytes each, rows `width` pixels apart) for the
// whole 4 x 4 blocks of one level; pixels of partial blocks at the right and
// bottom edges, and levels under 4 pixels, are left as the caller filled
// them. `blocks` holds ((width + 3) / 4) x ((height + 3) / 4) blocks.
void decodeS3TC(const unsigned char* blocks, unsigned char* out, int width, int height, S3TCKind kind);

} // namespace ember
