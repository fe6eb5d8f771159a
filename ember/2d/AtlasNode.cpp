/*
 * Draws quads from a texture atlas whose texture is divided into items of one size. The init
 * builds the atlas, then derives the blend function, the item counts and the number of quads to
 * draw from it; draw submits that many quads as one command. Whether the texture has premultiplied
 * alpha decides both the blending and whether opacity is multiplied into the colour. The colour
 * the caller asked for is therefore kept beside the one passed to Node.
 */
#include "ember/2d/AtlasNode.h"

#include <algorithm>
#include <new>

#include "ember/2d/Director.h"
#include "ember/base/Log.h"
#include "ember/math/Geometry.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    auto* node = new (std::nothrow) AtlasNode();
    if (node && node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

AtlasNode::~AtlasNode()
{
    safeRelease(_textureAtlas);
}

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    Director* director = Director::getInstance();
    // Without a director or cache the texture stays null and ends in the same logged failure as an
    // image that can't be loaded.
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    Texture2D* texture = cache ? cache->addImage(tile) : nullptr;
    if (!texture) {
        log("AtlasNode: could not load the texture \"%s\"", tile.c_str());
        return false;
    }
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender)
{
    if (!texture) {
        log("AtlasNode: no texture");
        return false;
    }
    // The item counts divide by the item size.
    if (tileWidth <= 0 || tileHeight <= 0) {
        log("AtlasNode: item size %d x %d is not positive", tileWidth, tileHeight);
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    // With the flag below set, getColor returns this white, which updateBlendFunc then applies
    // again through setOpacityModifyRGB.
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas) return false;
    // A capacity the atlas refuses leaves it empty; the node still works
    // and draws nothing.
    atlas->initWithTexture(texture, itemsToRender);
    // The old atlas is dropped only once a new one exists, so a failed allocation above leaves the
    // node with the one it had.
    safeRelease(_textureAtlas);
    _textureAtlas = atlas;

    // This and calculateMaxItems reach the texture through _textureAtlas, so they must follow the
    // assignment.
    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
    calculateMaxItems();

    _quadsToDraw = std::min<ssize_t>(itemsToRender, _textureAtlas->getCapacity());
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    return true;
}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    // A smaller atlas lowers the number of quads to draw; a larger one does not raise it.
    safeAssign(_textureAtlas, textureAtlas);
    if (_textureAtlas && _quadsToDraw > _textureAtlas->getCapacity())
        _quadsToDraw = _textureAtlas->getCapacity();
}

void AtlasNode::setQuadsToDraw(ssize_t quadsToDraw)
{
    // Without an atlas the capacity is 0, so only 0 is accepted. A refused count leaves the
    // previous one in force.
    const ssize_t capacity = _textureAtlas ? _textureAtlas->getCapacity() : 0;
    if (quadsToDraw < 0 || quadsToDraw > capacity) {
        log("AtlasNode: %zd quads to draw refused (the atlas holds %zd)", quadsToDraw, capacity);
        return;
    }
    _quadsToDraw = quadsToDraw;
}

void AtlasNode::calculateMaxItems()
{
    const Texture2D* texture = getTexture();
    if (!texture) return;
    const Size size
        = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The casts drop partial items: a 256 x 128 texture with 30 x 30 items gives 4 per column and
    // 8 per row.
    _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
}

void AtlasNode::updateBlendFunc()
{
    const Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        // Goes through the setter and not the field, so the colour is worked out again for the new
        // mode.
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

Texture2D* AtlasNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

// --- colour ----------------------------------------------------------------------

void AtlasNode::setColor(const Color3B& color)
{
    // Keeps the requested colour, so repeated opacity changes start from it and don't darken an
    // already darkened value.
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        const int opacity = _displayedOpacity;
        // Integer scaling that rounds down: 200 at opacity 128 gives 100, and at 255 the value is
        // unchanged.
        shown.r = static_cast<uint8_t>(color.r * opacity / 255);
        shown.g = static_cast<uint8_t>(color.g * opacity / 255);
        shown.b = static_cast<uint8_t>(color.b * opacity / 255);
    }
    Node::setColor(shown);
}

const Color3B& AtlasNode::getColor() const
{
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    // The shown colour has the opacity multiplied in, so it must be redone, and only after Node
    // has taken the new opacity.
    if (_isOpacityModifyRGB) setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool modify)
{
    // Read before the flag changes, because getColor chooses its source by the flag; once it is
    // off, the darkened colour would come back. It is a copy because setColor overwrites the
    // fields getColor refers to.
    const Color3B color = getColor();
    _isOpacityModifyRGB = modify;
    setColor(color);
}

// --- drawing ---------------------------------------------------------------------

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_textureAtlas || !renderer) return;
    // The atlas may have shrunk since the count was set.
    const ssize_t count = std::min(_quadsToDraw, _textureAtlas->getCapacity());
    // The command is a member because the renderer receives its address, which a local would not
    // keep valid after this call.
    _quadCommand.init(_globalZOrder, _textureAtlas->getTexture(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), static_cast<int>(count), transform, flags);
    renderer->addCommand(&_quadCommand);
}

} // namespace ember
