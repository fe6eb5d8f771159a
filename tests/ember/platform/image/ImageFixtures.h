// Builds small image files in memory for the image tests: PNG, JPEG, TIFF
// and WebP through the libraries' encoders, containers by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ember::test {

using Bytes = std::vector<unsigned char>;

struct PngRecipe
{
    int width = 1;
    int height = 1;
    int colourType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    // Packed rows as libpng expects them for the colour type and depth.
    Bytes rows;
    // RGB triples for palette images.
    Bytes palette;
    // tRNS: per-entry alpha for palette images; for grey, trnsGrey is used.
    Bytes trnsAlpha;
    int trnsGrey = -1;
};

Bytes encodePNG(const PngRecipe& recipe);
// components 1 (grey) or 3 (RGB); quality 100.
Bytes encodeJPEG(int width, int height, int components, const Bytes& pixels);
// RGBA8888 pixels, uncompressed; `bigEndian` picks the byte order.
Bytes encodeTIFF(int width, int height, const Bytes& rgba, bool bigEndian);
// Lossless; 3 or 4 components.
Bytes encodeWebP(int width, int height, int components, const Bytes& pixels);
Bytes gzip(const Bytes& data);

void putLE16(Bytes& b, std::size_t at, std::uint32_t v);
void putLE32(Bytes& b, std::size_t at, std::uint32_t v);
void putBE16(Bytes& b, std::size_t at, std::uint32_t v);

} // namespace ember::test
