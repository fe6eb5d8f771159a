// The PKM container of ETC1 data: a 16-byte header with big-endian sizes.
#pragma once

#include <cstdint>

namespace ember {

inline constexpr int kPKMHeaderSize = 16;

// `header` must hold kPKMHeaderSize bytes.
bool isValidPKMHeader(const unsigned char* header);
std::uint16_t getPKMWidth(const unsigned char* header);
std::uint16_t getPKMHeight(const unsigned char* header);

} // namespace ember
