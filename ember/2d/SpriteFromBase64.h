// Sprites from base64-encoded image files (built-in images of the widgets).
#pragma once

#include <string>

namespace ember {

class Sprite;

namespace utils {

// The texture is cached under `key` and made only when the key is absent.
// Null when the text does not decode to an image.
Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key);
// An uncached texture with nearest-neighbour filtering.
Sprite* createSpriteFromBase64(const char* base64String);

} // namespace utils
} // namespace ember
