/*
 * Draws a sprite's picture through a triangle mesh whose vertices carry alpha, and darkens what
 * lies under the rest of the mesh. setMask stores the mesh and marks the built geometry stale;
 * draw compares the sprite's transform to the mask's space and its displayed colour with those
 * last built for, and calls rebuild when either differs. rebuild fills two vertex and index lists,
 * one inside the picture and one beyond it, and draw submits a command for each list that is not
 * empty.
 */
#include "game/world/MaskedSprite.h"

#include <cmath>
#include <new>
#include <utility>

#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/Renderer.h"

namespace {

// The masking image's own blend: what lies below keeps (1 - alpha) of itself.
const ember::BlendFunc kDarkenByAlpha{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};

// Rounds to nearest, so 127.5 gives 128. The value must lie within 0 to 255, as the cast would
// wrap anything else.
std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::lround(value));
}

} // namespace

MaskedSprite* MaskedSprite::createWithSpriteFrameName(const std::string& frameName)
{
    auto* sprite = new (std::nothrow) MaskedSprite();
    if (sprite && sprite->initWithSpriteFrameName(frameName)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

MaskedSprite::~MaskedSprite()
{
    // Balances the retain in draw, which happens only once a beyond pass was needed.
    if (_shadeState) _shadeState->release();
}

void MaskedSprite::setMask(MaskMesh mesh, ember::Node* space)
{
    _mask = std::move(mesh);
    _space = space;
    // A new mesh changes neither the transform nor the colour that draw compares, so only this
    // flag makes it rebuild.
    _built = false;
}

void MaskedSprite::draw(ember::Renderer* renderer, const ember::Mat4& transform, uint32_t flags)
{
    if (!_texture || !renderer || !_space || _mask.empty() || !getGLProgramState()) return;
    const ember::AffineTransform toSpace = getNodeToParentAffineTransform(_space);
    const ember::Color4B colour(_displayedColor, _displayedOpacity);
    // The transform is relative to _space, so moving both together keeps the built vertices.
    // Colour and opacity are baked into the vertices and so count as a change too.
    if (!_built || toSpace != _builtFor || colour != _builtColour) rebuild(toSpace);
    if (_indices.empty() && _beyondIndices.empty()) {
        renderer->addSkippedDrawable();
        return;
    }
    if (!_indices.empty()) {
        // The command gets pointers into the member vectors, not into locals, so the data outlives
        // this call.
        const ember::TrianglesCommand::Triangles triangles{_vertices.data(), _indices.data(),
                                                           static_cast<int>(_vertices.size()),
                                                           static_cast<int>(_indices.size())};
        _maskedCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, triangles, transform, flags);
        renderer->addCommand(&_maskedCommand);
    }
    if (!_beyondIndices.empty()) {
        // Fetched on first need and retained, so later frames reuse it.
        if (!_shadeState) {
            _shadeState = ember::GLProgramState::getOrCreateWithGLProgramName(
                ember::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
            if (!_shadeState) return;
            _shadeState->retain();
        }
        const ember::TrianglesCommand::Triangles triangles{_beyondVertices.data(), _beyondIndices.data(),
                                                           static_cast<int>(_beyondVertices.size()),
                                                           static_cast<int>(_beyondIndices.size())};
        _beyondCommand.init(_globalZOrder, 0, _shadeState, kDarkenByAlpha, triangles, transform, flags);
        renderer->addCommand(&_beyondCommand);
    }
}

void MaskedSprite::rebuild(const ember::AffineTransform& toSpace)
{
    // Recorded before the early returns below: a picture without area or a transform without an
    // inverse leaves the lists empty, and draw does not try again until something changes.
    _built = true;
    _builtFor = toSpace;
    _builtColour = ember::Color4B(_displayedColor, _displayedOpacity);
    _vertices.clear();
    _indices.clear();
    _beyondVertices.clear();
    _beyondIndices.clear();

    // The quad the sprite would draw, in its own coordinates.
    const ember::Rect picture(_quad.bl.vertices.x, _quad.bl.vertices.y, _quad.br.vertices.x - _quad.bl.vertices.x,
                              _quad.tl.vertices.y - _quad.bl.vertices.y);
    if (picture.size.width <= 0.0f || picture.size.height <= 0.0f) return;
    bool invertible = false;
    // toSpace leads from the sprite to the mask's space, and the mask has to travel the other way.
    // A sprite scaled to zero on an axis has no inverse.
    const ember::AffineTransform toSprite = ember::AffineTransformInvert(toSpace, &invertible);
    if (!invertible) return;
    const MaskMesh inSprite = transformedMesh(_mask, toSprite);
    const MaskMesh mesh = clippedMesh(inSprite, picture);

    for (const MaskVertex& vertex : mesh.vertices) {
        // The quad's texture coordinates carried across it.
        const float s = (vertex.point.x - picture.getMinX()) / picture.size.width;
        const float t = (vertex.point.y - picture.getMinY()) / picture.size.height;
        ember::V3F_C4B_T2F out;
        out.vertices = {vertex.point.x, vertex.point.y, _quad.bl.vertices.z};
        // Both u and v are interpolated along both edges, so a frame stored rotated in its sheet
        // still maps correctly. In a picture 200 wide starting at 0, a vertex at x 50 has s 0.25.
        out.texCoords = {_quad.bl.texCoords.u + s * (_quad.br.texCoords.u - _quad.bl.texCoords.u) +
                             t * (_quad.tl.texCoords.u - _quad.bl.texCoords.u),
                         _quad.bl.texCoords.v + s * (_quad.br.texCoords.v - _quad.bl.texCoords.v) +
                             t * (_quad.tl.texCoords.v - _quad.bl.texCoords.v)};
        // The mask's alpha times the sprite's opacity; premultiplied into
        // the colour where the texture is.
        const float alpha = vertex.alpha * float(_displayedOpacity) / 255.0f;
        // With mask alpha 0.5 and full opacity, a white sprite gets colour 128 when premultiplied
        // and 255 otherwise; the alpha byte is 128 either way.
        const float tint = _opacityModifyRGB ? alpha : 1.0f;
        out.colors = {toByte(_displayedColor.r * tint), toByte(_displayedColor.g * tint),
                      toByte(_displayedColor.b * tint), toByte(255.0f * alpha)};
        _vertices.push_back(out);
    }
    // The vertices were converted one for one and in order, so the mesh's indices still fit.
    _indices = mesh.indices;

    // Beyond the picture only the mask's own alpha counts: the masking
    // image darkens there whatever the picture's opacity.
    const MaskMesh beyond = clippedMeshOutside(inSprite, picture);
    for (const MaskVertex& vertex : beyond.vertices) {
        ember::V3F_C4B_T2F out;
        out.vertices = {vertex.point.x, vertex.point.y, _quad.bl.vertices.z};
        // kDarkenByAlpha multiplies the source colour by zero, so only alpha matters: 0.2 is
        // stored as 51 and leaves four fifths of what lies below.
        out.colors = {0, 0, 0, toByte(255.0f * vertex.alpha)};
        out.texCoords = {0.0f, 0.0f};
        _beyondVertices.push_back(out);
    }
    _beyondIndices = beyond.indices;
}
