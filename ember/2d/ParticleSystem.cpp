/*
 * Simulates a particle emitter on the CPU, with each attribute in its own slice of one shared
 * memory block. An init call must allocate that block before anything is emitted. Each update
 * turns elapsed time into births, ages the particles, packs the survivors to the front, moves them
 * by the current mode and then calls the drawing hooks. Births, removal and movement share the
 * particle count, and living particles fill the slots below it. Rates of change are stored per
 * second at birth, so a step only multiplies them by its time.
 */
#include "ember/2d/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "ember/base/Log.h"
#include "ember/base/RandomHelper.h"
#include "ember/renderer/Texture2D.h"

namespace ember {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// A cheap generator private to one birth batch: seeded once from the
// process's engine, then one multiply-add per draw. Draws are in [-1, 1)
// with 15 bits of resolution.
class BatchRandom
{
public:
    explicit BatchRandom(std::uint32_t seed) : _state(seed) {}
    float next()
    {
        // Unsigned arithmetic wraps at 32 bits by definition, so the state needs no explicit
        // modulo.
        _state = _state * 134775813u + 1u;
        // Keeps the low 15 bits: 0 maps to -1, 16384 to 0 and 32767 to about 0.99994, so a setting
        // plus variance times a draw stays within the variance on both sides.
        return static_cast<float>(_state & 0x7FFFu) / 16384.0f - 1.0f;
    }

private:
    std::uint32_t _state;
};

} // namespace

// --- ParticleArrays ----------------------------------------------------------

float** ParticleArrays::array(int index)
{
    // The position in this table decides which slice of the block an array gets. It must list
    // exactly kArrayCount members, because bind, copyParticle and copyFrom reach the arrays
    // through it alone; an attribute left out would be neither bound nor copied.
    float** const arrays[kArrayCount] = {
        &posX,        &posY,        &startPosX, &startPosY,     &colorR,        &colorG,   &colorB,
        &colorA,      &deltaColorR, &deltaColorG, &deltaColorB, &deltaColorA,   &size,     &deltaSize,
        &rotation,    &deltaRotation, &timeToLive, &dirX,       &dirY,          &radialAccel,
        &tangentialAccel, &angle,   &angularSpeed, &radius,     &deltaRadius,
    };
    return arrays[index];
}

// Derives every array pointer from block and capacity, so it must run after either changes. With a
// capacity of 100, posX starts at float 0, posY at 100 and deltaRadius, index 24, at 2400. Without
// a block all pointers become null.
void ParticleArrays::bind()
{
    for (int i = 0; i < kArrayCount; ++i)
        *array(i) = block ? block + static_cast<size_t>(i) * static_cast<size_t>(capacity) : nullptr;
}

bool ParticleArrays::allocate(int count)
{
    // The old block goes first, so earlier particles are lost even when the new allocation fails.
    // To keep them, allocate a second object, copyFrom into it and swap.
    release();
    if (count < 0)
        return false;
    // One block for all arrays; at least one byte so that a capacity of 0
    // still counts as allocated.
    const size_t bytes = static_cast<size_t>(count) * kArrayCount * sizeof(float);
    block = static_cast<float*>(std::malloc(bytes > 0 ? bytes : 1));
    if (!block)
        return false;
    // Set before bind, which uses the capacity as the distance between arrays.
    capacity = count;
    bind();
    return true;
}

// May be called repeatedly: free accepts null, and bind then clears the array pointers so none is
// left pointing into freed memory.
void ParticleArrays::release()
{
    std::free(block);
    block = nullptr;
    capacity = 0;
    bind();
}

// Exchanges only the blocks and their capacities, with no particle data copied; both sides then
// recompute their pointers. The particle count is not held here, so the caller must keep it in
// step.
void ParticleArrays::swap(ParticleArrays& other)
{
    std::swap(block, other.block);
    std::swap(capacity, other.capacity);
    bind();
    other.bind();
}

void ParticleArrays::copyParticle(int to, int from)
{
    for (int i = 0; i < kArrayCount; ++i) {
        float* values = *array(i);
        values[to] = values[from];
    }
}

void ParticleArrays::copyFrom(const ParticleArrays& other, int count)
{
    // Clamped to both capacities so that neither side is read or written past its end.
    count = std::min({count, capacity, other.capacity});
    if (count <= 0)
        return;
    // array() is not const because it hands out addresses of members; the source is only read
    // here. The arrays are copied one at a time since differing capacities place them at different
    // offsets.
    auto& source = const_cast<ParticleArrays&>(other);
    for (int i = 0; i < kArrayCount; ++i)
        std::memcpy(*array(i), *source.array(i), static_cast<size_t>(count) * sizeof(float));
}

// --- ParticleSystem ----------------------------------------------------------

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem()
{
    if (_texture)
        _texture->release();
}

bool ParticleSystem::init()
{
    return initWithTotalParticles(150);
}

bool ParticleSystem::initWithTotalParticles(int count)
{
    // The upper limit works out as 65536 / 6 = 10922 in integer division.
    if (count < 0 || count > kMaxParticles) {
        log("ParticleSystem: %d particles is out of range (0 to %d)", count, kMaxParticles);
        return false;
    }
    _totalParticles = count;
    if (!_particles.allocate(count)) {
        log("ParticleSystem: out of memory for %d particles", count);
        return false;
    }
    _allocatedParticles = count;
    // Fresh arrays hold no particles.
    _particleCount = 0;
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _autoRemoveOnFinish = false;
    _transformSystemDirty = false;
    return true;
}

float ParticleSystem::emissionRateFor(int totalParticles, float life)
{
    if (totalParticles <= 0)
        return 0.0f;
    // Written as a negation so that a NaN life also takes this branch. In the ordinary case 150
    // particles living 3 seconds give 50 births per second.
    if (!(life > 0.0f))
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(totalParticles) / life;
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

// Clearing the emission counter drops any partly accumulated birth, so a later restart does not
// inherit it. Particles already alive are left to update, which goes on ageing them while
// inactive.
void ParticleSystem::stopSystem()
{
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

void ParticleSystem::resetSystem()
{
    _isActive = true;
    _elapsed = 0.0f;
    // Zeroing the remaining life leaves the removal to update, which takes out every particle
    // whose life is not above 0.
    std::fill_n(_particles.timeToLive, _particleCount, 0.0f);
}

void ParticleSystem::addParticles(int count)
{
    if (_paused || count <= 0)
        return;
    // The bound is the allocated capacity, not _totalParticles; update applies that limit itself
    // before calling. Excess births are dropped, not queued.
    const int room = _particles.getCapacity() - _particleCount;
    count = std::min(count, room);
    if (count <= 0)
        return;

    // The shared engine is consulted once per batch, however many particles are born.
    BatchRandom random(static_cast<std::uint32_t>(RandomHelper::getEngine()()));
    const int first = _particleCount;
    // The count is raised up front; the new particles are [first, end), and each loop below must
    // fill its attribute for that whole range because allocate leaves the memory uncleared.
    const int end = _particleCount += count;
    ParticleArrays& p = _particles;

    // Each attribute is one loop over the whole batch, drawing in this order.
    for (int i = first; i < end; ++i)
        p.timeToLive[i] = std::max(0.0f, _life + _lifeVar * random.next());
    for (int i = first; i < end; ++i)
        p.posX[i] = _sourcePosition.x + _posVar.x * random.next();
    for (int i = first; i < end; ++i)
        p.posY[i] = _sourcePosition.y + _posVar.y * random.next();

    // Lifetimes had to be drawn before this point, since the deltas divide by them. A start of 1
    // and an end of 0 over 2 seconds give -0.5 per second. A lifetime of 0 yields an infinite or
    // NaN delta, but update removes such a particle before applying it, as long as the time step
    // is not negative.
    float* const colors[4] = {p.colorR, p.colorG, p.colorB, p.colorA};
    float* const deltas[4] = {p.deltaColorR, p.deltaColorG, p.deltaColorB, p.deltaColorA};
    const float start[4] = {_startColor.r, _startColor.g, _startColor.b, _startColor.a};
    const float startVar[4] = {_startColorVar.r, _startColorVar.g, _startColorVar.b, _startColorVar.a};
    const float finish[4] = {_endColor.r, _endColor.g, _endColor.b, _endColor.a};
    const float finishVar[4] = {_endColorVar.r, _endColorVar.g, _endColorVar.b, _endColorVar.a};
    for (int c = 0; c < 4; ++c)
        for (int i = first; i < end; ++i)
            colors[c][i] = std::clamp(start[c] + startVar[c] * random.next(), 0.0f, 1.0f);
    // The end colour waits in the delta arrays until the deltas are known.
    for (int c = 0; c < 4; ++c)
        for (int i = first; i < end; ++i)
            deltas[c][i] = std::clamp(finish[c] + finishVar[c] * random.next(), 0.0f, 1.0f);
    for (int c = 0; c < 4; ++c)
        for (int i = first; i < end; ++i)
            deltas[c][i] = (deltas[c][i] - colors[c][i]) / p.timeToLive[i];

    for (int i = first; i < end; ++i)
        p.size[i] = std::max(0.0f, _startSize + _startSizeVar * random.next());
    // The marker value means the size stays constant, so the end variance is ignored too.
    // Otherwise growing from 10 to 30 over 4 seconds stores 5 per second.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        std::fill(p.deltaSize + first, p.deltaSize + end, 0.0f);
    } else {
        for (int i = first; i < end; ++i) {
            const float endSize = std::max(0.0f, _endSize + _endSizeVar * random.next());
            p.deltaSize[i] = (endSize - p.size[i]) / p.timeToLive[i];
        }
    }

    for (int i = first; i < end; ++i)
        p.rotation[i] = _startSpin + _startSpinVar * random.next();
    // Reads the start rotation, so it has to follow the loop that draws it.
    for (int i = first; i < end; ++i)
        p.deltaRotation[i] = ((_endSpin + _endSpinVar * random.next()) - p.rotation[i]) / p.timeToLive[i];

    // One reference point serves the whole batch, taken from where the emitter is at this moment.
    Vec2 reference;
    if (_positionType == PositionType::FREE)
        reference = convertToWorldSpace(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        reference = _position;
    std::fill(p.startPosX + first, p.startPosX + end, reference.x);
    std::fill(p.startPosY + first, p.startPosY + end, reference.y);

    // Only the chosen mode's arrays are written; the other mode's keep whatever the memory held.
    // Each move method must therefore read only its own mode's arrays.
    if (_emitterMode == Mode::GRAVITY) {
        for (int i = first; i < end; ++i)
            p.radialAccel[i] = _radialAccel + _radialAccelVar * random.next();
        for (int i = first; i < end; ++i)
            p.tangentialAccel[i] = _tangentialAccel + _tangentialAccelVar * random.next();
        for (int i = first; i < end; ++i) {
            const float a = (_angle + _angleVar * random.next()) * kDegreesToRadians;
            const float s = _speed + _speedVar * random.next();
            // An angle of 90 degrees at speed 100 gives a velocity of about (0, 100).
            p.dirX[i] = std::cos(a) * s;
            p.dirY[i] = std::sin(a) * s;
            if (_rotationIsDir)
                p.rotation[i] = std::atan2(p.dirY[i], p.dirX[i]) * -kRadiansToDegrees;
        }
    } else {
        for (int i = first; i < end; ++i)
            p.radius[i] = _startRadius + _startRadiusVar * random.next();
        // Angles and angular speeds are converted to radians once here, so moveRadiusMode can pass
        // them straight to cos and sin.
        for (int i = first; i < end; ++i)
            p.angle[i] = (_angle + _angleVar * random.next()) * kDegreesToRadians;
        for (int i = first; i < end; ++i)
            p.angularSpeed[i] = (_rotatePerSecond + _rotatePerSecondVar * random.next()) * kDegreesToRadians;
        if (_endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            std::fill(p.deltaRadius + first, p.deltaRadius + end, 0.0f);
        } else {
            for (int i = first; i < end; ++i) {
                const float endRadius = _endRadius + _endRadiusVar * random.next();
                p.deltaRadius[i] = (endRadius - p.radius[i]) / p.timeToLive[i];
            }
        }
    }
}

void ParticleSystem::update(float dt)
{
    if (_isActive && _emissionRate > 0.0f) {
        const float interval = 1.0f / _emissionRate;
        // Time accumulates only while there is room, so a full system does not save up births for
        // a later burst.
        if (_particleCount < _totalParticles)
            _emitCounter = std::max(0.0f, _emitCounter + dt);
        // Decided in float and clamped before converting: an unbounded rate
        // makes the quotient infinite (or NaN on an empty counter).
        const int room = std::max(0, _totalParticles - _particleCount);
        // At 50 births per second the interval is 0.02; a counter of 0.05 gives 2.5, so 2 are born
        // and 0.01 carries over. An unbounded rate makes the interval 0: a positive counter then
        // fills all the room, while 0 / 0 is NaN, fails both comparisons and emits nothing.
        const float wanted = _emitCounter / interval;
        int count = 0;
        if (wanted >= static_cast<float>(room))
            count = room;
        else if (wanted > 0.0f)
            count = static_cast<int>(wanted);
        addParticles(count);
        // Drained also while paused, so paused time is not made up later.
        if (count > 0)
            _emitCounter -= interval * static_cast<float>(count);

        _elapsed = std::max(0.0f, _elapsed + dt);
        // Tested after this step's births, so even a very short duration emits before stopping.
        if (_duration != DURATION_INFINITY && _duration < _elapsed)
            stopSystem();
    }

    float* const ttl = _particles.timeToLive;
    // Includes particles born a moment ago, which lose this full step too.
    for (int i = 0; i < _particleCount; ++i)
        ttl[i] -= dt;

    // The dead leave by having the last living particle moved into their
    // slot, so the living range stays packed from 0.
    for (int i = 0; i < _particleCount; ++i) {
        // With lives 1, 0, 2, 0 the dead particle in slot 1 first trims the dead tail, then
        // receives the particle with life 2, leaving 1, 2. The moved particle is known to be
        // alive, so the slot needs no second check.
        if (ttl[i] > 0.0f)
            continue;
        while (_particleCount > 1 && ttl[_particleCount - 1] <= 0.0f)
            --_particleCount;
        // False when the trimming already dropped slot i as part of the dead tail. The trim stops
        // at one particle, so when all are dead the last one is removed here without a copy.
        if (i < _particleCount) {
            const int last = _particleCount - 1;
            if (i != last)
                _particles.copyParticle(i, last);
            --_particleCount;
        }
        if (_particleCount == 0 && _autoRemoveOnFinish) {
            unscheduleUpdate();
            // May delete this node: nothing may follow.
            removeFromParentAndCleanup(true);
            return;
        }
    }

    if (_emitterMode == Mode::GRAVITY)
        moveGravityMode(dt);
    else
        moveRadiusMode(dt);

    // Removal came first, so the time applied to a particle stays below its life: with a life of 1
    // and steps of 0.4, deltas act at 0.4 and 0.8 and the third step removes it. Colours thus stay
    // between their clamped start and end values.
    ParticleArrays& p = _particles;
    const int n = _particleCount;
    for (int i = 0; i < n; ++i) {
        p.colorR[i] += p.deltaColorR[i] * dt;
        p.colorG[i] += p.deltaColorG[i] * dt;
        p.colorB[i] += p.deltaColorB[i] * dt;
        p.colorA[i] += p.deltaColorA[i] * dt;
    }
    for (int i = 0; i < n; ++i)
        p.size[i] = std::max(0.0f, p.size[i] + p.deltaSize[i] * dt);
    for (int i = 0; i < n; ++i)
        p.rotation[i] += p.deltaRotation[i] * dt;

    updateParticleQuads();
    // Cleared only after the quads hook, so an override can still see that the transform changed
    // since the last step.
    _transformSystemDirty = false;
    if (_visible)
        postStep();
}

// Velocity is updated before position, so the new velocity already acts in this step: from rest,
// gravity of -10 and a step of 0.1 give a velocity of -1 and a move of -0.1. The flip affects only
// the displacement, not the stored velocity.
void ParticleSystem::moveGravityMode(float dt)
{
    ParticleArrays& p = _particles;
    const float flip = static_cast<float>(_yCoordFlipped);
    for (int i = 0; i < _particleCount; ++i) {
        float radialX = 0.0f;
        float radialY = 0.0f;
        const float x = p.posX[i];
        const float y = p.posY[i];
        if (x != 0.0f || y != 0.0f) {
            const float length = std::sqrt(x * x + y * y);
            // Squares of tiny non-zero coordinates can underflow to 0, so the length is checked
            // again before dividing. Below the limit the radial direction stays zero and only
            // gravity acts.
            if (length >= 2e-37f) {
                radialX = x / length;
                radialY = y / length;
            }
        }
        // The tangent is the radial direction turned by 90 degrees: position (3, 4) gives radial
        // (0.6, 0.8) and tangential (-0.8, 0.6).
        const float tangentialX = -radialY;
        const float tangentialY = radialX;
        const float accelX = radialX * p.radialAccel[i] + tangentialX * p.tangentialAccel[i] + _gravity.x;
        const float accelY = radialY * p.radialAccel[i] + tangentialY * p.tangentialAccel[i] + _gravity.y;
        p.dirX[i] += accelX * dt;
        p.dirY[i] += accelY * dt;
        p.posX[i] += p.dirX[i] * dt * flip;
        p.posY[i] += p.dirY[i] * dt * flip;
    }
}

// Recomputes positions from angle and radius on every step, so the position drawn at birth is
// overwritten and does not shift the spiral. Angle and radius must advance before the cosine and
// sine loops read them.
void ParticleSystem::moveRadiusMode(float dt)
{
    ParticleArrays& p = _particles;
    const int n = _particleCount;
    const float flip = static_cast<float>(_yCoordFlipped);
    for (int i = 0; i < n; ++i)
        p.angle[i] += p.angularSpeed[i] * dt;
    for (int i = 0; i < n; ++i)
        p.radius[i] += p.deltaRadius[i] * dt;
    // The particle starts on the side opposite its emission angle.
    for (int i = 0; i < n; ++i)
        p.posX[i] = -std::cos(p.angle[i]) * p.radius[i];
    for (int i = 0; i < n; ++i)
        p.posY[i] = -std::sin(p.angle[i]) * p.radius[i] * flip;
}

// This and the next three overrides mark the transform as changed before passing the value on;
// update clears the mark.
void ParticleSystem::setScaleX(float scaleX)
{
    _transformSystemDirty = true;
    Node::setScaleX(scaleX);
}

void ParticleSystem::setScaleY(float scaleY)
{
    _transformSystemDirty = true;
    Node::setScaleY(scaleY);
}

void ParticleSystem::setScale(float scale)
{
    _transformSystemDirty = true;
    Node::setScale(scale);
}

void ParticleSystem::setRotation(float rotation)
{
    _transformSystemDirty = true;
    Node::setRotation(rotation);
}

// Holds one reference to the current texture, which the destructor gives back. Null is accepted
// and simply drops the old texture, leaving the blend function as it was.
void ParticleSystem::setTexture(Texture2D* texture)
{
    if (texture == _texture)
        return;
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    if (blendFunc == _blendFunc)
        return;
    _blendFunc = blendFunc;
    // May replace the function just stored: asking for premultiplied blending with a texture that
    // is not premultiplied ends up as the non-premultiplied one.
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc()
{
    if (!_texture)
        return;
    // Only premultiplied blending on a premultiplied texture turns this on; additive and custom
    // functions are kept as they are, with the flag off.
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool ParticleSystem::isBlendAdditive() const
{
    return _blendFunc == BlendFunc::ADDITIVE;
}

void ParticleSystem::setBlendAdditive(bool additive)
{
    if (additive)
        _blendFunc = BlendFunc::ADDITIVE;
    else if (!_texture || _texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    else
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

} // namespace ember
