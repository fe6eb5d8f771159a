// Loading an emitter from its property-list description.
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "ember/2d/Director.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/base/Base64.h"
#include "ember/base/Log.h"
#include "ember/base/ZipUtils.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/Image.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

namespace {

// Missing keys read as an empty value.
const Value& valueOf(const ValueMap& dictionary, const char* key)
{
    // The result refers into the dictionary or to the shared Value::Null, so it must not outlive
    // the dictionary. A lookup with find leaves the dictionary unchanged when the key is absent.
    const auto found = dictionary.find(key);
    return found != dictionary.end() ? found->second : Value::Null;
}

float floatOf(const ValueMap& dictionary, const char* key)
{
    return valueOf(dictionary, key).asFloat();
}

int intOf(const ValueMap& dictionary, const char* key)
{
    return valueOf(dictionary, key).asInt();
}

// The directory part of a name, "/" included; "" without one.
std::string directoryOf(const std::string& name)
{
    // "fx/fire.plist" gives "fx/" and "fire.plist" gives "". Keeping the slash lets
    // textureNameForDirectory join names by plain concatenation.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The base64 and inflate buffers are released with free, so the default deleter of unique_ptr,
// which uses delete, would not match them.
struct FreeDeleter
{
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocBytes = std::unique_ptr<unsigned char, FreeDeleter>;

// Lists kept by keepList, by full path.
std::unordered_map<std::string, ValueMap>& keptLists()
{
    // Built on first use, so the map is ready whenever the first caller arrives. Nothing here
    // locks it: keeping, forgetting and loading lists belong on one thread.
    static std::unordered_map<std::string, ValueMap> lists;
    return lists;
}

// Restores the file utilities' not-found notices when the lookup ends.
class QuietFileLookup
{
public:
    // The earlier setting is remembered rather than assumed to be on, so a caller who had already
    // silenced the notices keeps them silenced. With null file utilities the object does nothing.
    explicit QuietFileLookup(FileUtils* files) : _files(files), _was(files ? files->isPopupNotify() : false)
    {
        if (_files)
            _files->setPopupNotify(false);
    }
    ~QuietFileLookup()
    {
        if (_files)
            _files->setPopupNotify(_was);
    }
    // A copy would restore the setting a second time, possibly after someone else had changed it.
    QuietFileLookup(const QuietFileLookup&) = delete;
    QuietFileLookup& operator=(const QuietFileLookup&) = delete;

private:
    FileUtils* _files;
    bool _was;
};

} // namespace

// Resolves the name to a full path, prefers a kept list over reading the file, and ends in
// initWithDictionary on either route. The directory comes from the name as the caller wrote it,
// not from the resolved path, so texture names are joined to the caller's spelling.
bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files) {
        log("ParticleSystem: no file utilities to load \"%s\"", plistFile.c_str());
        return false;
    }
    // A list that is missing, unreadable or empty reads as an empty
    // dictionary: a working system of capacity 0 that never shows a particle
    // (callers do not check for a null system).
    _plistFile = files->fullPathForFilename(plistFile);
    if (!_plistFile.empty()) {
        const auto kept = keptLists().find(_plistFile);
        // The dictionary is passed by reference straight out of the map, so the kept lists must
        // not be cleared while this load runs. Changes to the file are not seen until
        // forgetKeptLists is called.
        if (kept != keptLists().end()) return initWithDictionary(kept->second, directoryOf(plistFile));
    }
    ValueMap dictionary;
    if (_plistFile.empty() || !files->isFileExist(_plistFile)) {
        log("ParticleSystem: cannot find particle file \"%s\"; an empty system stands in", plistFile.c_str());
    } else {
        dictionary = files->getValueMapFromFile(_plistFile);
        if (dictionary.empty())
            log("ParticleSystem: \"%s\" describes no emitter; an empty system stands in", _plistFile.c_str());
    }
    return initWithDictionary(dictionary, directoryOf(plistFile));
}

// Parses a list ahead of time so that later calls of initWithFile skip the reading. A list already
// kept is not read again and counts as success. An empty one is refused, so initWithFile goes back
// to the file for it.
bool ParticleSystem::keepList(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    // Null file utilities also give an empty path, so the one test below covers both cases and
    // files can be used freely after it.
    const std::string fullPath = files ? files->fullPathForFilename(plistFile) : std::string();
    if (fullPath.empty()) return false;
    if (keptLists().count(fullPath)) return true;
    ValueMap dictionary = files->getValueMapFromFile(fullPath);
    if (dictionary.empty()) return false;
    keptLists().emplace(fullPath, std::move(dictionary));
    return true;
}

void ParticleSystem::forgetKeptLists()
{
    // Loading copies the values out of a list, so systems initialised earlier do not depend on the
    // entries dropped here.
    keptLists().clear();
}

// The emitter comes first because it sets the capacity and, in ParticleSystemQuad, allocates the
// quads into which setTexture then writes texture coordinates. When either step fails the system
// may be half filled in and should be discarded, as ParticleSystemQuad::create does.
bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& directory)
{
    if (!initEmitterWithDictionary(dictionary))
        return false;
    if (!loadTexture(dictionary, directory))
        return false;
    // Null is tested before the conversion because an absent key means 1, while a stored 0 has to
    // stay 0.
    const Value& flipped = valueOf(dictionary, "yCoordFlipped");
    setYCoordFlipped(flipped.isNull() ? 1 : flipped.asInt());
    return true;
}

bool ParticleSystem::initEmitterWithDictionary(const ValueMap& dictionary)
{
    // The call is virtual, so a subclass sizes its own buffers here, before the remaining fields
    // are read.
    const Value& maxParticles = valueOf(dictionary, "maxParticles");
    if (!initWithTotalParticles(maxParticles.asInt()))
        return false;

    // A non-empty name changes how some numbers further down are read: the source blend factor and
    // three of the radius fields.
    _configName = valueOf(dictionary, "configName").asString();
    const bool configured = !_configName.empty();

    _angle = floatOf(dictionary, "angle");
    _angleVar = floatOf(dictionary, "angleVariance");
    _duration = floatOf(dictionary, "duration");

    const Value& source = valueOf(dictionary, "blendFuncSource");
    // With a configuration name the source factor is read as a float and then turned into an
    // integer. The destination factor is read as an integer in both cases.
    _blendFunc.src = static_cast<GLenum>(configured ? Value(source.asFloat()).asInt() : source.asInt());
    _blendFunc.dst = static_cast<GLenum>(intOf(dictionary, "blendFuncDestination"));

    _startColor = Color4F(floatOf(dictionary, "startColorRed"), floatOf(dictionary, "startColorGreen"),
                          floatOf(dictionary, "startColorBlue"), floatOf(dictionary, "startColorAlpha"));
    _startColorVar =
        Color4F(floatOf(dictionary, "startColorVarianceRed"), floatOf(dictionary, "startColorVarianceGreen"),
                floatOf(dictionary, "startColorVarianceBlue"), floatOf(dictionary, "startColorVarianceAlpha"));
    _endColor = Color4F(floatOf(dictionary, "finishColorRed"), floatOf(dictionary, "finishColorGreen"),
                        floatOf(dictionary, "finishColorBlue"), floatOf(dictionary, "finishColorAlpha"));
    _endColorVar =
        Color4F(floatOf(dictionary, "finishColorVarianceRed"), floatOf(dictionary, "finishColorVarianceGreen"),
                floatOf(dictionary, "finishColorVarianceBlue"), floatOf(dictionary, "finishColorVarianceAlpha"));

    _startSize = floatOf(dictionary, "startParticleSize");
    _startSizeVar = floatOf(dictionary, "startParticleSizeVariance");
    _endSize = floatOf(dictionary, "finishParticleSize");
    _endSizeVar = floatOf(dictionary, "finishParticleSizeVariance");

    // The list places the node itself; sourcePosition stays at the origin.
    setPosition(floatOf(dictionary, "sourcePositionx"), floatOf(dictionary, "sourcePositiony"));
    _posVar = Vec2(floatOf(dictionary, "sourcePositionVariancex"), floatOf(dictionary, "sourcePositionVariancey"));

    _startSpin = floatOf(dictionary, "rotationStart");
    _startSpinVar = floatOf(dictionary, "rotationStartVariance");
    _endSpin = floatOf(dictionary, "rotationEnd");
    _endSpinVar = floatOf(dictionary, "rotationEndVariance");

    // Only the keys of the chosen mode are read; fields belonging to the other mode keep whatever
    // they held.
    const int emitterType = intOf(dictionary, "emitterType");
    if (emitterType == static_cast<int>(Mode::GRAVITY)) {
        _emitterMode = Mode::GRAVITY;
        _gravity = Vec2(floatOf(dictionary, "gravityx"), floatOf(dictionary, "gravityy"));
        _speed = floatOf(dictionary, "speed");
        _speedVar = floatOf(dictionary, "speedVariance");
        _radialAccel = floatOf(dictionary, "radialAcceleration");
        _radialAccelVar = floatOf(dictionary, "radialAccelVariance");
        _tangentialAccel = floatOf(dictionary, "tangentialAcceleration");
        _tangentialAccelVar = floatOf(dictionary, "tangentialAccelVariance");
        _rotationIsDir = valueOf(dictionary, "rotationIsDir").asBool();
    } else if (emitterType == static_cast<int>(Mode::RADIUS)) {
        _emitterMode = Mode::RADIUS;
        // Lists that name their configuration store these three as whole
        // numbers.
        auto configuredFloat = [&](const char* key) {
            return configured ? static_cast<float>(intOf(dictionary, key)) : floatOf(dictionary, key);
        };
        // The particle starts at maxRadius and ends at minRadius. The variances are read as floats
        // whether or not the list names a configuration.
        _startRadius = configuredFloat("maxRadius");
        _startRadiusVar = floatOf(dictionary, "maxRadiusVariance");
        _endRadius = configuredFloat("minRadius");
        _endRadiusVar = floatOf(dictionary, "minRadiusVariance");
        _rotatePerSecond = configuredFloat("rotatePerSecond");
        _rotatePerSecondVar = floatOf(dictionary, "rotatePerSecondVariance");
    } else {
        // By now the capacity, colours, sizes and position have already been overwritten, so a
        // false result does not mean the system is unchanged.
        log("ParticleSystem: emitter type %d is neither 0 (gravity) nor 1 (radius)", emitterType);
        return false;
    }

    _life = floatOf(dictionary, "particleLifespan");
    _lifeVar = floatOf(dictionary, "particleLifespanVariance");
    // Derived from the capacity and the lifespan, so it has to follow both.
    // ParticleSystemQuad::setTotalParticles works it out again in the same way when the capacity
    // changes.
    _emissionRate = emissionRateFor(_totalParticles, _life);
    return true;
}

// Makes a texture name point into the list's own directory. With directory "fx/", "fire.png" and
// "art/fire.png" both become "fx/fire.png", while "fx/fire.png" is returned as it is. An empty
// directory or an empty name leaves the name alone, so an empty result still means that no file is
// named.
std::string ParticleSystem::textureNameForDirectory(const std::string& textureName, const std::string& directory)
{
    if (directory.empty() || textureName.empty())
        return textureName;
    const size_t slash = textureName.rfind('/');
    if (slash == std::string::npos)
        return directory + textureName;
    // The whole directory part is compared, not just a prefix: with "fx/", the name "fx/sub/a.png"
    // does not match and becomes "fx/a.png".
    if (textureName.compare(0, slash + 1, directory) != 0)
        return directory + textureName.substr(slash + 1);
    return textureName;
}

// Undoes the layers in turn: base64 text, then a gzip or zlib stream, then an image format. The
// caller owns the returned image and must release it; null means that one of the steps failed.
Image* ParticleSystem::decodeEmbeddedImage(const std::string& base64Data)
{
    unsigned char* decodedBytes = nullptr;
    const unsigned int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(base64Data.data()),
                                                    static_cast<unsigned int>(base64Data.size()), &decodedBytes);
    // Ownership is taken before the checks, so the buffer is freed on the early returns too, even
    // when a buffer came back with length 0.
    const MallocBytes decoded(decodedBytes);
    if (!decoded || decodedLength == 0) {
        log("ParticleSystem: the embedded texture is not base64 data");
        return nullptr;
    }

    unsigned char* inflatedBytes = nullptr;
    // The length is signed, so a negative result is turned away together with 0 below.
    const ssize_t inflatedLength = ZipUtils::inflateMemory(decoded.get(), decodedLength, &inflatedBytes);
    const MallocBytes inflated(inflatedBytes);
    if (!inflated || inflatedLength <= 0) {
        log("ParticleSystem: the embedded texture is not a gzip or zlib stream");
        return nullptr;
    }

    auto* image = new (std::nothrow) Image();
    if (!image)
        return nullptr;
    if (!image->initWithImageData(inflated.get(), inflatedLength)) {
        log("ParticleSystem: the embedded texture is not a readable image");
        image->release();
        return nullptr;
    }
    return image;
}

// Tries the named file first and falls back on the image embedded in the list. Having neither
// counts as success, but embedded data that cannot be turned into a texture fails the load.
bool ParticleSystem::loadTexture(const ValueMap& dictionary, const std::string& directory)
{
    // Cleared up front so that a value from an earlier load does not linger when no texture is
    // set.
    _opacityModifyRGB = false;

    const std::string textureName =
        textureNameForDirectory(valueOf(dictionary, "textureFileName").asString(), directory);
    const Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;

    if (!textureName.empty() && cache) {
        Texture2D* texture = nullptr;
        {
            // The inner scope restores the notices before setTexture runs. A file that is not
            // found is no error at this point, since the embedded image may still supply the
            // texture.
            QuietFileLookup quiet(FileUtils::getInstance());
            texture = cache->addImage(textureName);
        }
        if (texture) {
            setTexture(texture);
            return true;
        }
    }

    const std::string data = valueOf(dictionary, "textureImageData").asString();
    if (data.empty())
        return true; // no texture; the system still runs, it just draws nothing

    Image* image = decodeEmbeddedImage(data);
    if (!image)
        return false;
    // The key joins the list's path to the texture name, so images embedded in two different lists
    // under one texture name get separate cache entries.
    Texture2D* texture = cache ? cache->addImage(image, _plistFile + textureName) : nullptr;
    // Gives up the reference from decodeEmbeddedImage whether or not a texture was made, and so
    // ahead of the check.
    image->release();
    if (!texture) {
        log("ParticleSystem: cannot make a texture of the embedded image of \"%s\"", _plistFile.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

} // namespace ember
