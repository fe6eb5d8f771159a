// A layout's background: a solid colour or a gradient behind an image that
// is either shown at its own size or stretched over the layout as nine
// slices. All three are protected children drawn below the content.
#include "ember/2d/Layer.h"
#include "ember/ui/Layout.h"
#include "ember/ui/Scale9Sprite.h"

namespace ember::ui {

namespace {

// Behind the content; the colour behind the image.
constexpr int kBackGroundImageZ = -1;
constexpr int kBackGroundColorZ = -2;
// The image and the colour share this tag, so it cannot tell them apart; the code finds them
// through their member pointers.
constexpr int kBackGroundTag = -1;

} // namespace

void Layout::addBackGroundImage()
{
    _backGroundImage = Scale9Sprite::create();
    if (!_backGroundImage)
        return;
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    // The protected child list keeps the sprite alive; _backGroundImage is a plain pointer and
    // must be nulled when the child is removed.
    addProtectedChild(_backGroundImage, kBackGroundImageZ, kBackGroundTag);
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Layout::fitBackGroundImage()
{
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // In a layout of 200 by 100, an image of 50 by 50 is centred at (100, 50) and stays 50 by 50;
    // with nine slices on it is stretched to 200 by 100.
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType type)
{
    if (fileName.empty())
        return;
    if (!_backGroundImage) {
        addBackGroundImage();
        if (!_backGroundImage)
            return;
    }
    // A sprite fresh from addBackGroundImage is SIMPLE whatever the flag says, so the mode is set
    // from the flag at each load.
    _backGroundImage->setRenderingType(_backGroundScale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                                : Scale9Sprite::RenderingType::SIMPLE);
    _backGroundImageFileName = fileName;
    _bgImageTexType = type;
    if (type == TextureResType::LOCAL)
        _backGroundImage->initWithFile(fileName);
    else
        _backGroundImage->initWithSpriteFrameName(fileName);
    // A new image keeps the insets asked for, not the default thirds.
    if (_backGroundScale9Enabled)
        _backGroundImage->setCapInsets(_backGroundImageCapInsets);
    // Read between the load and fitBackGroundImage, because fitting with nine slices gives the
    // sprite the layout's size and the image's own size could no longer be read from it.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    fitBackGroundImage();
    // Tint and opacity are kept in the layout, so values set before there was an image, or for an
    // earlier one, reach the new image here.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::removeBackGroundImage()
{
    if (!_backGroundImage)
        return;
    removeProtectedChild(_backGroundImage);
    // The nine-slice flag, insets, tint and opacity are left as they are and apply to the next
    // image.
    _backGroundImage = nullptr;
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (enabled == _backGroundScale9Enabled)
        return;
    _backGroundScale9Enabled = enabled;
    if (!_backGroundImage) {
        addBackGroundImage();
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
        if (!_backGroundImage)
            return;
    }
    // Mode, size and insets all depend on the flag, so a sprite that already shows an image is
    // brought into line without loading it again.
    _backGroundImage->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                               : Scale9Sprite::RenderingType::SIMPLE);
    fitBackGroundImage();
    // The setter passes insets to the sprite only while nine slices are on, so insets stored while
    // they were off are handed over now.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage)
        _backGroundImage->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color)
{
    _backGroundImageColor = color;
    if (_backGroundImage)
        _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity)
{
    _backGroundImageOpacity = opacity;
    if (_backGroundImage)
        _backGroundImage->setOpacity(opacity);
}

void Layout::setBackGroundColorType(BackGroundColorType type)
{
    // Asking for the current type keeps the existing renderer.
    if (type == _colorType)
        return;
    // The old renderer goes before the new one is made, so at most one of _colorRender and
    // _gradientRender is set.
    if (_colorRender) {
        removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
    }
    if (_gradientRender) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    }
    _colorType = type;
    // The gradient is also held as a LayerColor, so both kinds share the size, opacity and attach
    // steps below.
    LayerColor* renderer = nullptr;
    switch (_colorType) {
    // The old renderer is already gone, so returning here leaves the layout without a background
    // colour.
    case BackGroundColorType::NONE: return;
    case BackGroundColorType::SOLID:
        renderer = _colorRender = LayerColor::create();
        // Colours are stored even while no renderer uses them, so one chosen before the type is
        // switched is picked up here.
        if (renderer)
            renderer->setColor(_color);
        break;
    case BackGroundColorType::GRADIENT:
        renderer = _gradientRender = LayerGradient::create();
        if (_gradientRender) {
            _gradientRender->setStartColor(_startColor);
            _gradientRender->setEndColor(_endColor);
            _gradientRender->setVector(_alongVector);
        }
        break;
    }
    // After a failed create nothing is attached, and the member stays null, which the setters test
    // for.
    if (!renderer)
        return;
    renderer->setContentSize(_contentSize);
    renderer->setOpacity(_colorOpacity);
    addProtectedChild(renderer, kBackGroundColorZ, kBackGroundTag);
}

void Layout::setBackGroundColor(const Color3B& color)
{
    _color = color;
    if (_colorRender)
        _colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    // The gradient's colours are separate from the solid one, so switching between the types loses
    // neither setting.
    _startColor = startColor;
    _endColor = endColor;
    if (_gradientRender) {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity)
{
    // One opacity serves both kinds and carries over when the type changes.
    _colorOpacity = opacity;
    if (_colorRender)
        _colorRender->setOpacity(opacity);
    if (_gradientRender)
        _gradientRender->setOpacity(opacity);
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    // Kept for a gradient created later; setBackGroundColorType reads it then.
    _alongVector = vector;
    if (_gradientRender)
        _gradientRender->setVector(vector);
}

} // namespace ember::ui
