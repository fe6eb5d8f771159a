/*
 * Keeps a frame's rectangle, trim offset and untrimmed size in points and in pixels side by side:
 * each setter stores the value it is given and derives the other through the director's content
 * scale factor. The conversion is done once, at the call, so a later change of the factor leaves
 * stored pairs as they were. Both factories end in initWithTexture, which goes through the pixel
 * setters. The frame holds one reference to its texture, taken in setTexture and given up in the
 * destructor.
 */
#include "ember/2d/SpriteFrame.h"

#include <cmath>
#include <limits>
#include <new>

#include "ember/2d/Director.h"
#include "ember/base/StringUtils.h"
#include "ember/renderer/Texture2D.h"

namespace ember {

namespace {

// Pixels per point; without a director the factor is 1 and both units coincide.
float contentScale()
{
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

Rect scaled(const Rect& rect, float factor)
{
    return {rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor, rect.size.height * factor};
}

// NaN marks an unset anchor, so every ordinary number, 0 and negatives included, stays usable as a
// real one.
constexpr float kNoAnchor = std::numeric_limits<float>::quiet_NaN();

} // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    // At a factor of 2, (10, 20, 30, 40) in points becomes (20, 40, 60, 80), and 60 x 80 also
    // serves as the untrimmed size.
    const Rect pixels = scaled(rect, contentScale());
    return createWithTexture(texture, pixels, false, Vec2(), pixels.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize)
{
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame && frame->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame::SpriteFrame() : _anchorPoint(kNoAnchor, kNoAnchor) {}

SpriteFrame::~SpriteFrame()
{
    safeRelease(_texture);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    setTexture(texture);
    _rotated = rotated;
    setRectInPixels(rectInPixels);
    setOffsetInPixels(offsetInPixels);
    setOriginalSizeInPixels(originalSizeInPixels);
    // Initialising a frame again drops its anchor, but a polygon set earlier stays.
    _anchorPoint = Vec2(kNoAnchor, kNoAnchor);
    return true;
}

SpriteFrame* SpriteFrame::clone() const
{
    // Only pixel values are passed on; the copy's points are derived afresh from the current
    // factor.
    SpriteFrame* copy =
        createWithTexture(_texture, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    if (copy) copy->setPolygonInfo(_polygonInfo);
    return copy;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    if (texture == _texture) return;
    if (texture) texture->retain();
    safeRelease(_texture);
    _texture = texture;
}

void SpriteFrame::setRect(const Rect& rect)
{
    _rect = rect;
    _rectInPixels = scaled(rect, contentScale());
}

void SpriteFrame::setRectInPixels(const Rect& rect)
{
    _rectInPixels = rect;
    const float scale = contentScale();
    _rect = Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
}

void SpriteFrame::setOffset(const Vec2& offset)
{
    _offset = offset;
    _offsetInPixels = offset * contentScale();
}

void SpriteFrame::setOffsetInPixels(const Vec2& offset)
{
    _offsetInPixels = offset;
    _offset = offset / contentScale();
}

void SpriteFrame::setOriginalSize(const Size& size)
{
    _originalSize = size;
    _originalSizeInPixels = size * contentScale();
}

void SpriteFrame::setOriginalSizeInPixels(const Size& size)
{
    _originalSizeInPixels = size;
    _originalSize = size / contentScale();
}

bool SpriteFrame::hasAnchorPoint() const
{
    // Testing x alone decides; y is not looked at.
    return !std::isnan(_anchorPoint.x);
}

std::string SpriteFrame::getDescription() const
{
    return StringUtils::format("<SpriteFrame | TextureName=%d, Rect = (%.2f,%.2f,%.2f,%.2f)>",
                               _texture ? static_cast<int>(_texture->getName()) : 0, _rectInPixels.origin.x,
                               _rectInPixels.origin.y, _rectInPixels.size.width, _rectInPixels.size.height);
}

} // namespace ember
