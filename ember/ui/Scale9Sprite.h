// A sprite that resizes without distorting its borders: four cap insets cut
// the image into a 3 x 3 grid whose corners keep their size, whose edges
// stretch along their length and whose centre stretches both ways. It draws
// nothing of its own: it turns the insets into the sprite's centre rectangle
// and the sprite's nine-slice mode does the stretching. Size it with
// setPreferredSize (the content size).
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/Sprite.h"

namespace ember {

class SpriteBatchNode;

namespace ui {

class Scale9Sprite : public Sprite
{
public:
    enum class RenderingType : int32_t
    {
        // The whole image stretches like a plain sprite.
        SIMPLE = 0,
        SLICE = 1,
    };

    // Cap insets are in points of the untrimmed image, origin top left:
    // x = left inset, y = top inset, width and height = the centre's size.
    // A zero rectangle cuts the image in thirds.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect = Rect::ZERO,
                                const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    // Logs and answers null when the sprite-frame cache has no such frame.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    // --- initialisers: the sprite's, then the insets -------------------------
    bool init() override;
    bool initWithSpriteFrameName(const std::string& name) override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;
    // A zero `rect` takes the whole image.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    using Sprite::initWithSpriteFrame;
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // A rectangle of another sprite's texture (a zero `rect`: all of it);
    // without a sprite, only the insets are taken.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);

    // Shows a rectangle (points) of another sprite's texture with new insets.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    using Sprite::setSpriteFrame;
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    // --- insets and rendering -------------------------------------------------
    // Insets past the image are clamped, never refused.
    void setCapInsets(const Rect& capInsets);
    Rect getCapInsets() const;
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }
    // Applies the stored insets again (slice type only).
    void updateCapInset();
    // Whether the insets came from the texture's own nine-patch marks.
    bool isPatch9() const { return _isPatch9; }

    // No effect on a polygon sprite.
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }

    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return _contentSize; }
    const Size& getOriginalSize() const { return _originalContentSize; }

    ~Scale9Sprite() override = default;

protected:
    Scale9Sprite() = default;

private:
    // The texture's nine-patch insets when it has them, else `capInsets`.
    void setupSlice9(Texture2D* texture, const Rect& capInsets);

    bool _isPatch9 = false;
    float _insetLeft = 0.0f;
    float _insetRight = 0.0f;
    float _insetTop = 0.0f;
    float _insetBottom = 0.0f;
    RenderingType _renderingType = RenderingType::SLICE;
};

} // namespace ui
} // namespace ember
