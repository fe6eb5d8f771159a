// A read cursor over a file held in memory, for the decoders that pull
// their bytes through callbacks (PNG, TIFF).
#pragma once

#include <cstdint>

namespace ember {

struct ImageSource
{
    const unsigned char* data = nullptr;
    std::int64_t size = 0;
    std::int64_t offset = 0;
};

} // namespace ember
