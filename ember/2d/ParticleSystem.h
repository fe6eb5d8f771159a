// The particle emitter: births, ages and moves particles kept in parallel
// arrays, either under gravity-like accelerations or on a spiral around the
// emitter. Drawing belongs to ParticleSystemQuad; effects are normally loaded
// from a property list (initWithFile).
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/Node.h"
#include "ember/2d/TextureProtocol.h"
#include "ember/base/Value.h"
#include "ember/renderer/Types.h"

namespace ember {

class Image;
class Texture2D;

// Something that can be started and stopped as a whole.
class PlayableProtocol
{
public:
    virtual ~PlayableProtocol() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Per-particle state, one contiguous array per attribute so that every step
// of the simulation is a tight loop over one or two arrays. The living
// particles occupy [0, count); the count belongs to the system.
class ParticleArrays
{
public:
    ParticleArrays() = default;
    ~ParticleArrays() { release(); }
    ParticleArrays(const ParticleArrays&) = delete;
    ParticleArrays& operator=(const ParticleArrays&) = delete;

    // Room for `count` particles (entries are not cleared). False, holding
    // nothing, when count is negative or memory runs out.
    bool allocate(int count);
    void release();
    void swap(ParticleArrays& other);
    // Copies particle `from` into slot `to` in every array.
    void copyParticle(int to, int from);
    // Copies particles [0, count) of `other` into the same slots here.
    void copyFrom(const ParticleArrays& other, int count);
    int getCapacity() const { return capacity; }

    float* posX = nullptr;
    float* posY = nullptr;
    float* startPosX = nullptr;
    float* startPosY = nullptr;
    float* colorR = nullptr;
    float* colorG = nullptr;
    float* colorB = nullptr;
    float* colorA = nullptr;
    float* deltaColorR = nullptr;
    float* deltaColorG = nullptr;
    float* deltaColorB = nullptr;
    float* deltaColorA = nullptr;
    float* size = nullptr;
    float* deltaSize = nullptr;
    float* rotation = nullptr;
    float* deltaRotation = nullptr;
    float* timeToLive = nullptr;
    // Gravity mode.
    float* dirX = nullptr;
    float* dirY = nullptr;
    float* radialAccel = nullptr;
    float* tangentialAccel = nullptr;
    // Radius mode.
    float* angle = nullptr;
    float* angularSpeed = nullptr;
    float* radius = nullptr;
    float* deltaRadius = nullptr;

private:
    static constexpr int kArrayCount = 25;
    float** array(int index);
    void bind();

    float* block = nullptr;
    int capacity = 0;
};

class ParticleSystem : public Node, public TextureProtocol, public PlayableProtocol
{
public:
    enum class Mode
    {
        GRAVITY = 0,
        RADIUS = 1,
    };

    // What is recorded at birth as the particle's reference point.
    enum class PositionType
    {
        FREE = 0,     // the emitter's world position: particles stay put when it moves
        RELATIVE = 1, // the emitter's position in its parent
        GROUPED = 2,  // nothing: particles move with the emitter
    };

    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;

    // The most particles one system holds: everything it shows must fit one
    // quad command.
    static constexpr int kMaxParticles = 65536 / 6;

    ~ParticleSystem() override;

    // 150 particles.
    bool init() override;
    // Allocates the arrays for `count` particles. False (with a log line) for
    // a negative count, one above kMaxParticles, or no memory.
    virtual bool initWithTotalParticles(int count);

    // Loads a property list: the file's emitter settings, its texture (a file
    // named next to the list, else the embedded image). A missing, unreadable
    // or empty file is logged and fails.
    bool initWithFile(const std::string& plistFile);
    // The same from an already parsed list; `directory` (empty, or ending in
    // "/") is where relative texture names are looked up.
    bool initWithDictionary(const ValueMap& dictionary, const std::string& directory);
    // The emitter settings only: capacity, colours, sizes, mode and life
    // span. No texture is touched, so no GL is needed.
    bool initEmitterWithDictionary(const ValueMap& dictionary);

    // Reads and parses a list once and keeps it: later loads of the same
    // file (by full path) take it from memory, so a screen can pay for its
    // effects' lists before its first frame rather than at every burst.
    // False, keeping nothing, when the file is missing or describes no
    // emitter. Main thread only.
    static bool keepList(const std::string& plistFile);
    // Forgets every kept list.
    static void forgetKeptLists();

    // Where a texture named in a list opened from `directory` is looked up.
    static std::string textureNameForDirectory(const std::string& textureName, const std::string& directory);
    // Decodes "textureImageData" (base64 of a gzip or zlib stream of an image
    // file). Null, with a log line, when any stage fails; else a new image the
    // caller releases.
    static Image* decodeEmbeddedImage(const std::string& base64Data);

    // --- running ----------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    // One simulation step.
    void update(float dt) override;
    virtual void updateWithNoTime() { update(0.0f); }

    // Emits `count` particles now (nothing while emissions are paused).
    void addParticles(int count);

    // Ends emission at once; living particles run out their time.
    void stopSystem();
    // Re-arms the emitter; every living particle dies at the next step.
    void resetSystem();
    void start() override { resetSystem(); }
    void stop() override { stopSystem(); }
    bool isFull() const { return _particleCount == _totalParticles; }
    virtual bool isActive() const { return _isActive; }

    virtual bool isPaused() const { return _paused; }
    virtual void pauseEmissions() { _paused = true; }
    virtual void resumeEmissions() { _paused = false; }

    // Run after every step; the drawing subclass writes its quads here.
    virtual void updateParticleQuads() {}
    virtual void postStep() {}

    // --- transform changes (noted for batch drawing) -----------------------
    using Node::setScale;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setRotation(float rotation) override;

    // --- texture and blending ----------------------------------------------
    Texture2D* getTexture() const override { return _texture; }
    // Retains the new texture and adapts the blend function to it.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool additive);
    void setOpacityModifyRGB(bool modify) override { _opacityModifyRGB = modify; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // --- settings -----------------------------------------------------------
    virtual bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool autoRemove) { _autoRemoveOnFinish = autoRemove; }

    virtual int getTotalParticles() const { return _totalParticles; }
    // Stores the limit; the drawing subclass also reallocates.
    virtual void setTotalParticles(int count) { _totalParticles = count; }
    int getParticleCount() const { return _particleCount; }
    const ParticleArrays& getParticles() const { return _particles; }

    // Gravity mode.
    virtual const Vec2& getGravity() const { return _gravity; }
    virtual void setGravity(const Vec2& gravity) { _gravity = gravity; }
    virtual float getSpeed() const { return _speed; }
    virtual void setSpeed(float speed) { _speed = speed; }
    virtual float getSpeedVar() const { return _speedVar; }
    virtual void setSpeedVar(float speedVar) { _speedVar = speedVar; }
    virtual float getTangentialAccel() const { return _tangentialAccel; }
    virtual void setTangentialAccel(float accel) { _tangentialAccel = accel; }
    virtual float getTangentialAccelVar() const { return _tangentialAccelVar; }
    virtual void setTangentialAccelVar(float accelVar) { _tangentialAccelVar = accelVar; }
    virtual float getRadialAccel() const { return _radialAccel; }
    virtual void setRadialAccel(float accel) { _radialAccel = accel; }
    virtual float getRadialAccelVar() const { return _radialAccelVar; }
    virtual void setRadialAccelVar(float accelVar) { _radialAccelVar = accelVar; }
    virtual bool getRotationIsDir() const { return _rotationIsDir; }
    virtual void setRotationIsDir(bool rotationIsDir) { _rotationIsDir = rotationIsDir; }

    // Radius mode.
    virtual float getStartRadius() const { return _startRadius; }
    virtual void setStartRadius(float radius) { _startRadius = radius; }
    virtual float getStartRadiusVar() const { return _startRadiusVar; }
    virtual void setStartRadiusVar(float radiusVar) { _startRadiusVar = radiusVar; }
    virtual float getEndRadius() const { return _endRadius; }
    virtual void setEndRadius(float radius) { _endRadius = radius; }
    virtual float getEndRadiusVar() const { return _endRadiusVar; }
    virtual void setEndRadiusVar(float radiusVar) { _endRadiusVar = radiusVar; }
    virtual float getRotatePerSecond() const { return _rotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { _rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return _rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { _rotatePerSecondVar = degrees; }

    // Both modes.
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    float getElapsed() const { return _elapsed; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& position) { _sourcePosition = position; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& posVar) { _posVar = posVar; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float size) { _startSize = size; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float sizeVar) { _startSizeVar = sizeVar; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float size) { _endSize = size; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float sizeVar) { _endSizeVar = sizeVar; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float spinVar) { _startSpinVar = spinVar; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float spin) { _endSpin = spin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float spinVar) { _endSpinVar = spinVar; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    // 1 or -1: -1 mirrors the motion (both axes in gravity mode, y only in
    // radius mode).
    int getYCoordFlipped() const { return _yCoordFlipped; }
    void setYCoordFlipped(int flipped) { _yCoordFlipped = flipped < 0 ? -1 : 1; }
    const std::string& getPlistFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }

    // totalParticles / life without a NaN: no particles give 0, a life span
    // of 0 (or less) an unbounded rate.
    static float emissionRateFor(int totalParticles, float life);

protected:
    ParticleSystem();

    // Drops the blend function back to what the texture's alpha needs.
    virtual void updateBlendFunc();

    bool _autoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    Vec2 _gravity;
    float _speed = 0.0f;
    float _speedVar = 0.0f;
    float _tangentialAccel = 0.0f;
    float _tangentialAccelVar = 0.0f;
    float _radialAccel = 0.0f;
    float _radialAccelVar = 0.0f;
    bool _rotationIsDir = false;

    float _startRadius = 0.0f;
    float _startRadiusVar = 0.0f;
    float _endRadius = 0.0f;
    float _endRadiusVar = 0.0f;
    float _rotatePerSecond = 0.0f;
    float _rotatePerSecondVar = 0.0f;

    ParticleArrays _particles;
    std::string _configName;
    float _emitCounter = 0.0f;
    bool _transformSystemDirty = false;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
    bool _paused = false;

private:
    bool loadTexture(const ValueMap& dictionary, const std::string& directory);
    void moveGravityMode(float dt);
    void moveRadiusMode(float dt);
};

} // namespace ember
