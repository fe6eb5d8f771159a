// Base64 decoding (standard alphabet, "=" padding).
#pragma once

namespace ember {

// Decodes `inLength` bytes of base64 text into a malloc'd buffer stored in
// *out (the caller frees it) and returns its length. Characters outside the
// alphabet are skipped and decoding stops at the first "=". On error *out is
// null and 0 is returned.
unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

} // namespace ember
