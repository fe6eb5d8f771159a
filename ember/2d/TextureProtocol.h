// What draws with one texture and a blend function: sprites, batch nodes,
// atlas nodes, particle systems.
#pragma once

#include "ember/2d/Layer.h" // BlendProtocol

namespace ember {

class Texture2D;

class TextureProtocol : public BlendProtocol
{
public:
    ~TextureProtocol() override = default;
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace ember
