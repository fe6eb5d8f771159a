// Software decoder for PowerVR texture compression (PVRTC 2 and 4 bpp).
#pragma once

#include <cstdint>

namespace ember {

// Bytes of PVRTC data a level of this size is decoded from: 8-byte words
// over a grid of at least 2 x 2 words (4 x 4 pixels per word, 8 x 4 in
// two-bit mode).
std::int64_t pvrtcLevelBytes(int width, int height, bool twoBitMode);

// Writes width x height RGBA8888 pixels from pvrtcLevelBytes(width, height,
// twoBitMode) bytes of words in twiddled order.
void decompressPVRTC(const unsigned char* words, int width, int height, unsigned char* out, bool twoBitMode);

} // namespace ember
