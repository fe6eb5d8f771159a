/*
 * Reaches the director on behalf of font and label code, falling back to a scale of 1 without one.
 * A missing director or texture cache ends in the same null and log line as a failed load.
 */
#include "ember/2d/text/TextSupport.h"

#include "ember/2d/Director.h"
#include "ember/base/Log.h"
#include "ember/renderer/TextureCache.h"

namespace ember::text {

float contentScaleFactor()
{
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

Texture2D* loadCachedTexture(const std::string& path, const char* who)
{
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    Texture2D* texture = cache ? cache->addImage(path) : nullptr;
    if (!texture) log("%s: the image \"%s\" cannot be loaded", who, path.c_str());
    return texture;
}

} // namespace ember::text
