// The textured node behind most pictures: a rectangle of one texture
// (possibly stored rotated by 90 degrees, possibly trimmed) drawn as one
// quad, as a polygon, as nine slices that stretch only the centre, or as one
// quad of a SpriteBatchNode's atlas. A null texture is replaced by a 2 x 2
// white texture, so a sprite always has one.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "ember/2d/Node.h"
#include "ember/2d/PolygonInfo.h"
#include "ember/2d/TextureProtocol.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/TrianglesCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol
{
public:
    // The index of a sprite that owns no quad of a batch atlas.
    static constexpr ssize_t INDEX_NOT_INITIALIZED = -1;
    // The texture-cache key of the texture a sprite without one shows.
    static const char* const WHITE_TEXTURE_KEY;

    enum class RenderMode
    {
        QUAD,
        POLYGON,
        SLICE9,
        QUAD_BATCHNODE,
    };

    // A sprite with the white texture, a zero rectangle and size.
    static Sprite* create();
    // The whole image, or a rectangle of it in points; null when the file
    // cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame or a name the sprite-frame cache does not hold.
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Sprite() override;

    // --- initialisers -----------------------------------------------------
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    // The designated initialiser; `rect` in points.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // --- texture and rectangle --------------------------------------------
    // Loads the image through the texture cache and shows all of it.
    virtual void setTexture(const std::string& filename);
    // Keeps the rectangle; in batch mode the texture stays as it is.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }

    // Points, in the picture's unrotated orientation.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    // Stores the rectangle only.
    virtual void setVertexRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    // Nine-slice centre as fractions of the rectangle (y from the top);
    // (0, 0, 1, 1) is a plain quad. Only for quad and nine-slice sprites.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    // The same in points.
    virtual void setCenterRect(const Rect& rect);
    virtual Rect getCenterRect() const;

    // --- frames -----------------------------------------------------------
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);
    virtual void setDisplayFrame(SpriteFrame* spriteFrame) { setSpriteFrame(spriteFrame); }
    // The frame last set, else a new autoreleased frame of what is shown.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // Frame `frameIndex` of the animation cache's animation `animationName`;
    // unknown names and indices change nothing.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    // --- flips ------------------------------------------------------------
    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }

    // --- geometry and blending --------------------------------------------
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    const PolygonInfo& getPolygonInfo() const { return _polyInfo; }
    // Draws the polygon (in content points) from here on, flipped as the
    // sprite is and in its colour.
    void setPolygonInfo(const PolygonInfo& info);
    RenderMode getRenderMode() const { return _renderMode; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const Vec2& getStretchFactor() const { return _stretchFactor; }
    bool isInsideBounds() const { return _culling.inside; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateColor() override;

    // --- batch mode -------------------------------------------------------
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // Non-null: the sprite becomes one quad of the batch atlas. Null: a plain
    // quad sprite again.
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    virtual void setDirtyRecursively(bool value);
    virtual void setReorderChildDirtyRecursively();
    // Batch mode: writes the transformed quad into the atlas when dirty.
    void updateTransform() override;

    // --- node overrides ---------------------------------------------------
    std::string getDescription() const override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // True when this frame it draws without blending: an opaque texture at
    // full opacity, its blend one of the two alpha blends, the plain program.
    bool drawsOpaque() const;

    void setContentSize(const Size& size) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setIgnoreAnchorPointForPosition(bool ignore) override;

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

protected:
    Sprite();

    virtual void setTextureCoords(const Rect& rect);
    virtual void setTextureCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void updateBlendFunc();

    void updateStretchFactor();
    void updatePoly();
    void updateNineSlices();
    void flipPolygonX();
    void flipPolygonY();
    void showPolygon(const PolygonInfo& info);
    // After a transform setter: marks the sprite (and its sprite children)
    // for the batch pass.
    void markTransformDirty();
    // The quad's corners (offset and rectangle) through `transform`, at the
    // node's z.
    void setQuadVerticesThrough(const Mat4& transform);
    // A batched sprite puts a child the tree will take into its batch first;
    // false when the child is refused. Unbatched sprites take any child.
    bool joinBatchAsChild(Node* child);

    TextureAtlas* _textureAtlas = nullptr;
    ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;
    SpriteBatchNode* _batchNode = nullptr;
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    // What the quad's texture coordinates were last worked out for in a
    // batch: the batch pass works them out again only after joining a batch
    // or when the texture, its size or the content scale changed (rectangle
    // and flips refresh them themselves).
    bool _batchTextureCoordsFresh = false;
    const Texture2D* _batchCoordsTexture = nullptr;
    int _batchCoordsWidth = 0;
    int _batchCoordsHeight = 0;
    float _batchCoordsScale = 0.0f;
    Mat4 _transformToBatch;

    BlendFunc _blendFunc;
    Texture2D* _texture = nullptr;
    SpriteFrame* _spriteFrame = nullptr;
    TrianglesCommand _trianglesCommand;

    Rect _rect;
    bool _rectRotated = false;
    Rect _centerRectNormalized{0.0f, 0.0f, 1.0f, 1.0f};
    RenderMode _renderMode = RenderMode::QUAD;
    Vec2 _stretchFactor{1.0f, 1.0f};
    Size _originalContentSize;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;

    V3F_C4B_T2F_Quad _quad;
    V3F_C4B_T2F_Quad* _sliceQuads = nullptr;
    PolygonInfo _polyInfo;

    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    Renderer::CullingMemo _culling;
};

} // namespace ember
