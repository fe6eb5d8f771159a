/*
 * Turns cap insets into the centre rectangle that the base sprite stretches. The initialisers that
 * do the work run the matching Sprite initialiser first, because setupSlice9 measures the
 * rectangle and sizes it leaves behind. setupSlice9 then picks the texture's nine-patch insets or
 * the caller's and hands them to setCapInsets. That method stores the four borders in untrimmed
 * image coordinates and passes on a centre cut to the trimmed frame. Since the borders are stored,
 * getCapInsets can rebuild the rectangle and a change of rendering type can apply it again.
 */
#include "ember/ui/Scale9Sprite.h"

#include <algorithm>
#include <new>

#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/2d/Director.h"
#include "ember/base/Log.h"
#include "ember/renderer/Texture2D.h"

namespace ember::ui {

namespace {

// Shared tail of the creators: init, then autorelease or delete.
template <class Init>
Scale9Sprite* made(Scale9Sprite* sprite, Init init)
{
    // A failed allocation arrives as null and skips init; the delete below does nothing on null.
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

} // namespace

Scale9Sprite* Scale9Sprite::create()
{
    return made(new (std::nothrow) Scale9Sprite(), [](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    return made(new (std::nothrow) Scale9Sprite(),
                [&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    return made(new (std::nothrow) Scale9Sprite(),
                [&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    Scale9Sprite* sprite = made(new (std::nothrow) Scale9Sprite(),
                                [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
    // Null stands for a failed allocation and a failed initialiser alike, so the message appears
    // for both.
    if (!sprite)
        log("Could not allocate Scale9Sprite()");
    return sprite;
}

// --- initialisers -----------------------------------------------------------------

bool Scale9Sprite::init()
{
    const bool ok = Sprite::init();
    // The insets are set up whatever Sprite::init answered; the result is only passed on to the
    // caller.
    setupSlice9(_texture, Rect::ZERO);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name)
{
    return initWithSpriteFrameName(name, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    return initWithFile(file, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    // The Sprite:: qualifier matters: a plain initWithFile(file) would reach this class's
    // override, which calls back here without end.
    const bool ok = rect.equals(Rect::ZERO) ? Sprite::initWithFile(file) : Sprite::initWithFile(file, rect);
    setupSlice9(_texture, capInsets);
    return ok;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    // The insets come first because (file, rect) already means a part of the texture, and two
    // rectangles of the same type could not tell the overloads apart.
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    const bool ok = Sprite::initWithSpriteFrame(frame);
    setupSlice9(_texture, capInsets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    const bool ok = Sprite::initWithSpriteFrameName(name);
    setupSlice9(_texture, capInsets);
    return ok;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    // A zero offset with the rectangle's own size as the untrimmed size describes a frame from
    // which nothing was trimmed.
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets)
{
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                        const Rect& capInsets)
{
    if (!sprite) {
        const bool ok = Sprite::initWithTexture(nullptr, rect, rotated);
        // With a null texture the nine-patch lookup is skipped, so the caller's insets are used
        // directly.
        setupSlice9(nullptr, capInsets);
        return ok;
    }
    Texture2D* texture = sprite->getTexture();
    Rect frameRect = rect;
    if (frameRect.equals(Rect::ZERO) && texture)
        frameRect.size = texture->getContentSize();
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, frameRect, rotated, offset, originalSize);
    const bool ok = Sprite::initWithSpriteFrame(frame);
    setupSlice9(texture, capInsets);
    return ok;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets)
{
    // The batch node only lends its texture, carried by a temporary sprite; this sprite is not
    // added to the batch. A null batch node takes the path without a sprite.
    Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets)
{
    if (!sprite)
        return false;
    // The frame wants pixels.
    const float scale = Director::getInstance()->getContentScaleFactor();
    // At a content scale of 2, the rectangle (10, 20, 30, 40) in points becomes (20, 40, 60, 80);
    // offset and untrimmed size are scaled alike.
    const Rect pixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                      rect.size.height * scale);
    // When no frame can be made the current image stays, while the insets are still applied to it.
    if (SpriteFrame* frame = SpriteFrame::createWithTexture(sprite->getTexture(), pixels, rotated, offset * scale,
                                                            originalSize * scale))
        Sprite::setSpriteFrame(frame);
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    // The frame goes in before the insets, which are measured against the current frame's size and
    // offset.
    Sprite::setSpriteFrame(frame);
    setCapInsets(capInsets);
}

// --- insets ---------------------------------------------------------------------------

void Scale9Sprite::setupSlice9(Texture2D* texture, const Rect& capInsets)
{
    // Each set-up starts from the image it was given.
    _isPatch9 = false;
    if (texture && texture->isContain9PatchInfo()) {
        // A texture with nine-patch data can still answer zero insets for this frame; the caller's
        // insets then apply.
        const Rect patchInsets = texture->getSpriteFrameCapInset(getSpriteFrame());
        if (!patchInsets.equals(Rect::ZERO)) {
            // Inside the one-pixel border that carries the nine-patch marks.
            Rect inner = _rect;
            // A 34 x 34 rectangle at (0, 0) becomes 32 x 32 at (1.3, 1.3).
            inner.origin.x += 1.3f;
            inner.origin.y += 1.3f;
            inner.size.width -= 2.0f;
            inner.size.height -= 2.0f;
            // Must precede setCapInsets, which reads the texture rectangle.
            setTextureRect(inner);
            _isPatch9 = true;
            setCapInsets(patchInsets);
        }
    }
    if (!_isPatch9)
        setCapInsets(capInsets);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    const float W = _originalContentSize.width, H = _originalContentSize.height;
    const float w = _rect.size.width, h = _rect.size.height;

    // On a 90 x 60 image the default is (30, 20, 30, 20). Each value is then checked on its own: a
    // left inset of 100 becomes 0, a centre width of 100 becomes 1, and a value equal to the
    // image's size passes.
    Rect insets = capInsets.equals(Rect::ZERO) ? Rect(W / 3.0f, H / 3.0f, W / 3.0f, H / 3.0f) : capInsets;
    if (insets.origin.x > W) insets.origin.x = 0.0f;
    if (insets.origin.y > H) insets.origin.y = 0.0f;
    if (insets.size.width > W) insets.size.width = 1.0f;
    if (insets.size.height > H) insets.size.height = 1.0f;

    _insetLeft = insets.origin.x;
    _insetTop = insets.origin.y;
    // What the left inset and the centre leave over: 90 - 30 - 30 = 30.
    _insetRight = W - insets.origin.x - insets.size.width;
    _insetBottom = H - insets.origin.y - insets.size.height;

    // Into the trimmed frame's coordinates, then cut to the frame.
    const Vec2& offset = _unflippedOffsetPositionFromCenter;
    // Subtracts the margin trimmed off the left. An image 100 wide with a frame 60 wide and an
    // offset of 5 lost 20 + 5 = 25 there, so an inset of 30 becomes 5. The offset points up while
    // insets count down from the top, hence the opposite sign for y.
    insets.origin.x -= (W - w) / 2.0f + offset.x;
    insets.origin.y -= (H - h) / 2.0f - offset.y;
    // With that margin of 25, a left inset of 10 and a centre 40 wide run from -15 to 25; the cut
    // keeps 0 to 25.
    const float x1 = std::max(insets.origin.x, 0.0f);
    const float y1 = std::max(insets.origin.y, 0.0f);
    const float x2 = std::min(insets.origin.x + insets.size.width, w);
    const float y2 = std::min(insets.origin.y + insets.size.height, h);
    // A centre that misses the trimmed frame altogether has no size.
    const Rect centre(x1, y1, std::max(x2 - x1, 0.0f), std::max(y2 - y1, 0.0f));

    // The borders above are stored even when the centre is not applied, so a later switch to SLICE
    // finds the latest insets.
    if (_renderingType == RenderingType::SLICE && _renderMode != RenderMode::POLYGON)
        setCenterRect(centre);
}

Rect Scale9Sprite::getCapInsets() const
{
    const float W = _originalContentSize.width, H = _originalContentSize.height;
    // The inverse of the border arithmetic in setCapInsets. It gives the values after clamping,
    // and the thirds as real numbers instead of the zero rectangle that asked for them.
    return {_insetLeft, _insetTop, W - _insetRight - _insetLeft, H - _insetBottom - _insetTop};
}

void Scale9Sprite::updateCapInset()
{
    if (_renderingType == RenderingType::SLICE)
        setCapInsets(getCapInsets());
}

void Scale9Sprite::setRenderingType(RenderingType type)
{
    if (_renderMode == RenderMode::POLYGON || _renderingType == type)
        return;
    // Set before the calls below, since updateCapInset and setCapInsets both test the type and
    // would do nothing under the old one.
    _renderingType = type;
    // A centre covering the whole image leaves no borders. The stored insets are not touched, so
    // switching back to SLICE restores them.
    if (_renderingType == RenderingType::SIMPLE)
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    else
        updateCapInset();
}

} // namespace ember::ui
