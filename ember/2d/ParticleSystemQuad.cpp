/*
 * Turns the particle arrays of ParticleSystem into textured quads and queues them as one command.
 * Initialising allocates the quads, and setting a texture fills in their texture coordinates,
 * which later steps leave untouched. After that updateParticleQuads rewrites positions and colours
 * from the arrays and records a bounding box and whether anything shows; draw relies on both to
 * skip work. The quads therefore have to exist before a texture is set, and an update has to come
 * before a draw. The quad buffer belongs to this class and is managed with calloc, realloc and
 * free.
 */
#include "ember/2d/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/base/Log.h"
#include "ember/base/StringUtils.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"

namespace ember {

namespace {

// A colour channel (nominally 0 to 1) as a byte, truncated; values that
// drifted outside the range, or NaN from a bad description, are pinned.
inline uint8_t channelByte(float value)
{
    // For example 0.5 scales to 127.5 and becomes 127.
    const float scaled = value * 255.0f;
    // Written as a negated comparison because comparisons with NaN are false, which sends NaN here
    // as well. Converting NaN or an out-of-range float to uint8_t would be undefined.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

} // namespace

// Gives an autoreleased system, or null when initWithFile fails, for instance on an unknown
// emitter type or a broken embedded image. A list that is not found is not by itself a failure,
// since initWithFile then goes on with an empty dictionary.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int count)
{
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithTotalParticles(count)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad::~ParticleSystemQuad()
{
    std::free(_quads);
}

std::string ParticleSystemQuad::getDescription() const
{
    return StringUtils::format("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag, _totalParticles);
}

// Also reached from the property-list loader through the virtual call, so both ways of creating a
// system end up with quads and a program state.
bool ParticleSystemQuad::initWithTotalParticles(int count)
{
    if (!ParticleSystem::initWithTotalParticles(count))
        return false;
    if (!allocateBuffers(count))
        return false;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

bool ParticleSystemQuad::allocateBuffers(int count)
{
    std::free(_quads);
    const size_t bytes = static_cast<size_t>(count) * sizeof(V3F_C4B_T2F_Quad);
    // At least one byte is requested, so a count of 0 still gives a real pointer and null can only
    // mean out of memory. Zeroed memory gives the quads defined contents before the first update.
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(1, bytes > 0 ? bytes : 1));
    if (!_quads) {
        log("ParticleSystemQuad: out of memory for %d quads", count);
        return false;
    }
    return true;
}

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    if (!texture) {
        ParticleSystem::setTexture(nullptr);
        return;
    }
    // The content size is in points, the unit setTextureWithRect expects, so the whole texture is
    // shown.
    setTextureWithRect(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    if (!texture)
        return;
    // The base class is told only when the GL texture really differs; the coordinates are
    // rewritten either way, since the rectangle may have changed alone.
    if (!_texture || texture->getName() != _texture->getName())
        ParticleSystem::setTexture(texture);
    setTexCoordsFromRect(rect);
}

// Converts a rectangle in points to texture coordinates and stores them in the quads. With a
// content scale of 2 and a 64 by 64 pixel texture, the rectangle at (8, 0) sized 16 by 16 becomes
// 16 to 48 pixels across, so left is 0.25 and right 0.75; top is 0 and bottom 0.5.
void ParticleSystemQuad::setTexCoordsFromRect(const Rect& pointRect)
{
    const Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    const float x = pointRect.origin.x * scale;
    const float y = pointRect.origin.y * scale;
    const float width = pointRect.size.width * scale;
    const float height = pointRect.size.height * scale;

    // Without a texture the rectangle's own size in points serves as the divisor.
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    // An empty texture or rectangle leaves nothing sensible to divide by.
    if (!(wide > 0.0f) || !(high > 0.0f))
        return;

    const float left = x / wide;
    const float right = left + width / wide;
    // Texture v grows downward in the image.
    const float top = y / high;
    const float bottom = top + height / high;

    const int count = std::min(_totalParticles, _allocatedParticles);
    for (int i = 0; i < count; ++i) {
        V3F_C4B_T2F_Quad& quad = _quads[i];
        quad.tl.texCoords = {left, top};
        quad.bl.texCoords = {left, bottom};
        quad.tr.texCoords = {right, top};
        quad.br.texCoords = {right, bottom};
    }
}

void ParticleSystemQuad::resetTexCoords()
{
    if (_texture)
        setTexCoordsFromRect(Rect(Vec2::ZERO, _texture->getContentSize()));
}

void ParticleSystemQuad::setTotalParticles(int count)
{
    if (count < 0 || count > kMaxParticles) {
        log("ParticleSystemQuad: %d particles is out of range (0 to %d)", count, kMaxParticles);
        return;
    }
    if (count > _allocatedParticles) {
        // Everything new is made before anything old is let go, so a
        // failure leaves the system as it was.
        ParticleArrays particles;
        if (!particles.allocate(count)) {
            log("ParticleSystemQuad: out of memory for %d particles", count);
            return;
        }
        // When realloc fails the old block stays valid and _quads still points to it, which is why
        // the result goes into a local first. The new particle arrays are then freed on return.
        auto* quads = static_cast<V3F_C4B_T2F_Quad*>(
            std::realloc(_quads, static_cast<size_t>(count) * sizeof(V3F_C4B_T2F_Quad)));
        if (!quads) {
            log("ParticleSystemQuad: out of memory for %d quads", count);
            return;
        }
        _quads = quads;
        // Clears old and new quads alike, so the texture coordinates are lost and resetTexCoords
        // has to follow.
        std::fill_n(_quads, count, V3F_C4B_T2F_Quad{});
        // The living particles keep their state until the reset below ends them.
        particles.copyFrom(_particles, _particleCount);
        _particles.swap(particles);
        _allocatedParticles = count;
        _totalParticles = count;
        resetTexCoords();
    } else {
        _totalParticles = count;
    }
    // The rate depends on the capacity, so it is renewed on both branches before the reset.
    _emissionRate = emissionRateFor(_totalParticles, _life);
    resetSystem();
}

// Works in passes over the living particles: centres, corners with the bounding box, then colours.
// With no particles it returns early and leaves the box and flag stale, which does no harm because
// draw checks the count first.
void ParticleSystemQuad::updateParticleQuads()
{
    if (_particleCount <= 0)
        return;

    Vec2 current;
    if (_positionType == PositionType::FREE)
        current = convertToWorldSpace(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        current = _position;

    const ParticleArrays& p = _particles;
    const int n = _particleCount;
    V3F_C4B_T2F_Quad* const quads = _quads;

    // The centres first, into the quads' top-left corners; the corners are
    // spread out around them below.
    if (_positionType == PositionType::FREE) {
        // Free particles stay put in the world while the node moves. The node's present origin and
        // the particle's starting origin are both brought into node space, and their difference is
        // taken off the position.
        const Mat4 worldToNode = getWorldToNodeTransform();
        Vec3 p1;
        worldToNode.transformVector(current.x, current.y, 0.0f, 1.0f, &p1);
        for (int i = 0; i < n; ++i) {
            Vec3 p2;
            worldToNode.transformVector(p.startPosX[i], p.startPosY[i], 0.0f, 1.0f, &p2);
            quads[i].tl.vertices.x = p.posX[i] - (p1.x - p2.x);
            quads[i].tl.vertices.y = p.posY[i] - (p1.y - p2.y);
        }
    } else if (_positionType == PositionType::RELATIVE) {
        for (int i = 0; i < n; ++i) {
            // If the node was at x 100 when the particle started and is at 130 now, a particle at
            // 5 is placed at 5 - (130 - 100) = -25, which cancels the node's movement within its
            // parent.
            quads[i].tl.vertices.x = p.posX[i] - (current.x - p.startPosX[i]);
            quads[i].tl.vertices.y = p.posY[i] - (current.y - p.startPosY[i]);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            quads[i].tl.vertices.x = p.posX[i];
            quads[i].tl.vertices.y = p.posY[i];
        }
    }

    float left = quads[0].tl.vertices.x, right = left, bottom = quads[0].tl.vertices.y, top = bottom;
    for (int i = 0; i < n; ++i) {
        V3F_C4B_T2F_Quad& quad = quads[i];
        // The centre must be copied out before the corners are written, because the top-left
        // corner overwrites it.
        const float x = quad.tl.vertices.x;
        const float y = quad.tl.vertices.y;
        const float h = p.size[i] * 0.5f;
        // Turned any way, the square stays within h times root 2 of its centre.
        const float reach = h * 1.41421356f;
        left = std::min(left, x - reach);
        right = std::max(right, x + reach);
        bottom = std::min(bottom, y - reach);
        top = std::max(top, y + reach);
        // A positive rotation turns the quad clockwise on screen.
        const float t = -(p.rotation[i] * 0.017453292f);
        const float c = std::cos(t);
        const float s = std::sin(t);
        const float x1 = -h;
        const float y1 = -h;
        const float x2 = h;
        const float y2 = h;
        quad.bl.vertices.x = x1 * c - y1 * s + x;
        quad.bl.vertices.y = x1 * s + y1 * c + y;
        quad.br.vertices.x = x2 * c - y1 * s + x;
        quad.br.vertices.y = x2 * s + y1 * c + y;
        quad.tr.vertices.x = x2 * c - y2 * s + x;
        quad.tr.vertices.y = x2 * s + y2 * c + y;
        quad.tl.vertices.x = x1 * c - y2 * s + x;
        quad.tl.vertices.y = x1 * s + y2 * c + y;
    }

    _particleBox = Rect(left, bottom, right - left, top - bottom);

    bool anyShows = false;
    for (int i = 0; i < n; ++i) {
        const float alpha = p.colorA[i];
        Color4B color;
        // With this flag set the colour is multiplied by alpha before it becomes bytes: red 1 at
        // alpha 0.5 is stored as 127.
        if (_opacityModifyRGB) {
            color = Color4B(channelByte(p.colorR[i] * alpha), channelByte(p.colorG[i] * alpha),
                            channelByte(p.colorB[i] * alpha), channelByte(alpha));
        } else {
            color = Color4B(channelByte(p.colorR[i]), channelByte(p.colorG[i]), channelByte(p.colorB[i]),
                            channelByte(alpha));
        }
        quads[i].tl.colors = color;
        quads[i].bl.colors = color;
        quads[i].tr.colors = color;
        quads[i].br.colors = color;
        // Tests the stored byte, not the float, so an alpha below 1/255 counts as not showing.
        anyShows |= color.a != 0;
    }
    _anyParticleShows = anyShows;
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Without a texture (a list whose image was not found) or a program
    // there is nothing to draw with.
    if (_particleCount <= 0 || !_texture || !_glProgramState || !renderer)
        return;
    // Particles keep their own colours: the node's opacity plays no part.
    const bool transparent =
        !_anyParticleShows &&
        renderer->mayLeaveOutTransparent(_glProgramState->getGLProgram(), _blendFunc, _opacityModifyRGB);
    // The transparency shortcut needs the renderer's consent, because with some blend functions or
    // programs a zero alpha can still change the picture. The box is in node space, hence the
    // transform passed along with it.
    if (transparent || !Renderer::checkVisibility(Camera::getCullingView(), transform, _particleBox)) {
        renderer->addSkippedDrawable();
        return;
    }
    _quadCommand.init(_globalZOrder, _texture, _glProgramState, _blendFunc, _quads, _particleCount, transform,
                      flags);
    renderer->addCommand(&_quadCommand);
}

} // namespace ember
