// A letter of a label handed out by Label::getLetter: a sprite whose quad
// lives in the label's batch atlas. Moving, scaling, colouring or hiding it
// rewrites that quad; it never draws on its own.
#pragma once

#include "ember/2d/Sprite.h"

namespace ember {

class LabelLetter : public Sprite
{
public:
    static LabelLetter* create();
    // Hidden as a sprite: only its quad in the label's atlas is drawn.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    // Hides or shows the quad (drawn with alpha 0 when hidden); the node's
    // own visibility stays as it is.
    void setVisible(bool visible) override;
    bool isLetterVisible() const { return _letterVisible; }
    void draw(Renderer*, const Mat4&, uint32_t) override {}
    void updateTransform() override;
    void updateColor() override;

protected:
    LabelLetter() = default;

    bool _letterVisible = true;
};

} // namespace ember
