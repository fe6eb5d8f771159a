// Draws every sprite below it, all sharing its texture, with one render
// command over one texture atlas. Each batched sprite owns the atlas quad at
// its atlas index; the node keeps its descendants in atlas order and, after
// each reorder, makes that order the drawing order of the sprite tree.
// Children are never visited: their drawing is the atlas.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "ember/2d/Node.h"
#include "ember/2d/TextureProtocol.h"
#include "ember/renderer/BatchCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol
{
public:
    // Used when a capacity below 1 is asked for.
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    // The texture from the director's texture cache; null when it cannot be
    // loaded.
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
    // As create, but not autoreleased: the caller owns the reference.
    static SpriteBatchNode* createRetained(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    // An empty texture and the default capacity.
    bool init() override;
    // False only for a null texture.
    bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    // Every batched sprite, in atlas order.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    // --- batch bookkeeping (also called by batched sprites) ----------------
    // Appends the sprite and its subtree at the end of the atlas and marks
    // the node for reordering. When the atlas is full and cannot grow the
    // sprite stays unbatched (atlas index -1) and a line is logged.
    void appendChild(Sprite* sprite);
    // Takes the sprite and its subtree out of the atlas and out of batch
    // mode; later sprites move down.
    void removeSpriteFromAtlas(Sprite* sprite);
    // Sets the reorder flag; the next visit re-sorts the atlas.
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }

    // Grows the atlas by a third; false (with a log line) when it cannot.
    bool increaseAtlasCapacity();
    // Grows the atlas to at least `newCapacity` quads.
    void reserveCapacity(ssize_t newCapacity);

    // For sprites that are not children in the tree (letters of a label):
    // inserts the sprite's quad at `index` (at most the quads in use),
    // growing the atlas as needed. The sprite is not entered into the
    // descendants. Refused with a log line when it cannot be placed.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    // The same, but overwrites the quad at `index` instead of inserting.
    void updateQuadFromSprite(Sprite* sprite, ssize_t index);
    // Renumbers `parent`'s subtree in drawing order from `index` (children
    // below z 0, the parent, the rest); answers the next free index.
    ssize_t rebuildIndexInOrder(Sprite* parent, ssize_t index);

    // --- node overrides ---------------------------------------------------
    using Node::addChild;
    // Only sprites are accepted; others are refused with a log line.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

    // --- TextureProtocol --------------------------------------------------
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // The command of the last draw.
    const BatchCommand& getBatchCommand() const { return _batchCommand; }

protected:
    SpriteBatchNode() = default;

    void updateBlendFunc();
    // The sprite when it is batched here, else null.
    Sprite* batchedSprite(Node* node) const;
    bool addSpriteToAtlas(Sprite* sprite);
    void updateAtlasIndex(Sprite* sprite, ssize_t* curIndex);
    void place(Sprite* sprite, ssize_t* curIndex);
    void swap(ssize_t oldIndex, ssize_t newIndex);
    bool growToFit(ssize_t index);

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants; // not retained: the tree holds them
};

} // namespace ember
