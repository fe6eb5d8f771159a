// Base of nodes that draw a grid of equally sized items cut from one
// texture, one atlas quad per item. Subclasses (the character-map label)
// fill the quads and set how many are drawn; the node draws them with one
// quad command, batched by the renderer.
#pragma once

#include <string>
#include <sys/types.h>

#include "ember/2d/Node.h"
#include "ember/2d/TextureProtocol.h"
#include "ember/renderer/QuadCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol
{
public:
    // The texture from the director's texture cache; room for
    // `itemsToRender` quads.
    static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

    ~AtlasNode() override;

    bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);
    // False only for a null texture or an atlas that cannot be made; item
    // sizes must be positive.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    // Subclasses write their quads here.
    virtual void updateAtlasValues() {}

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);

    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    // A count beyond the atlas capacity is refused with a log line.
    void setQuadsToDraw(ssize_t quadsToDraw);

    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

    // Read by the next initWithTexture: item counts from the texture's
    // pixels instead of points.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }

    // TextureProtocol
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Colours are premultiplied by opacity when the flag is set; getColor
    // still answers the colour the user set.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The quad command of the last draw.
    const QuadCommand& getQuadCommand() const { return _quadCommand; }

protected:
    AtlasNode() = default;

    void calculateMaxItems();
    void updateBlendFunc();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified = Color3B::BLACK;
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ssize_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

} // namespace ember
