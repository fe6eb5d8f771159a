/*
 * Turns a rectangle of a texture into textured, tinted geometry and either queues it for the
 * renderer or writes it into a batch node's atlas. _renderMode picks the path: one quad, nine
 * slices, a polygon, or a single atlas quad. Setters of size, rectangle or flip refresh the
 * stretch factor where it matters and then rebuild vertices through updatePoly; _polyInfo refers
 * to the geometry that draw submits. In a batch, setters mostly mark the sprite dirty, and
 * updateTransform later writes its corners in the batch node's space. The texture must be in place
 * before the rectangle, because texture coordinates are fractions of its pixel size.
 */
#include "ember/2d/Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ember/2d/Animation.h"
#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/base/Log.h"
#include "ember/base/StringUtils.h"
#include "ember/platform/Image.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

const char* const Sprite::WHITE_TEXTURE_KEY = "/em_2x2_white_image";

namespace {

// Pixels per point. Rectangles here are kept in points and multiplied by this before they meet a
// texture's pixel size; without a director the two units coincide.
float contentScale()
{
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

TextureCache* textureCache()
{
    Director* director = Director::getInstance();
    return director ? director->getTextureCache() : nullptr;
}

// The texture shown by sprites given none, made on first use.
Texture2D* whiteTexture()
{
    TextureCache* cache = textureCache();
    if (!cache) return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY)) return texture;

    static const unsigned char kWhitePixels[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The image only carries the pixels to the cache and is released on both outcomes. If the
    // upload fails the result stays null, and the next call tries again because the key was not
    // found.
    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    Texture2D* texture = nullptr;
    if (image->initWithRawData(kWhitePixels, sizeof(kWhitePixels), 2, 2, 8, false))
        texture = cache->addImage(image, Sprite::WHITE_TEXTURE_KEY);
    image->release();
    return texture;
}

// A scale that is not finite (a zero original size) would turn the quad's
// zero extents into NaN.
float clampFactor(float value)
{
    // Both infinity from 50 / 0 and NaN from 0 / 0 become 0, and so does a negative ratio, so a
    // picture collapses instead of turning inside out.
    return std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
}

void setQuadPositions(V3F_C4B_T2F_Quad* quad, float x1, float y1, float x2, float y2)
{
    quad->bl.vertices = {x1, y1, 0.0f};
    quad->br.vertices = {x2, y1, 0.0f};
    quad->tl.vertices = {x1, y2, 0.0f};
    quad->tr.vertices = {x2, y2, 0.0f};
}

// Takes over the new sprite: on success it is handed to the autorelease pool, so a caller that
// wants to keep it must retain it; on failure it is deleted. A failed allocation arrives as null,
// which delete accepts, and the callers' `sprite &&` keeps the initialiser from running on it.
Sprite* finishCreate(Sprite* sprite, bool initialised)
{
    if (sprite && initialised) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

} // namespace

// --- creation ------------------------------------------------------------------

Sprite* Sprite::create()
{
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->init());
}

Sprite* Sprite::create(const std::string& filename)
{
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->initWithFile(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->initWithFile(filename, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame) return nullptr;
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->initWithSpriteFrame(spriteFrame));
}

// An unknown name needs no check of its own: a null frame from the cache makes
// createWithSpriteFrame return null.
Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    return cache ? createWithSpriteFrame(cache->getSpriteFrameByName(spriteFrameName)) : nullptr;
}

Sprite::Sprite() = default;

// Frees what the sprite owns: the slice array and one reference each to the frame and the texture.
// The batch node and its atlas are plain pointers that setBatchNode never retained, so they are
// not released here.
Sprite::~Sprite()
{
    delete[] _sliceQuads;
    _sliceQuads = nullptr;
    safeRelease(_spriteFrame);
    safeRelease(_texture);
}

// --- initialisers ----------------------------------------------------------------

bool Sprite::init()
{
    // With no texture, setTexture falls back to the white one, but the empty rectangle gives the
    // quad no area, so nothing shows until a rectangle is set.
    initWithTexture(nullptr, Rect(), false);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    const Rect rect = texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

// The other initialisers end up here. It may run on a sprite already in use, so it first drops
// slices, flips and batch state and only then applies the new texture and rectangle.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    bool result = false;
    if (Node::init()) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);

        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = _flippedY = false;

        // A sprite initialised again starts over as a plain quad.
        delete[] _sliceQuads;
        _sliceQuads = nullptr;
        _centerRectNormalized = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        // Has to be set before setTexture below, which keeps the old texture while the mode is
        // still the batched one.
        _renderMode = RenderMode::QUAD;
        _polyInfo.setQuad(&_quad);

        setAnchorPoint(Vec2(0.5f, 0.5f));

        _offsetPosition = Vec2();
        _quad = V3F_C4B_T2F_Quad();
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B::WHITE;

        // Texture first, rectangle second: setTextureRect divides by the pixel size of the texture
        // current at that moment. setBatchNode(nullptr) then clears the atlas pointer and index
        // left by an earlier batch.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
        result = true;
    }
    // setBatchNode(nullptr) has just cleared both flags. They are raised again so that a sprite
    // which joins a batch later is still dirty there, and the first updateTransform writes its
    // quad.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithPolygon(const PolygonInfo& info)
{
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(info.filename) : nullptr;
    if (!texture || !initWithTexture(texture)) return false;
    // The polygon goes in after initWithTexture, which resets both the mode and _polyInfo to the
    // plain quad.
    _polyInfo = info;
    _renderMode = RenderMode::POLYGON;
    // The polygon's rectangle is in pixels while content size is in points: 200 pixels at a scale
    // of 2 give 100 points.
    Node::setContentSize(info.rect.size / contentScale());
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame) return false;
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
    // initWithTexture knew only the trimmed rectangle. This adds what the frame alone carries: its
    // trim offset, its untrimmed size, and its polygon and anchor point if it has them.
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (spriteFrameName.empty() || !cache) return false;
    return initWithSpriteFrame(cache->getSpriteFrameByName(spriteFrameName));
}

bool Sprite::initWithFile(const std::string& filename)
{
    if (filename.empty()) return false;
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    if (filename.empty()) return false;
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

// --- texture ---------------------------------------------------------------------

void Sprite::setTexture(const std::string& filename)
{
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    setTexture(texture);
    // The trim offset belonged to the previous frame, and a whole file has none. It is cleared
    // before setTextureRect, whose vertex step reads it. If the file cannot be loaded, the sprite
    // ends with the white texture and an empty rectangle.
    _unflippedOffsetPositionFromCenter = Vec2();
    setTextureRect(texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
}

void Sprite::setTexture(Texture2D* texture)
{
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    if (!texture) texture = whiteTexture();
    // A batched sprite shows the atlas texture, so its own reference stays untouched.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) return;
    if (texture != _texture) {
        if (texture) texture->retain();
        safeRelease(_texture);
        _texture = texture;
        // Reached only when the texture really changes. It replaces the blend function, so a
        // caller's own choice has to be set after the texture; setting the same texture again
        // leaves that choice alone.
        updateBlendFunc();
    }
}

// Keeps blending and vertex colours in step: a premultiplied texture needs colours already scaled
// by opacity, any other needs them unscaled. setOpacityModifyRGB recolours the vertices when that
// setting changes. No texture counts as not premultiplied.
void Sprite::updateBlendFunc()
{
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// --- rectangle and geometry ---------------------------------------------------------

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

// `untrimmedSize` becomes both the content size and the size that stretching is measured against,
// so a plain quad returns to a factor of 1 for each nonzero side. Node::setContentSize is called
// directly because the Sprite version would rebuild the geometry while _rect still holds the old
// rectangle. The stretch factor and the vertices both read _rect, so they follow it.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    _rectRotated = rotated;
    Node::setContentSize(untrimmedSize);
    _originalContentSize = untrimmedSize;
    setVertexRect(rect);
    updateStretchFactor();
    updatePoly();
}

void Sprite::setVertexRect(const Rect& rect)
{
    _rect = rect;
}

// Leaves _originalContentSize alone, which is what makes the new size a stretch. In polygon mode
// neither update touches the geometry, so only the node's size changes.
void Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    updateStretchFactor();
    updatePoly();
}

void Sprite::updateStretchFactor()
{
    const Size& size = _contentSize;
    const float ow = _originalContentSize.width;
    const float oh = _originalContentSize.height;
    if (_renderMode == RenderMode::QUAD) {
        // A picture of 100 points set to 150 gets a factor of 1.5, which later scales both the
        // quad and its trim offset.
        _stretchFactor = Vec2(clampFactor(size.width / ow), clampFactor(size.height / oh));
    } else if (_renderMode == RenderMode::SLICE9) {
        const float rw = _rect.size.width;
        const float rh = _rect.size.height;
        const Rect& c = _centerRectNormalized;
        // Only the middle column stretches. For an untrimmed 30-point picture whose centre is its
        // middle third, a width of 60 leaves 60 - 10 - 10 = 40 for a column of 10, so the factor
        // is 4. Trimmed margins, ow - rw, are taken off first because they keep their size.
        const float x = ((size.width - (ow - rw)) - rw * c.origin.x - rw * (1.0f - c.origin.x - c.size.width)) /
                        (rw * c.size.width);
        const float y = ((size.height - (oh - rh)) - rh * c.origin.y - rh * (1.0f - c.origin.y - c.size.height)) /
                        (rh * c.size.height);
        _stretchFactor = Vec2(clampFactor(x), clampFactor(y));
    }
}

// Rebuilds the vertices for the current mode from _rect, the flips and the stretch factor, so
// these must be up to date beforehand. A polygon brings its own vertices and is left as it is. For
// a batched sprite the texture coordinates are written at once, while the corners wait for
// updateTransform.
void Sprite::updatePoly()
{
    switch (_renderMode) {
    case RenderMode::QUAD:
    case RenderMode::QUAD_BATCHNODE:
        setTextureCoords(_rect, &_quad);
        setVertexCoords(Rect(0.0f, 0.0f, _rect.size.width * _stretchFactor.x, _rect.size.height * _stretchFactor.y),
                        &_quad);
        _polyInfo.setQuad(&_quad);
        break;
    case RenderMode::POLYGON:
        break;
    case RenderMode::SLICE9:
        updateNineSlices();
        break;
    }
}

void Sprite::setTextureCoords(const Rect& rect)
{
    setTextureCoords(rect, &_quad);
}

void Sprite::setTextureCoords(const Rect& rectInPoints, V3F_C4B_T2F_Quad* outQuad)
{
    Texture2D* texture = _texture;
    // In a batch the atlas texture is the one drawn, so the fractions must come from its size.
    // Without a texture, or with one of zero size, the quad keeps the coordinates it had.
    if (_renderMode == RenderMode::QUAD_BATCHNODE && _textureAtlas) texture = _textureAtlas->getTexture();
    if (!texture || !outQuad) return;

    const float scale = contentScale();
    const Rect r(rectInPoints.origin.x * scale, rectInPoints.origin.y * scale, rectInPoints.size.width * scale,
                 rectInPoints.size.height * scale);
    const auto W = static_cast<float>(texture->getPixelsWide());
    const auto H = static_cast<float>(texture->getPixelsHigh());
    if (W <= 0.0f || H <= 0.0f) return;

    float left, right, top, bottom;
    if (_rectRotated) {
        // A rotated picture lies on its side, its width running along the texture's y axis. A 40 x
        // 20 picture at the origin of a 100 x 100 texture, at scale 1, spans 0 to 0.2 in x and 0
        // to 0.4 in y. Going right on screen is going down the texture, which is why a horizontal
        // flip swaps top and bottom here.
        left = r.origin.x / W;
        right = (r.origin.x + r.size.height) / W;
        top = r.origin.y / H;
        bottom = (r.origin.y + r.size.width) / H;
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        outQuad->bl.texCoords = {left, top};
        outQuad->br.texCoords = {left, bottom};
        outQuad->tl.texCoords = {right, top};
        outQuad->tr.texCoords = {right, bottom};
    } else {
        left = r.origin.x / W;
        right = (r.origin.x + r.size.width) / W;
        top = r.origin.y / H;
        bottom = (r.origin.y + r.size.height) / H;
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        outQuad->bl.texCoords = {left, bottom};
        outQuad->br.texCoords = {right, bottom};
        outQuad->tl.texCoords = {left, top};
        outQuad->tr.texCoords = {right, top};
    }
}

void Sprite::setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad)
{
    float ox = _unflippedOffsetPositionFromCenter.x;
    float oy = _unflippedOffsetPositionFromCenter.y;
    if (_flippedX) ox = -ox;
    if (_flippedY) oy = -oy;
    // Places the trimmed rectangle inside the untrimmed size. With 100 points untrimmed, 60
    // trimmed and an offset of 5, the left edge is at 5 + 20 = 25; flipped it is at -5 + 20 = 15,
    // the mirror image.
    _offsetPosition = Vec2(ox + (_originalContentSize.width - _rect.size.width) / 2.0f,
                           oy + (_originalContentSize.height - _rect.size.height) / 2.0f);

    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        // The batch pass writes the transformed vertices.
        setDirty(true);
        return;
    }
    // A plain quad stretches its transparent margins along with the picture. Nine slices keep them
    // fixed, matching updateStretchFactor, which subtracts them unscaled.
    if (_renderMode == RenderMode::QUAD)
        _offsetPosition = Vec2(_offsetPosition.x * _stretchFactor.x, _offsetPosition.y * _stretchFactor.y);

    const float x1 = _offsetPosition.x + rect.origin.x;
    const float y1 = _offsetPosition.y + rect.origin.y;
    setQuadPositions(outQuad, x1, y1, x1 + rect.size.width, y1 + rect.size.height);
}

// Cuts _rect into three columns and three rows and fills one quad for each cell. Corners keep
// their size, edges stretch in one direction and the centre in both. Texture bands and screen
// sizes are worked out separately, since a rotated picture swaps the axes of the first but not of
// the second.
void Sprite::updateNineSlices()
{
    if (!_sliceQuads) return;
    const float rx = _rect.origin.x, ry = _rect.origin.y;
    const float rw = _rect.size.width, rh = _rect.size.height;
    const float cx = _centerRectNormalized.origin.x, cy = _centerRectNormalized.origin.y;
    const float cw = _centerRectNormalized.size.width, ch = _centerRectNormalized.size.height;

    // Texture bands: A along the texture's x axis, B along its y axis (down).
    const float A = _rectRotated ? rh : rw;
    const float B = _rectRotated ? rw : rh;
    const float a1 = _rectRotated ? cy : cx;
    const float a2 = _rectRotated ? cy + ch : cx + cw;
    // In a rotated picture the left screen column has the smallest y in the texture. With rw = 40,
    // cx = 0.1 and cw = 0.6, b1 is 0.3 and b2 is 0.9, so h2 = 4 is the left column, h1 = 24 the
    // middle and h0 = 12 the right.
    const float b1 = _rectRotated ? 1.0f - cx - cw : cy;
    const float b2 = _rectRotated ? 1.0f - cx : cy + ch;
    const float bandW[3] = {a1 * A, (a2 - a1) * A, (1.0f - a2) * A};
    const float bandX[3] = {rx, rx + bandW[0], rx + bandW[0] + bandW[1]};
    const float h2 = (1.0f - b2) * B, h1 = (b2 - b1) * B, h0 = b1 * B;
    // Indexed by row from the bottom: h0 at the far end of the y axis.
    const float bandH[3] = {h0, h1, h2};
    // Texture y grows downwards while row 0 is the bottom one, so row 0 starts after the two bands
    // above it. Heights of 10 each give starts of ry + 20, ry + 10 and ry.
    const float bandY[3] = {ry + h2 + h1, ry + h2, ry};

    // Vertex sizes; fixed columns that do not fit share the width.
    float x0 = cx * rw, x1 = _stretchFactor.x * cw * rw, x2 = (1.0f - cx - cw) * rw;
    float y0 = cy * rh, y1 = _stretchFactor.y * ch * rh, y2 = (1.0f - cy - ch) * rh;
    // Two fixed columns of 10 in a width of 16 become 8 each. The middle one is already 0 then,
    // because its factor would be negative and was clamped.
    if (_contentSize.width < x0 + x2) x0 = x2 = _contentSize.width / 2.0f;
    if (_contentSize.height < y0 + y2) y0 = y2 = _contentSize.height / 2.0f;
    const float widths[3] = {x0, x1, x2};
    const float heights[3] = {y0, y1, y2};
    // A flip reverses the order of the columns: widths 10, 40 and 20 start at 60, 20 and 0 instead
    // of 0, 10 and 50. This moves the cells only; setTextureCoords mirrors the picture inside
    // each.
    const float columnStart[3] = {_flippedX ? x2 + x1 : 0.0f, _flippedX ? x2 : x0, _flippedX ? 0.0f : x0 + x1};
    const float rowStart[3] = {_flippedY ? y2 + y1 : 0.0f, _flippedY ? y2 : y0, _flippedY ? 0.0f : y0 + y1};

    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Rect textureRect;
            if (_rectRotated) {
                // Column j reads the y bands from the top of the page down;
                // Algorithm 7 swaps width and height for rotated pictures.
                const int band = 2 - j;
                textureRect = Rect(bandX[i], bandY[band], bandH[band], bandW[i]);
            } else {
                textureRect = Rect(bandX[j], bandY[i], bandW[j], bandH[i]);
            }
            V3F_C4B_T2F_Quad* slice = &_sliceQuads[3 * i + j];
            setTextureCoords(textureRect, slice);
            // Adds the same trim offset to every slice, so the nine cells stay joined.
            setVertexCoords(Rect(columnStart[j], rowStart[i], widths[j], heights[i]), slice);
        }
    }
    _polyInfo.setQuads(_sliceQuads, 9);
}

// --- centre rectangle --------------------------------------------------------------

void Sprite::setCenterRectNormalized(const Rect& rectTopLeft)
{
    // Polygons and batched sprites have no slices, so a centre rectangle is ignored there.
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9) return;
    // Callers measure from the top left, the field from the bottom left: y 0.2 with height 0.5 is
    // stored as 1 - 0.2 - 0.5 = 0.3.
    const Rect rect(rectTopLeft.origin.x, 1.0f - rectTopLeft.origin.y - rectTopLeft.size.height,
                    rectTopLeft.size.width, rectTopLeft.size.height);
    if (rect.equals(_centerRectNormalized)) return;
    _centerRectNormalized = rect;

    // The whole picture as its own centre means no slicing. _polyInfo is turned back to the single
    // quad before the array it referred to is deleted.
    if (rect.equals(Rect(0.0f, 0.0f, 1.0f, 1.0f))) {
        _renderMode = RenderMode::QUAD;
        _polyInfo.setQuad(&_quad);
        delete[] _sliceQuads;
        _sliceQuads = nullptr;
    } else if (_renderMode != RenderMode::SLICE9) {
        auto* slices = new (std::nothrow) V3F_C4B_T2F_Quad[9];
        if (!slices) {
            log("Sprite: no memory for nine-slice quads; the sprite stays a plain quad");
            // Put back so that the same request can be tried again later; otherwise the equality
            // check above would return early with no slices made.
            _centerRectNormalized = Rect(0.0f, 0.0f, 1.0f, 1.0f);
            return;
        }
        for (int k = 0; k < 9; ++k)
            slices[k].bl.colors = slices[k].br.colors = slices[k].tl.colors = slices[k].tr.colors = Color4B::WHITE;
        _sliceQuads = slices;
        _renderMode = RenderMode::SLICE9;
    }
    // The order matters: the stretch factor feeds updatePoly, and updatePoly points _polyInfo at
    // the quads in use, through which updateColor then tints them.
    updateStretchFactor();
    updatePoly();
    updateColor();
}

Rect Sprite::getCenterRectNormalized() const
{
    const Rect& c = _centerRectNormalized;
    return {c.origin.x, 1.0f - c.origin.y - c.size.height, c.size.width, c.size.height};
}

// Takes the centre in points from the top left of the texture rectangle and turns it into
// fractions: x 10 and width 10 in a 30-point picture give a third each.
void Sprite::setCenterRect(const Rect& rect)
{
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9) return;
    if (_originalContentSize.equals(Size::ZERO)) return;
    // A zero rectangle has no fractions.
    if (_rect.size.width == 0.0f || _rect.size.height == 0.0f) return;
    const float w = _rect.size.width, h = _rect.size.height;
    setCenterRectNormalized(Rect(rect.origin.x / w, rect.origin.y / h, rect.size.width / w, rect.size.height / h));
}

Rect Sprite::getCenterRect() const
{
    const Rect n = getCenterRectNormalized();
    const float w = _rect.size.width, h = _rect.size.height;
    return {n.origin.x * w, n.origin.y * h, n.size.width * w, n.size.height * h};
}

// --- frames ---------------------------------------------------------------------------

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (spriteFrameName.empty() || !cache) return;
    if (SpriteFrame* frame = cache->getSpriteFrameByName(spriteFrameName))
        setSpriteFrame(frame);
}

// Shows another frame, as each step of an animation does. A null frame changes nothing. The frame
// is retained, since getSpriteFrame hands it back later.
void Sprite::setSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame) return;
    if (spriteFrame != _spriteFrame) {
        spriteFrame->retain();
        safeRelease(_spriteFrame);
        _spriteFrame = spriteFrame;
    }
    // Stored before setTextureRect, whose vertex step places the trimmed picture with it.
    _unflippedOffsetPositionFromCenter = spriteFrame->getOffset();

    Texture2D* texture = spriteFrame->getTexture();
    // Frames sharing one texture skip this, so they keep the current program and blend function.
    if (texture != _texture) setTexture(texture);

    _rectRotated = spriteFrame->isRotated();
    setTextureRect(spriteFrame->getRect(), _rectRotated, spriteFrame->getOriginalSize());

    // A batched sprite is one quad of its atlas: it keeps drawing the quad.
    if (_renderMode != RenderMode::QUAD_BATCHNODE) {
        if (spriteFrame->hasPolygonInfo()) {
            // Must come after setTextureRect: the flips mirror the polygon about _contentSize,
            // which that call has just set.
            showPolygon(spriteFrame->getPolygonInfo());
        } else if (_renderMode == RenderMode::POLYGON) {
            // A frame without a polygon (one of an animation, say) shows its
            // rectangle, not the polygon of the frame before.
            _renderMode = RenderMode::QUAD;
            // The stretch factor is not maintained in polygon mode, so it is worked out afresh
            // before the quad is rebuilt.
            updateStretchFactor();
            updatePoly();
        }
    }
    if (spriteFrame->hasAnchorPoint()) setAnchorPoint(spriteFrame->getAnchorPoint());
}

void Sprite::showPolygon(const PolygonInfo& info)
{
    // The frame's polygon as this sprite shows it: flipped as the sprite
    // is, in its colour.
    _polyInfo = info;
    _renderMode = RenderMode::POLYGON;
    if (_flippedX) flipPolygonX();
    if (_flippedY) flipPolygonY();
    updateColor();
}

// Returns the frame last set, or else describes the current picture as a frame. The latter is
// given in pixels, so a rectangle 50 points wide at a scale of 2 is passed as 100.
SpriteFrame* Sprite::getSpriteFrame() const
{
    if (_spriteFrame) return _spriteFrame;
    const float scale = contentScale();
    const Rect pixels(_rect.origin.x * scale, _rect.origin.y * scale, _rect.size.width * scale,
                      _rect.size.height * scale);
    return SpriteFrame::createWithTexture(_texture, pixels, _rectRotated, _unflippedOffsetPositionFromCenter * scale,
                                          _originalContentSize * scale);
}

// Compares texture name, rectangle and trim offset rather than pointers, so another frame object
// with the same values counts as displayed too.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (!frame || !frame->getTexture() || !_texture) return false;
    return frame->getRect().equals(_rect) && frame->getTexture()->getName() == _texture->getName() &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

// An empty or unknown name, or an index outside the animation, leaves the sprite as it is.
void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    if (animationName.empty()) return;
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* animation = cache ? cache->getAnimation(animationName) : nullptr;
    if (!animation) return;
    const auto& frames = animation->getFrames();
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= frames.size()) return;
    if (AnimationFrame* frame = frames.at(static_cast<size_t>(frameIndex))) setSpriteFrame(frame->getSpriteFrame());
}

void Sprite::setPolygonInfo(const PolygonInfo& info)
{
    showPolygon(info);
}

// --- flips -------------------------------------------------------------------------------

void Sprite::setFlippedX(bool flippedX)
{
    // More than a shortcut: flipPolygonX mirrors the vertices in place, so running it for an
    // unchanged value would undo the flip.
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    if (_renderMode == RenderMode::POLYGON)
        flipPolygonX();
    else
        // Batched sprites too: the trim offset flips with the picture.
        updatePoly();
}

void Sprite::setFlippedY(bool flippedY)
{
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    if (_renderMode == RenderMode::POLYGON)
        flipPolygonY();
    else
        updatePoly();
}

// Mirrors about the middle of the content width: at width 100 a vertex at 30 moves to 70, and a
// second flip brings it back to 30. Texture coordinates stay with their vertices, so the picture
// turns with the outline.
void Sprite::flipPolygonX()
{
    V3F_C4B_T2F* verts = _polyInfo.triangles.verts;
    if (!verts) return;
    for (int i = 0; i < _polyInfo.triangles.vertCount; ++i) verts[i].vertices.x = _contentSize.width - verts[i].vertices.x;
}

void Sprite::flipPolygonY()
{
    V3F_C4B_T2F* verts = _polyInfo.triangles.verts;
    if (!verts) return;
    for (int i = 0; i < _polyInfo.triangles.vertCount; ++i)
        verts[i].vertices.y = _contentSize.height - verts[i].vertices.y;
}

// --- colour -------------------------------------------------------------------------------

void Sprite::setOpacityModifyRGB(bool modify)
{
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

// Writes the displayed colour and opacity into the vertices. With premultiplied colour each
// channel is scaled and truncated: red 200 at opacity 128 gives 200 * 128 / 255 = 100.4, stored as
// 100. Otherwise the colour stays whole and only the alpha carries the opacity.
void Sprite::updateColor()
{
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        const double alpha = _displayedOpacity / 255.0;
        color.r = static_cast<uint8_t>(static_cast<int>(color.r * alpha));
        color.g = static_cast<uint8_t>(static_cast<int>(color.g * alpha));
        color.b = static_cast<uint8_t>(static_cast<int>(color.b * alpha));
    }
    if (V3F_C4B_T2F* verts = _polyInfo.triangles.verts)
        for (int i = 0; i < _polyInfo.triangles.vertCount; ++i) verts[i].colors = color;
    // The plain quad is tinted even while slices or a polygon are shown, so a return to it finds
    // the right colour.
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;

    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        // With a place in the atlas the new colour is written there at once; without one the
        // sprite is marked, and the batch pass writes it once an index is known.
        if (_atlasIndex != INDEX_NOT_INITIALIZED && _textureAtlas)
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        else
            setDirty(true);
    }
}

// --- batch mode ------------------------------------------------------------------------------

void Sprite::setBatchNode(SpriteBatchNode* batchNode)
{
    // Joining and leaving take separate paths. Joining returns early and keeps the dirty flags and
    // the atlas index; leaving resets both and restores a drawable plain quad.
    _batchNode = batchNode;
    if (batchNode) {
        _renderMode = RenderMode::QUAD_BATCHNODE;
        // Coordinates worked out for the sprite's own texture do not fit the atlas, so the next
        // batch pass must redo them.
        _batchTextureCoordsFresh = false;
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = batchNode->getTextureAtlas();
        return;
    }

    const RenderMode previous = _renderMode;
    _renderMode = RenderMode::QUAD;
    _atlasIndex = INDEX_NOT_INITIALIZED;
    _textureAtlas = nullptr;
    _recursiveDirty = false;
    setDirty(false);
    if (previous == RenderMode::POLYGON || previous == RenderMode::SLICE9) {
        // A plain quad from here on: nothing may still point at the slices.
        _polyInfo.setQuad(&_quad);
        delete[] _sliceQuads;
        _sliceQuads = nullptr;
        _centerRectNormalized = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    }
    // The batch pass leaves the corners in the batch node's space. They are put back into the
    // sprite's own, where draw applies the transform itself.
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    setQuadPositions(&_quad, x1, y1, x1 + _rect.size.width, y1 + _rect.size.height);
}

// Marks the sprites below as well, since their place in the batch is built on this one's. A child
// that is not a sprite is passed over together with what lies under it.
void Sprite::setDirtyRecursively(bool value)
{
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
}

// Marks this sprite and its sprite ancestors up to the batch node. sortAllChildren stops at an
// unmarked sprite, so a gap in the chain would hide the changed child list from it. Ancestors
// already marked return at once.
void Sprite::setReorderChildDirtyRecursively()
{
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    for (Node* node = _parent; node && node != _batchNode; node = node->getParent()) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite) break;
        sprite->setReorderChildDirtyRecursively();
    }
}

// Brings a batched sprite's atlas quad up to date, if it is dirty. A child reads its parent's
// _shouldBeHidden and _transformToBatch, so the parent has to be updated before its children.
void Sprite::updateTransform()
{
    // Only the batch pass positions the quad in the batch node's space.
    if (_batchNode && isDirty()) {
        auto* parentSprite = (_parent && _parent != _batchNode) ? dynamic_cast<Sprite*>(_parent) : nullptr;
        if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
            // A hidden sprite keeps its slot in the atlas, which is drawn as one piece, so its
            // quad is shrunk to a single point. The flag passes this on to the sprites below it.
            _quad.bl.vertices = _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = Vertex3F();
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            // A direct child needs only its own transform. A nested one multiplies it onto its
            // parent's finished result, so a child at x 20 under a parent at x 100 lands at 120.
            // With another kind of node in between, the whole chain is walked.
            if (!_parent || _parent == _batchNode)
                _transformToBatch = getNodeToParentTransform();
            else if (parentSprite)
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            else
                _transformToBatch = getNodeToParentTransform(_batchNode);

            setQuadVerticesThrough(_transformToBatch);
            const float scale = contentScale();
            const Texture2D* texture = _textureAtlas ? _textureAtlas->getTexture() : _texture;
            const int width = texture ? texture->getPixelsWide() : 0;
            const int height = texture ? texture->getPixelsHigh() : 0;
            // Changes of rectangle or flip have already written their coordinates through
            // updatePoly. What is left to notice here is a different atlas texture, a new size of
            // it or a new content scale.
            if (!_batchTextureCoordsFresh || texture != _batchCoordsTexture || width != _batchCoordsWidth ||
                height != _batchCoordsHeight || scale != _batchCoordsScale) {
                setTextureCoords(_rect);
                _batchTextureCoordsFresh = true;
                _batchCoordsTexture = texture;
                _batchCoordsWidth = width;
                _batchCoordsHeight = height;
                _batchCoordsScale = scale;
            }
        }
        if (_textureAtlas && _atlasIndex != INDEX_NOT_INITIALIZED) _textureAtlas->updateQuad(_quad, _atlasIndex);
        // Clearing this lets markTransformDirty react to the next change.
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

// Maps the four corners into the batch node's space on the CPU, because all quads of an atlas
// share one transform. The matrix is stored by columns, with the translation in m[12] and m[13]:
// moved by (100, 50), corner (10, 5) lands at (110, 55). Depth is the sprite's own z, not a
// transformed one.
void Sprite::setQuadVerticesThrough(const Mat4& transform)
{
    const float* m = transform.m;
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    const float z = _positionZ;
    auto map = [m, z](float px, float py) {
        return Vertex3F{m[12] + px * m[0] + py * m[4], m[13] + px * m[1] + py * m[5], z};
    };
    _quad.bl.vertices = map(x1, y1);
    _quad.br.vertices = map(x2, y1);
    _quad.tr.vertices = map(x2, y2);
    _quad.tl.vertices = map(x1, y2);
}

// --- drawing ------------------------------------------------------------------------------------

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // A batched sprite is drawn with its atlas, so queueing it here would show it twice.
    if (!_texture || !renderer || _renderMode == RenderMode::QUAD_BATCHNODE || !getGLProgramState()) return;

    // Only the default camera culls. It moves rarely: test again only when
    // something changed.
    const bool inside = Renderer::checkVisibility(Camera::getCullingView(), _culling, (flags & FLAGS_DIRTY_MASK) != 0,
                                                  transform, _contentSize);
    // Outside the view, or wholly transparent: nothing of it would show.
    if (!inside || (_displayedOpacity == 0 &&
                    renderer->mayLeaveOutTransparent(getGLProgramState()->getGLProgram(), _blendFunc,
                                                     _opacityModifyRGB))) {
        renderer->addSkippedDrawable();
        return;
    }

    // The command is a member because the renderer receives its address and draws after this
    // method has returned. One is enough for several cameras, as each camera's pass is rendered
    // before the next one visits.
    _trianglesCommand.init(_globalZOrder, _texture, getGLProgramState(), drawsOpaque() ? BlendFunc::DISABLE : _blendFunc,
                           _polyInfo.triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

bool Sprite::drawsOpaque() const
{
    // An opaque picture shown whole through the plain program comes out of
    // the blend as it went in: blending would only cost (dearly, on a
    // software rasteriser).
    if (_displayedOpacity != 255 || !_texture || _texture->hasAlpha()) return false;
    // At full alpha both of these reduce to source * 1 + destination * 0, the same as no blending.
    // Another function may still mix in what lies behind.
    if (_blendFunc != BlendFunc::ALPHA_PREMULTIPLIED && _blendFunc != BlendFunc::ALPHA_NON_PREMULTIPLIED) return false;
    const GLProgramCache* programs = GLProgramCache::getInstance();
    // Another program may write an alpha of its own, so blending stays on for it. The program
    // state is used unchecked: draw has made sure of it before asking.
    return programs && getGLProgramState()->getGLProgram() ==
                           programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

std::string Sprite::getDescription() const
{
    Texture2D* texture = _texture;
    if (_batchNode && _textureAtlas) texture = _textureAtlas->getTexture();
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", _tag,
                               texture ? static_cast<int>(texture->getName()) : 0);
}

// --- transform setters: the batch pass recomputes marked sprites -----------------------------

void Sprite::markTransformDirty()
{
    // A marked sprite has already passed the mark on, so several setters in one frame walk the
    // children once. The batch pass clears the flag; outside a batch it stays set and later
    // setters return here.
    if (_recursiveDirty) return;
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty()) setDirtyRecursively(true);
}

void Sprite::setPosition(const Vec2& position)
{
    Sprite::setPosition(position.x, position.y);
}

void Sprite::setPosition(float x, float y)
{
    Node::setPosition(x, y);
    markTransformDirty();
}

void Sprite::setPositionZ(float positionZ)
{
    Node::setPositionZ(positionZ);
    markTransformDirty();
}

void Sprite::setRotation(float rotation)
{
    Node::setRotation(rotation);
    markTransformDirty();
}

void Sprite::setRotationSkewX(float rotationX)
{
    Node::setRotationSkewX(rotationX);
    markTransformDirty();
}

void Sprite::setRotationSkewY(float rotationY)
{
    Node::setRotationSkewY(rotationY);
    markTransformDirty();
}

void Sprite::setSkewX(float skewX)
{
    Node::setSkewX(skewX);
    markTransformDirty();
}

void Sprite::setSkewY(float skewY)
{
    Node::setSkewY(skewY);
    markTransformDirty();
}

void Sprite::setScaleX(float scaleX)
{
    Node::setScaleX(scaleX);
    markTransformDirty();
}

void Sprite::setScaleY(float scaleY)
{
    Node::setScaleY(scaleY);
    markTransformDirty();
}

void Sprite::setScale(float scale)
{
    Node::setScale(scale);
    markTransformDirty();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    Node::setScale(scaleX, scaleY);
    markTransformDirty();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    markTransformDirty();
}

// In a batch, visibility is part of the vertices: updateTransform collapses or restores the quad,
// so a change has to mark this sprite and those below it.
void Sprite::setVisible(bool visible)
{
    Node::setVisible(visible);
    markTransformDirty();
}

void Sprite::setIgnoreAnchorPointForPosition(bool ignore)
{
    Node::setIgnoreAnchorPointForPosition(ignore);
}

// --- children of a batched sprite ------------------------------------------------------------------

namespace {

// Children of a batched sprite draw from the batch atlas: only sprites fit.
Sprite* batchableChild(Node* child)
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) log("Sprite: a batched sprite takes only sprites as children; the child is not added");
    return sprite;
}

} // namespace

// Runs before Node::addChild and tells whether the child may be added. Outside a batch any node
// may, so the answer is true with nothing done. In a batch the child also gets its place in the
// atlas here, and false means that neither the atlas nor the tree takes it.
bool Sprite::joinBatchAsChild(Node* child)
{
    if (_renderMode != RenderMode::QUAD_BATCHNODE || !_batchNode) return true;
    // Only a child the tree takes may enter the atlas: the batch keeps a
    // plain pointer to every sprite in it.
    Sprite* sprite = batchableChild(child);
    if (!sprite || !canAddChild(child)) return false;
    _batchNode->appendChild(sprite);
    if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    return true;
}

void Sprite::addChild(Node* child, int localZOrder, int tag)
{
    if (!child || !joinBatchAsChild(child)) return;
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!child || !joinBatchAsChild(child)) return;
    Node::addChild(child, localZOrder, name);
}

void Sprite::reorderChild(Node* child, int localZOrder)
{
    // The batch is told on the first move only; while the flag is set, further moves wait for the
    // same sort.
    if (child && _renderMode == RenderMode::QUAD_BATCHNODE && _batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

// Ignores a node that is not a child of this sprite. The atlas entry goes first, while the child
// is certainly alive: the batch holds a plain pointer, and Node::removeChild could drop the last
// reference.
void Sprite::removeChild(Node* child, bool cleanup)
{
    if (!child || child->getParent() != this) return;
    if (_renderMode == RenderMode::QUAD_BATCHNODE && _batchNode)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

// The sprites leave the atlas before the tree lets go of them, for the same reason as in
// removeChild.
void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_renderMode == RenderMode::QUAD_BATCHNODE && _batchNode)
        for (Node* child : _children)
            if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    Node::removeAllChildrenWithCleanup(cleanup);
}

// Does nothing unless marked. In a batch it continues into the children, because the drawing order
// there comes from the whole subtree; elsewhere only this list is sorted.
void Sprite::sortAllChildren()
{
    if (!_reorderChildDirty) return;
    sortBySortKey(_children);
    if (_renderMode == RenderMode::QUAD_BATCHNODE)
        for (Node* child : _children) child->sortAllChildren();
    _reorderChildDirty = false;
}

} // namespace ember
