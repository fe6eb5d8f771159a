// Base64 (standard alphabet, "=" padding).
#pragma once

#include <cstddef>
#include <string>

namespace ember {

// Decodes `inLength` bytes of base64 text into a malloc'd buffer stored in
// *out (the caller frees it) and returns its length. Characters outside the
// alphabet are skipped and decoding stops at the first "=". On error *out is
// null and 0 is returned.
unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Encodes `length` bytes as one line of base64 text, padded with "=".
std::string base64Encode(const unsigned char* in, size_t length);

} // namespace ember
