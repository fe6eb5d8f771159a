/*
 * Draws a tree of sprites that share one texture with a single renderer command, by keeping one
 * quad per sprite in a texture atlas. Adding a sprite appends it and its sprite children to both
 * the atlas and _descendants, and the two stay in step: a sprite's atlas index is its position in
 * _descendants and the slot of its quad. New sprites go in at the end whatever their z order.
 * Before drawing, visit() therefore lets sortAllChildren() move quads until slot order is drawing
 * order, and draw() then has the sprites refresh their quads and queues the whole atlas.
 */
#include "ember/2d/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    // The new node holds one reference. Success hands it to the autorelease pool, so a caller that
    // wants to keep the node must retain it; failure deletes it at once.
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (node && node->initWithTexture(texture, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity)
{
    SpriteBatchNode* node = createRetained(fileImage, capacity);
    if (node) node->autorelease();
    return node;
}

// Unlike create(), this leaves the initial reference with the caller, who must release it.
SpriteBatchNode* SpriteBatchNode::createRetained(const std::string& fileImage, ssize_t capacity)
{
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (node && node->initWithFile(fileImage, capacity)) return node;
    delete node;
    return nullptr;
}

// Detaching has to come before the atlas is released, while the pointers the sprites hold are
// still valid.
SpriteBatchNode::~SpriteBatchNode()
{
    // A sprite that outlives this node (retained elsewhere) must not keep
    // pointing at it or at its atlas.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    _descendants.clear();
    safeRelease(_textureAtlas);
}

// Starts with an empty texture so that an atlas exists from the beginning. The capacity of 0 is
// turned into DEFAULT_CAPACITY by initWithTexture().
bool SpriteBatchNode::init()
{
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return false;
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity)
{
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    Texture2D* texture = cache ? cache->addImage(fileImage) : nullptr;
    if (!texture) {
        log("SpriteBatchNode: could not load the texture \"%s\"", fileImage.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (!texture) {
        log("SpriteBatchNode: no texture");
        return false;
    }
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                  : BlendFunc::ALPHA_NON_PREMULTIPLIED;

    const ssize_t quads = capacity < 1 ? DEFAULT_CAPACITY : capacity;
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas) return false;
    // A capacity the atlas refuses (it logs why) leaves it empty; it grows
    // as sprites arrive, and it keeps the texture either way.
    if (!atlas->initWithTexture(texture, quads)) atlas->setTexture(texture);
    // Releasing the earlier atlas lets a node be initialised again. The new atlas is stored
    // without a retain because new already gave this node its reference.
    safeRelease(_textureAtlas);
    _textureAtlas = atlas;

    // Must follow the assignment of _textureAtlas: getTexture() reads through the atlas, and
    // without one the non-premultiplied blend would be chosen for every texture.
    updateBlendFunc();

    // Clamped because the requested capacity may be one the atlas has just refused; an oversized
    // request must not reserve memory here either.
    const auto reserved = static_cast<size_t>(std::min(quads, TextureAtlas::kMaxCapacity));
    _children.reserve(reserved);
    _descendants.reserve(reserved);

    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    return true;
}

// Replaces the atlas only. The blend function, _descendants and the sprites' indices stay as they
// were, whereas setTexture() also works out the blend function again.
void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    safeAssign(_textureAtlas, textureAtlas);
}

Texture2D* SpriteBatchNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

// Replaces a blend function set by hand, since updateBlendFunc() derives it afresh from the new
// texture.
void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

// Premultiplied texels already carry their alpha in the colour channels, so fading such a sprite
// must scale its RGB too; that is why the opacity flag changes together with the blend function.
void SpriteBatchNode::updateBlendFunc()
{
    const Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

std::string SpriteBatchNode::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof text, "<SpriteBatchNode | tag = %d>", _tag);
    return text;
}

// --- children -----------------------------------------------------------------

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag)
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    // The type check precedes Node::addChild, so a refused node does not enter the tree. A null
    // child is not refused here but passed on to the base class.
    if (child && !sprite) {
        log("SpriteBatchNode::addChild: only sprites can be batched; child refused");
        return;
    }
    Node::addChild(child, localZOrder, tag);
    // The node refuses a child that already has a parent.
    if (sprite && sprite->getParent() == this) appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (child && !sprite) {
        log("SpriteBatchNode::addChild: only sprites can be batched; child refused");
        return;
    }
    Node::addChild(child, localZOrder, name);
    if (sprite && sprite->getParent() == this) appendChild(sprite);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    if (!child || child->getParent() != this) return;
    // The atlas is updated first because Node::removeChild may drop the last reference to the
    // sprite, after which neither its index nor its children could be read.
    if (auto* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // _descendants also holds nested sprites, so this detaches the whole tree, not just the direct
    // children. It runs before the base class lets go of the children, which may destroy them.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    if (_textureAtlas) _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->getLocalZOrder() == localZOrder) return;
    Node::reorderChild(child, localZOrder);
}

// --- atlas bookkeeping ------------------------------------------------------------

Sprite* SpriteBatchNode::batchedSprite(Node* node) const
{
    // Null both for nodes that are not sprites and for sprites without a quad here, such as those
    // turned away when the atlas was full. The ordering pass uses this to give out indices only to
    // sprites that own a quad.
    auto* sprite = dynamic_cast<Sprite*>(node);
    return sprite && sprite->getBatchNode() == this ? sprite : nullptr;
}

bool SpriteBatchNode::increaseAtlasCapacity()
{
    if (!_textureAtlas) return false;
    // Grows by about a third: 29 becomes 30 * 4 / 3 = 40. The + 1 lets even an empty atlas grow,
    // as 0 becomes 1 and 1 becomes 2.
    const ssize_t quantity = (_textureAtlas->getCapacity() + 1) * 4 / 3;
    if (_textureAtlas->resizeCapacity(quantity)) return true;
    log("SpriteBatchNode: the atlas cannot grow from %zd to %zd quads", _textureAtlas->getCapacity(),
        quantity);
    return false;
}

// Only ever enlarges; a smaller or equal request changes nothing.
void SpriteBatchNode::reserveCapacity(ssize_t newCapacity)
{
    if (_textureAtlas && _textureAtlas->getCapacity() < newCapacity)
        _textureAtlas->resizeCapacity(newCapacity);
}

bool SpriteBatchNode::growToFit(ssize_t index)
{
    if (!_textureAtlas) return false;
    // Two needs are met: the index must lie inside the capacity, and one slot must be free because
    // an insertion adds a quad. With 3 of 3 slots used, one step gives 4 * 4 / 3 = 5. A refused
    // step ends the loop.
    while (index >= _textureAtlas->getCapacity()
           || _textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) {
        if (!increaseAtlasCapacity()) return false;
    }
    return true;
}

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    addSpriteToAtlas(sprite);
}

// Adds the sprite, then its sprite children depth first. False means that the atlas could not
// grow; quads added before that point stay, and the remaining siblings are skipped.
bool SpriteBatchNode::addSpriteToAtlas(Sprite* sprite)
{
    if (!sprite || !_textureAtlas) return false;
    // The quad goes to the end regardless of z order, so the next sortAllChildren() has to run.
    _reorderChildDirty = true;

    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) {
        log("SpriteBatchNode: atlas full at %zd quads; the sprite and its children are not drawn",
            _textureAtlas->getCapacity());
        return false;
    }

    sprite->setBatchNode(this);
    sprite->setDirty(true);
    _descendants.push_back(sprite);
    // With three sprites already batched the new one becomes number 3, the slot right after the
    // last.
    const auto index = static_cast<ssize_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);

    for (Node* child : sprite->getChildren()) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (childSprite && !addSpriteToAtlas(childSprite)) return false;
    }
    return true;
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    if (!sprite || sprite->getBatchNode() != this) return;

    // Read before setBatchNode(nullptr), which turns the sprite back into a plain one that owns no
    // atlas slot.
    const ssize_t index = sprite->getAtlasIndex();
    if (_textureAtlas && index >= 0 && index < _textureAtlas->getTotalQuads()) {
        _textureAtlas->removeQuadAtIndex(index);
    }
    sprite->setBatchNode(nullptr);

    const auto found = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (found != _descendants.end()) {
        // Closes the gap: after removing index 1 of 4, the sprites at 2 and 3 become 1 and 2, so
        // index and position agree again.
        for (auto later = found + 1; later != _descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(found);
    }

    // Runs after the renumbering, so each child looks up an index that already accounts for the
    // quads removed before it.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    if (!sprite || !_textureAtlas) return;
    // An index equal to the number of quads in use is allowed and appends.
    if (index < 0 || index > _textureAtlas->getTotalQuads()) {
        log("SpriteBatchNode::insertQuadFromSprite: index %zd refused (%zd quads in use)", index,
            _textureAtlas->getTotalQuads());
        return;
    }
    if (!growToFit(index)) {
        log("SpriteBatchNode::insertQuadFromSprite: no room for a quad at %zd", index);
        return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);
    // updateTransform() writes only when the sprite is dirty. Marking it replaces the
    // untransformed quad just inserted with the transformed one.
    sprite->setDirty(true);
    sprite->updateTransform();
}

void SpriteBatchNode::updateQuadFromSprite(Sprite* sprite, ssize_t index)
{
    if (!sprite || !_textureAtlas) return;
    // Tested before the loop, so an impossible index is refused without first growing the atlas.
    if (index < 0 || index >= TextureAtlas::kMaxCapacity) {
        log("SpriteBatchNode::updateQuadFromSprite: index %zd refused", index);
        return;
    }
    while (index >= _textureAtlas->getCapacity()) {
        if (!increaseAtlasCapacity()) {
            log("SpriteBatchNode::updateQuadFromSprite: no room for a quad at %zd", index);
            return;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    // Writes the transformed quad into the atlas at the index.
    sprite->updateTransform();
}

// --- ordering ---------------------------------------------------------------------

void SpriteBatchNode::sortAllChildren()
{
    if (!_reorderChildDirty) return;
    sortBySortKey(_children);
    if (!_children.empty()) {
        // Every level must be sorted before indices are given out, because updateAtlasIndex()
        // relies on children with negative z coming first.
        for (Node* child : _children) child->sortAllChildren();
        ssize_t index = 0;
        for (Node* child : _children) {
            if (Sprite* sprite = batchedSprite(child)) updateAtlasIndex(sprite, &index);
        }
    }
    _reorderChildDirty = false;
}

// Returns the next free index, or the given index unchanged when the parent is not in this batch.
ssize_t SpriteBatchNode::rebuildIndexInOrder(Sprite* parent, ssize_t index)
{
    if (batchedSprite(parent)) updateAtlasIndex(parent, &index);
    return index;
}

// Gives consecutive slots to a sprite and its subtree. From index 5, with childless children at z
// -1, 0 and 2, the child at -1 gets 5, the sprite 6, and the others 7 and 8.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* curIndex)
{
    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        place(sprite, curIndex);
        return;
    }
    // Children below z 0 come first, then the sprite, then the rest.
    bool placed = false;
    if (children.at(0)->getLocalZOrder() >= 0) {
        place(sprite, curIndex);
        placed = true;
    }
    for (Node* child : children) {
        if (!placed && child->getLocalZOrder() >= 0) {
            place(sprite, curIndex);
            placed = true;
        }
        if (Sprite* childSprite = batchedSprite(child)) updateAtlasIndex(childSprite, curIndex);
    }
    // All children lie below z 0, so the sprite comes last and is drawn over them.
    if (!placed) place(sprite, curIndex);
}

// Settles one slot by exchange. To turn A, B, C into C, A, B: placing C at 0 gives C, B, A;
// placing A at 1 gives C, A, B; B is then already at 2. Slots below *curIndex are final.
void SpriteBatchNode::place(Sprite* sprite, ssize_t* curIndex)
{
    const ssize_t oldIndex = sprite->getAtlasIndex();
    const ssize_t newIndex = *curIndex;
    sprite->setAtlasIndex(newIndex);
    if (oldIndex != newIndex) swap(oldIndex, newIndex);
    *curIndex += 1;
}

void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex)
{
    const auto count = static_cast<ssize_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count
        || std::max(oldIndex, newIndex) >= _textureAtlas->getTotalQuads()) {
        log("SpriteBatchNode: cannot swap atlas quads %zd and %zd (%zd sprites)", oldIndex, newIndex, count);
        return;
    }
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    // The vertices move with their sprite, so a change of order alone needs no recalculation.
    std::swap(quads[oldIndex], quads[newIndex]);
    // Must precede the exchange below, while this entry is still the displaced sprite. The moved
    // sprite got its new index in place().
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// --- drawing ----------------------------------------------------------------------

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) return;
    // Sorting precedes draw() so that the sprites write their quads into their final slots.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Returns before the matrix is pushed, which keeps push and pop balanced.
    if (!isVisitableByVisitingCamera()) return;
    if (_director) {
        _director->pushModelView(_modelViewTransform);
    }
    draw(renderer, _modelViewTransform, flags);
    if (_director) _director->popModelView();
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || !_textureAtlas || _textureAtlas->getTotalQuads() == 0) return;
    // Dirty sprites write their quads here, before the command that draws them is queued. The
    // children are not visited one by one.
    for (Node* child : _children) child->updateTransform();
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    // The renderer receives a pointer, so the command is a member that outlives this call.
    renderer->addCommand(&_batchCommand);
}

} // namespace ember
