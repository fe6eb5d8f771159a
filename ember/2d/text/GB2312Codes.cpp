/*
 * Converts single UTF-16 characters to GBK codes through one iconv handle, opened when the first
 * character of 256 or more arrives, reused by later calls and closed in the destructor.
 */
#include "ember/2d/text/GB2312Codes.h"

#include <iconv.h>

#include "ember/base/Log.h"

namespace ember {

GB2312Codes::~GB2312Codes()
{
    if (_iconv) iconv_close(static_cast<iconv_t>(_iconv));
}

unsigned int GB2312Codes::code(char16_t letter)
{
    if (letter < 256) return letter;
    if (!_iconv && !_failed) {
        iconv_t handle = iconv_open("GBK//TRANSLIT", "UTF-16LE");
        if (handle == reinterpret_cast<iconv_t>(-1)) {
            log("FontAtlas: no UTF-16 to GBK conversion; GB2312 glyphs are not rendered");
            _failed = true;
        } else {
            _iconv = handle;
        }
    }
    if (!_iconv) return 0;
    // The low byte goes first whatever the host's byte order, to match UTF-16LE.
    char in[2] = {static_cast<char>(letter & 0xFF), static_cast<char>(letter >> 8)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof(in);
    size_t outLeft = sizeof(out);
    auto* handle = static_cast<iconv_t>(_iconv);
    // Puts the shared handle back in its initial state, so an earlier letter that failed leaves
    // nothing behind for this one.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0;
    const size_t written = sizeof(out) - outLeft;
    if (written == 1) return static_cast<unsigned char>(out[0]);
    // The lead byte goes high: 0xB0 and 0xA1 give 0xB0A1.
    if (written == 2) return (static_cast<unsigned>(static_cast<unsigned char>(out[0])) << 8) | static_cast<unsigned char>(out[1]);
    return 0;
}

} // namespace ember
