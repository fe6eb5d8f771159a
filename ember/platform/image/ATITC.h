// Software decoder for AMD ATC blocks.
#pragma once

namespace ember {

enum class ATITCKind
{
    RGB = 1,
    EXPLICIT_ALPHA = 3,
    INTERPOLATED_ALPHA = 5,
};

int atitcBlockBytes(ATITCKind kind);

// Same block walk and output layout as decodeS3TC.
void decodeATITC(const unsigned char* blocks, unsigned char* out, int width, int height, ATITCKind kind);

} // namespace ember
