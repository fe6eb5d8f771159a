// Reads the cap insets of a nine-patch image: the opaque run along the top
// border marks the horizontally stretchable band, the run along the left
// border the vertical one.
#pragma once

#include <string>

#include "ember/math/Geometry.h"

namespace ember {

class Image;

class NinePatchImageParser
{
public:
    // Where points come from: the director's content scale factor. Until a
    // provider is installed, pixels and points are the same (factor 1).
    using ContentScaleFactorProvider = float (*)();
    static void setContentScaleFactorProvider(ContentScaleFactorProvider provider);

    // A file name ending ".9.png" (case-sensitive), with a name before it.
    static bool isNinePatchImage(const std::string& path);

    NinePatchImageParser() = default;
    // `image` is not owned and must hold RGBA8888 pixels; `frame` is the
    // region in pixels, border included.
    NinePatchImageParser(Image* image, const Rect& frame = Rect::ZERO, bool rotated = false);
    virtual ~NinePatchImageParser() = default;

    void setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated);

    // The cap insets in points; a border without an opaque run gives a zero
    // band.
    Rect parseCapInset() const;

private:
    struct Band
    {
        int start = 0;
        int end = 0;
    };
    Band parseHorizontalMargin() const;
    Band parseVerticalMargin() const;
    // Alpha of the pixel `byteOffset` bytes into the image; 0 outside it.
    int alphaAt(long long byteOffset) const;

    Image* _image = nullptr;
    Rect _frame;
    bool _rotated = false;
};

} // namespace ember
