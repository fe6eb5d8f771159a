/*
 * Finds the stretchable part of a nine-patch by watching where alpha changes along two border
 * lines. parseCapInset() runs one scan along a pixel row and one down a column, combines the two
 * bands into a rectangle and divides it by the content scale factor. The scans read pixels through
 * alphaAt(), which turns offsets outside the data into transparency. For a rotated frame the scans
 * swap lengths and their results swap axes.
 */
#include "ember/platform/image/NinePatchImageParser.h"

#include <atomic>

#include "ember/platform/Image.h"

namespace ember {

namespace {

// Atomic, so the provider can be installed on one thread while another parses.
std::atomic<NinePatchImageParser::ContentScaleFactorProvider> s_scaleProvider{nullptr};

constexpr char kSuffix[] = ".9.png";
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;

// Frames come from sprite-sheet files: truncate toward zero, but keep
// absurd values (and NaN) inside a range every later sum can hold.
int toPixels(float value)
{
    // NaN is the one value unequal to itself, and converting it to int is undefined.
    if (!(value == value))
        return 0;
    if (value > 1e8f)
        return 100000000;
    if (value < -1e8f)
        return -100000000;
    return int(value);
}

} // namespace

void NinePatchImageParser::setContentScaleFactorProvider(ContentScaleFactorProvider provider)
{
    s_scaleProvider.store(provider);
}

bool NinePatchImageParser::isNinePatchImage(const std::string& path)
{
    return path.size() > kSuffixLength && path.compare(path.size() - kSuffixLength, kSuffixLength, kSuffix) == 0;
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated)
    : _image(image), _frame(frame), _rotated(rotated)
{
}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated)
{
    _image = image;
    _frame = frame;
    _rotated = rotated;
}

int NinePatchImageParser::alphaAt(long long byteOffset) const
{
    if (!_image || !_image->getData() || byteOffset < 0 || byteOffset + 3 >= _image->getDataLen())
        return 0;
    return _image->getData()[byteOffset + 3];
}


NinePatchImageParser::Band NinePatchImageParser::parseHorizontalMargin() const
{
    const int x0 = toPixels(_frame.origin.x);
    const int y0 = toPixels(_frame.origin.y);
    // A rotated frame keeps its unrotated size, so in the sheet it is height pixels wide.
    const int length = _rotated ? toPixels(_frame.size.height) : toPixels(_frame.size.width);
    if (!_image || length < 0)
        return {};
    const long long width = _image->getWidth();
    const long long origin = (x0 + y0 * width) * 4;
    Band band;
    // Starting from the first pixel's own alpha means a run that begins there keeps start 0. With
    // alphas 0, 0, 255, 255, 0 the band becomes start 2, end 4: end is the first transparent pixel
    // after the run.
    int previous = alphaAt(origin);
    // The loop also looks one pixel past the frame, so a run touching the frame's last pixel can
    // still be closed.
    for (int i = 0; i <= length; ++i) {
        const long long offset = origin + 4LL * i;
        // Past the end of the pixels everything is transparent: the band
        // ends here or never.
        if (offset >= _image->getDataLen())
            return previous != 0 ? Band{band.start, i} : Band{band.start, 0};
        const int alpha = alphaAt(offset);
        if (alpha != previous) {
            if (alpha == 0) {
                band.end = i;
                return band;
            }
            band.start = i;
        }
        previous = alpha;
    }
    return {band.start, 0};
}

NinePatchImageParser::Band NinePatchImageParser::parseVerticalMargin() const
{
    const int x0 = toPixels(_frame.origin.x);
    const int y0 = toPixels(_frame.origin.y);
    const int length = _rotated ? toPixels(_frame.size.width) : toPixels(_frame.size.height);
    if (!_image || length < 0)
        return {};
    const long long width = _image->getWidth();
    long long origin = (x0 + y0 * width) * 4;
    // The column to scan in a rotated frame is its rightmost in the sheet: a height of 40 moves
    // the start by 156 bytes, or 39 pixels.
    if (_rotated)
        origin += toPixels(_frame.size.height) * 4LL - 4;
    Band band;
    int previous = alphaAt(origin);
    for (int i = 0; i <= length; ++i) {
        const long long offset = origin + i * width * 4;
        // Past the end of the pixels everything is transparent: the band
        // ends here or never.
        if (offset >= _image->getDataLen())
            return previous != 0 ? Band{band.start, i} : Band{band.start, 0};
        const int alpha = alphaAt(offset);
        if (alpha != previous) {
            if (alpha == 0) {
                band.end = i;
                return band;
            }
            band.start = i;
        }
        previous = alpha;
    }
    return {band.start, 0};
}

Rect NinePatchImageParser::parseCapInset() const
{
    const Band horizontal = parseHorizontalMargin();
    const Band vertical = parseVerticalMargin();
    Rect inset;
    if (_rotated) {
        // The sheet's x axis is the frame's y axis reversed: with height 40 and a run from 10 to
        // 30, the inset's y is 40 - 30 = 10 and its height 20.
        const float frameHeight = float(toPixels(_frame.size.height));
        inset = Rect(float(vertical.end), frameHeight - float(horizontal.end), float(vertical.end - vertical.start),
                     float(horizontal.end - horizontal.start));
    } else {
        inset = Rect(float(horizontal.start), float(vertical.start), float(horizontal.end - horizontal.start),
                     float(vertical.end - vertical.start));
    }
    // Loaded once, so the pointer tested is the pointer called.
    ContentScaleFactorProvider provider = s_scaleProvider.load();
    const float scale = provider ? provider() : 1.0f;
    if (scale > 0.0f && scale != 1.0f) {
        inset.origin.x /= scale;
        inset.origin.y /= scale;
        inset.size.width /= scale;
        inset.size.height /= scale;
    }
    return inset;
}

} // namespace ember
