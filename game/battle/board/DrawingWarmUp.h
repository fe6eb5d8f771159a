// A speck of every texture the fight may draw, in each blending the fight
// draws with, and a label of each style it writes in, drawn once as the
// battle first shows. A GL driver builds code for each new way of drawing
// the first time it draws with it (a software one takes tens of
// milliseconds for each): this has it build them while the screen enters
// instead of in the middle of the fight. It lies under the map, where
// nothing of it shows, and the board lets it go once it has been drawn.
#pragma once

#include "ember/2d/Node.h"

namespace ember {
class Texture2D;
}

class DrawingWarmUp : public ember::Node
{
public:
    static DrawingWarmUp* create();

    // Specks of the texture in the blending a sprite of it takes by itself
    // and additively (effects, particles).
    void addTexture(ember::Texture2D* texture);
    // A label, shrunk to a speck.
    void addLabel(ember::Node* label);

    bool drawn() const { return _drawn; }

    // Stands at the middle of the window, wherever its parent is.
    void visit(ember::Renderer* renderer, const ember::Mat4& parentTransform, uint32_t parentFlags) override;

private:
    void addSpeck(ember::Node* speck, float width, float height);

    bool _drawn = false;
};
