// A named picture inside a texture: its rectangle (possibly stored rotated
// by 90 degrees clockwise), the trim offset and untrimmed size that put a
// trimmed picture back in place, an optional anchor point and polygon.
#pragma once

#include <string>

#include "ember/2d/Action.h" // Clonable
#include "ember/2d/PolygonInfo.h"
#include "ember/base/Ref.h"
#include "ember/math/Geometry.h"

namespace ember {

class Texture2D;

class SpriteFrame : public Ref, public Clonable
{
public:
    // `rect` in points; not rotated, no trim.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // Everything in pixels.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);

    // The anchor point is not copied; the polygon is, deeply.
    SpriteFrame* clone() const override;

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);

    // Points.
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect);
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset);
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size);

    // Pixels.
    const Rect& getRectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const Rect& rect);
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const Vec2& offset);
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(const Size& size);

    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }

    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    bool hasAnchorPoint() const;

    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    void setPolygonInfo(const PolygonInfo& polygonInfo) { _polygonInfo = polygonInfo; }
    bool hasPolygonInfo() const { return _polygonInfo.triangles.vertCount != 0; }

    std::string getDescription() const;

    SpriteFrame(const SpriteFrame&) = delete;
    SpriteFrame& operator=(const SpriteFrame&) = delete;

protected:
    SpriteFrame();

    Vec2 _offset;
    Vec2 _anchorPoint;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    PolygonInfo _polygonInfo;
};

} // namespace ember
