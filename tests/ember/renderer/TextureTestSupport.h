// Files and read-backs for the texture tests: PNG and PKM files written into
// a temp dir, and a texture's pixels read through a frame buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

namespace ember::test {

using Pixels = std::vector<std::uint8_t>;

// Writes width x height RGBA8888 pixels (top row first) as a PNG file.
bool writePNG(const std::string& path, int width, int height, const Pixels& rgba);
// Writes a PKM (ETC1) file of one 4 x 4 block.
bool writePKM(const std::string& path);
bool writeBytes(const std::string& path, const std::string& bytes);

// Level 0 of the texture read back as RGBA8888 through a frame buffer it is
// attached to; empty when GL cannot render into its format.
Pixels readTexture(GLuint texture, int width, int height);

} // namespace ember::test
