// Small helpers the font and label code shares.
#pragma once

#include <string>

#include "ember/math/Colors.h"

namespace ember {

class Texture2D;

namespace text {

// The director's content scale factor (1 without a director).
float contentScaleFactor();
// The texture cache's texture for an image file, or null with a log line
// naming `who`.
Texture2D* loadCachedTexture(const std::string& path, const char* who);
inline Color4F toColor4F(const Color4B& c)
{
    return Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

} // namespace text
} // namespace ember
