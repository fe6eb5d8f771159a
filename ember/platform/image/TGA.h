// Truevision TGA: uncompressed true colour (type 2), greyscale (3) and
// run-length true colour (10). The fallback for data no other format claims.
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace ember {

struct TGARecord
{
    enum Status : std::int32_t
    {
        OK = 0,
        // The pixel data is shorter than the header promises.
        READ_SHORT = 2,
        COLOUR_MAPPED = 3,
        // Header too short, out of memory, or sizes the record cannot hold.
        BAD_HEADER_OR_MEMORY = 4,
        UNSUPPORTED = 5,
    };

    std::int32_t status = OK;
    std::uint8_t type = 0;
    std::uint8_t pixelDepth = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    // malloc'd; freed by tgaDestroy unless an image has taken it.
    unsigned char* imageData = nullptr;
    std::int32_t flipped = 0;
};

inline constexpr int kTGAHeaderSize = 18;

// Null for null bytes; otherwise a record (check its status) that the caller
// releases with tgaDestroy.
TGARecord* tgaLoadBuffer(const unsigned char* buffer, ssize_t length);
bool tgaLoadHeader(const unsigned char* buffer, ssize_t length, TGARecord* record);
// Types 2 and 3: copies the pixels, BGR(A) to RGB(A).
bool tgaLoadImageData(const unsigned char* buffer, ssize_t length, TGARecord* record);
// Type 10.
bool tgaLoadRLEImageData(const unsigned char* buffer, ssize_t length, TGARecord* record);
// Reverses the row order; clears `flipped` when done.
void tgaFlipImage(TGARecord* record);
void tgaDestroy(TGARecord* record);

} // namespace ember
