// Software decoder for ETC1 (OES_compressed_ETC1_RGB8_texture) blocks.
#pragma once

#include <cstdint>

namespace ember {

inline constexpr int kETC1BlockBytes = 8;

// Bytes of ETC1 data for an image: one block per 4 x 4 pixels, partial
// blocks included.
std::int64_t etc1ImageBytes(int width, int height);

// Decodes one 8-byte block into 16 RGB pixels (48 bytes), row-major.
void decodeETC1Block(const unsigned char* block, unsigned char out[48]);

// Decodes etc1ImageBytes(width, height) bytes of blocks into pixels of
// `pixelSize` bytes: 3 (R, G, B) or 2 (RGB565, little-endian word). Rows
// are `stride` bytes apart. Returns 0, or -1 (writing nothing) for another
// pixel size.
int decodeETC1Image(const unsigned char* blocks, unsigned char* out, int width, int height, int pixelSize,
                    int stride);

} // namespace ember
