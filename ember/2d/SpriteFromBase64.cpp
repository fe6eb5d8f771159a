/*
 * Turns base64 text into a sprite: text to bytes, bytes to an Image, Image to a texture. Both
 * public functions share the decoding step and differ in where the texture lives. The cached one
 * asks the texture cache first, so for a key already present the text is not even looked at; the
 * other builds a new texture on every call.
 */
#include "ember/2d/SpriteFromBase64.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Base64.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

namespace ember::utils {

namespace {

// The decoded image, or null; the caller releases it.
Image* imageFromBase64(const char* base64String)
{
    if (!base64String) return nullptr;
    const std::size_t length = std::strlen(base64String);
    // The decoder takes its length as an unsigned int; where that has 32 bits, the cast below
    // would turn 4294967296 into 0.
    if (length > std::numeric_limits<unsigned int>::max()) return nullptr;

    unsigned char* decoded = nullptr;
    const unsigned int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(base64String),
                                                    static_cast<unsigned int>(length), &decoded);
    auto* image = new (std::nothrow) Image();
    const bool ok = image && decoded && decodedLength > 0 && image->initWithImageData(decoded, decodedLength);
    // Freed before the outcome is checked, so success and failure alike give the buffer back; free
    // accepts null.
    std::free(decoded);
    if (!ok) {
        if (image) image->release();
        return nullptr;
    }
    return image;
}

} // namespace

Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key)
{
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    if (!cache || !key) return nullptr;

    Texture2D* texture = cache->getTextureForKey(key);
    if (!texture) {
        Image* image = imageFromBase64(base64String);
        if (!image) return nullptr;
        texture = cache->addImage(image, key);
        // Drops the reference from new on both outcomes, before a failed addImage returns.
        image->release();
        if (!texture) return nullptr;
    }
    return Sprite::createWithTexture(texture);
}

Sprite* createSpriteFromBase64(const char* base64String)
{
    Image* image = imageFromBase64(base64String);
    if (!image) return nullptr;

    auto* texture = new (std::nothrow) Texture2D();
    Sprite* sprite = nullptr;
    if (texture && texture->initWithImage(image)) {
        texture->setAliasTexParameters();
        sprite = Sprite::createWithTexture(texture);
    }
    image->release();
    if (texture) texture->release();
    return sprite;
}

} // namespace ember::utils
