/*
 * Lays out a single-byte string as a row of equal cells cut from one texture, and keeps the cells'
 * colour up to date. Initialising sizes the atlas for the string, stores the code of the first
 * cell and passes the string to the setter, which grows the atlas if needed, writes the quads, and
 * then sets the content size and the number of quads to draw. Recolouring touches the quads'
 * colours alone. Everything works on the quads of the texture atlas inherited from the base node,
 * so that atlas must exist first.
 */
#include "ember/2d/text/LabelAtlas.h"

#include <new>

#include "ember/2d/Director.h"
#include "ember/base/StringUtils.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"

namespace ember {

// Runs no init: texture, item size and start character are still to be given through
// initWithString().
LabelAtlas* LabelAtlas::create()
{
    auto* label = new (std::nothrow) LabelAtlas();
    if (!label) return nullptr;
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                               int startCharMap)
{
    auto* label = new (std::nothrow) LabelAtlas();
    if (label && label->initWithString(string, texture, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size()))) return false;
    // Must come before setString(), which computes texture coordinates from it straight away.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

void LabelAtlas::setString(const std::string& label)
{
    if (!_textureAtlas) return;
    const auto length = static_cast<ssize_t>(label.size());
    // The atlas grows for a longer string and is never made smaller here, so going back to a short
    // text costs no new allocation.
    if (length > _textureAtlas->getTotalQuads() && length > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(length);
    _string = label;
    // A capacity the atlas refused leaves the text undrawn rather than
    // overrunning its quads.
    if (length > _textureAtlas->getCapacity()) {
        _string.clear();
        setContentSize(Size::ZERO);
        _quadsToDraw = 0;
        return;
    }
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues()
{
    if (_itemsPerRow == 0 || !_textureAtlas || !_textureAtlas->getTexture()) return;
    const ssize_t length = static_cast<ssize_t>(_string.size());
    if (length > _textureAtlas->getCapacity()) return;

    const Texture2D* texture = _textureAtlas->getTexture();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Item sizes are in points and the texture is measured in pixels. At a content scale of 2, an
    // item 16 wide covers 32 pixels.
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (ssize_t i = 0; i < length; ++i) {
        // Counts cells from the start character, modulo 256. With a start of 48 and 4 items per
        // row, byte 53 gives 5. Despite their names, `row` is then the cell's place across (1) and
        // `column` its place down (1).
        const auto a = static_cast<unsigned char>(static_cast<unsigned char>(_string[i]) - _mapStartChar);
        const float row = static_cast<float>(a % _itemsPerRow);
        const float column = static_cast<float>(a / _itemsPerRow);
        const float left = row * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = column * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        // Vertices stay in points, with y upwards, so the i-th cell spans i to i + 1 item widths.
        const float x0 = static_cast<float>(i * _itemWidth);
        const float x1 = static_cast<float>((i + 1) * _itemWidth);
        const float y1 = static_cast<float>(_itemHeight);
        quad.bl.vertices = {x0, 0.0f, 0.0f};
        quad.br.vertices = {x1, 0.0f, 0.0f};
        quad.tl.vertices = {x0, y1, 0.0f};
        quad.tr.vertices = {x1, y1, 0.0f};
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
    }
    if (length > 0) {
        _textureAtlas->setDirty(true);
        // The total only rises. A shorter text leaves old quads behind it, and _quadsToDraw keeps
        // them from being drawn.
        if (_textureAtlas->getTotalQuads() < length) _textureAtlas->increaseTotalQuadsWith(length - _textureAtlas->getTotalQuads());
    }
}

void LabelAtlas::updateColor()
{
    if (!_textureAtlas) return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        // Premultiplies in integers: a channel of 200 at opacity 128 becomes 200 * 128 / 255 =
        // 100.
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255);
    }
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    // Takes the smaller count, so a string without quads for all its bytes never leads to a write
    // past those in use.
    const ssize_t length = std::min<ssize_t>(static_cast<ssize_t>(_string.size()), _textureAtlas->getTotalQuads());
    for (ssize_t i = 0; i < length; ++i) quads[i].tl.colors = quads[i].tr.colors = quads[i].bl.colors = quads[i].br.colors = color;
    _textureAtlas->setDirty(true);
}

std::string LabelAtlas::getDescription() const
{
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

} // namespace ember
