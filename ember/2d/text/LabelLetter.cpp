/*
 * Sprites for single letters that write their quad straight into slot _atlasIndex of a texture
 * atlas. Both factories leave the atlas null, and until one is set color changes reach no quad.
 * Position and color updates write only when the index lies within the atlas capacity.
 */
#include "ember/2d/text/LabelLetter.h"

#include <new>

#include "ember/renderer/TextureAtlas.h"

namespace ember {

LabelLetter* LabelLetter::create()
{
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter && letter->init()) {
        letter->_textureAtlas = nullptr;
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter && letter->initWithTexture(texture, rect, rotated)) {
        letter->_textureAtlas = nullptr;
        // The qualified call hides the sprite itself and bypasses the override below, so
        // _letterVisible is not touched.
        letter->Sprite::setVisible(false);
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

// Hides the letter through zero alpha in its quad, so its atlas slot stays occupied.
void LabelLetter::setVisible(bool visible)
{
    _letterVisible = visible;
    updateColor();
}

void LabelLetter::updateTransform()
{
    if (isDirty()) {
        _transformToBatch = getNodeToParentTransform();
        setQuadVerticesThrough(_transformToBatch);
        if (_textureAtlas && _atlasIndex >= 0 && _atlasIndex < _textureAtlas->getCapacity())
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor()
{
    if (!_textureAtlas) return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _letterVisible ? _displayedOpacity : 0);
    // Premultiplies the color: red 200 at alpha 128 becomes 200 * 128 / 255 = 100, and a hidden
    // letter turns fully zero.
    if (_opacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * color.a / 255);
        color.g = static_cast<uint8_t>(color.g * color.a / 255);
        color.b = static_cast<uint8_t>(color.b * color.a / 255);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
    if (_atlasIndex >= 0 && _atlasIndex < _textureAtlas->getCapacity()) _textureAtlas->updateQuad(_quad, _atlasIndex);
}

} // namespace ember
