// A sprite drawn through a fading mask that stays where it is while the
// sprite moves (a vignette fixed to the screen over a map that scrolls):
// the mask's triangles, held in an ancestor's coordinates, are brought into
// the sprite's own whenever it has moved against that ancestor, cut to its
// picture, and drawn in one pass with the picture's texture coordinates and
// the mask's alpha in their vertex colours. Beyond the picture the mask
// still darkens what lies below (the sprite stands for the masking image
// over the whole of `space` and the picture shown through it), by its
// alpha, in a pass of untextured triangles. Outside the mask's triangles
// nothing is drawn; without a mask, nothing at all.
#pragma once

#include <cstdint>
#include <vector>

#include "ember/2d/Sprite.h"
#include "ember/math/AffineTransform.h"
#include "game/world/MaskMesh.h"

class MaskedSprite : public ember::Sprite
{
public:
    // A sprite of a frame of the loaded sheets; null when none has the name.
    static MaskedSprite* createWithSpriteFrameName(const std::string& frameName);

    // The mask, its points in the coordinates of `space`, an ancestor of
    // the sprite (which holds it, so it outlives it).
    void setMask(MaskMesh mesh, ember::Node* space);

    void draw(ember::Renderer* renderer, const ember::Mat4& transform, uint32_t flags) override;

protected:
    MaskedSprite() = default;
    ~MaskedSprite() override;

private:
    // The mask's triangles in the sprite's coordinates, cut to its picture.
    void rebuild(const ember::AffineTransform& toSpace);

    MaskMesh _mask;
    ember::Node* _space = nullptr;
    // What the vertices were last built for.
    bool _built = false;
    ember::AffineTransform _builtFor;
    ember::Color4B _builtColour;
    std::vector<ember::V3F_C4B_T2F> _vertices;
    std::vector<unsigned short> _indices;
    ember::TrianglesCommand _maskedCommand;
    // The mask's triangles beyond the picture: black, by the mask's alpha.
    std::vector<ember::V3F_C4B_T2F> _beyondVertices;
    std::vector<unsigned short> _beyondIndices;
    ember::TrianglesCommand _beyondCommand;
    ember::GLProgramState* _shadeState = nullptr; // retained
};
