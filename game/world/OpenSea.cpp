#include "game/world/OpenSea.h"

#include <cmath>
#include <new>

#include "ember/2d/PolygonInfo.h"
#include "ember/2d/Sprite.h"
#include "ember/renderer/Texture2D.h"

namespace {

// The map's texture coordinates at a share of its picture: s across from
// its left edge, t up from its bottom edge.
ember::Tex2F mapTexel(const ember::V3F_C4B_T2F_Quad& quad, float s, float t)
{
    return {quad.bl.texCoords.u + s * (quad.br.texCoords.u - quad.bl.texCoords.u) +
                t * (quad.tl.texCoords.u - quad.bl.texCoords.u),
            quad.bl.texCoords.v + s * (quad.br.texCoords.v - quad.bl.texCoords.v) +
                t * (quad.tl.texCoords.v - quad.bl.texCoords.v)};
}

// How many texels lie between two texture coordinates.
float texelsBetween(const ember::Tex2F& from, const ember::Tex2F& to, const ember::Texture2D& texture)
{
    return std::hypot((to.u - from.u) * float(texture.getPixelsWide()), (to.v - from.v) * float(texture.getPixelsHigh()));
}

// A corner of a piece of sea: where it lies, and the share of the map's
// picture whose texel it shows.
struct SeaCorner
{
    float x, y, s, t;
};

} // namespace

ember::Sprite* makeOpenSea(ember::Sprite* map, float reach)
{
    ember::Texture2D* texture = map ? map->getTexture() : nullptr;
    if (!texture) return nullptr;
    const ember::V3F_C4B_T2F_Quad& quad = map->getQuad();
    const float x0 = quad.bl.vertices.x, y0 = quad.bl.vertices.y;
    const float x1 = quad.br.vertices.x, y1 = quad.tl.vertices.y;
    const float across = texelsBetween(quad.bl.texCoords, quad.br.texCoords, *texture);
    const float up = texelsBetween(quad.bl.texCoords, quad.tl.texCoords, *texture);
    if (x1 <= x0 || y1 <= y0 || across < 1.0f || up < 1.0f) return nullptr;

    // The middles of the outermost texels, which the sea repeats.
    const float left = 0.5f / across, right = 1.0f - left, bottom = 0.5f / up, top = 1.0f - bottom;
    const float farLeft = x0 - reach, farRight = x1 + reach, farDown = y0 - reach, farUp = y1 + reach;
    // Beside each edge its outermost texels drawn on outward; in each
    // corner the corner's texel. Counter-clockwise quads.
    const SeaCorner pieces[8][4] = {
        {{farLeft, y0, left, 0}, {x0, y0, left, 0}, {x0, y1, left, 1}, {farLeft, y1, left, 1}},
        {{x1, y0, right, 0}, {farRight, y0, right, 0}, {farRight, y1, right, 1}, {x1, y1, right, 1}},
        {{x0, farDown, 0, bottom}, {x1, farDown, 1, bottom}, {x1, y0, 1, bottom}, {x0, y0, 0, bottom}},
        {{x0, y1, 0, top}, {x1, y1, 1, top}, {x1, farUp, 1, top}, {x0, farUp, 0, top}},
        {{farLeft, farDown, left, bottom}, {x0, farDown, left, bottom}, {x0, y0, left, bottom}, {farLeft, y0, left, bottom}},
        {{x1, farDown, right, bottom}, {farRight, farDown, right, bottom}, {farRight, y0, right, bottom}, {x1, y0, right, bottom}},
        {{x1, y1, right, top}, {farRight, y1, right, top}, {farRight, farUp, right, top}, {x1, farUp, right, top}},
        {{farLeft, y1, left, top}, {x0, y1, left, top}, {x0, farUp, left, top}, {farLeft, farUp, left, top}},
    };
    constexpr int kPieces = 8;
    auto* vertices = new (std::nothrow) ember::V3F_C4B_T2F[kPieces * 4];
    auto* indices = new (std::nothrow) unsigned short[kPieces * 6];
    if (!vertices || !indices) {
        delete[] vertices;
        delete[] indices;
        return nullptr;
    }
    // In the sprite's own coordinates, which start at the far bottom left.
    for (int piece = 0; piece < kPieces; ++piece) {
        for (int k = 0; k < 4; ++k) {
            const SeaCorner& corner = pieces[piece][k];
            ember::V3F_C4B_T2F& vertex = vertices[piece * 4 + k];
            vertex.vertices = {corner.x - farLeft, corner.y - farDown, 0.0f};
            vertex.texCoords = mapTexel(quad, corner.s, corner.t);
        }
        const int first = piece * 4;
        const unsigned short quadIndices[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k) indices[piece * 6 + k] = static_cast<unsigned short>(first + quadIndices[k]);
    }

    ember::Sprite* sea = ember::Sprite::createWithTexture(texture);
    if (!sea) {
        delete[] vertices;
        delete[] indices;
        return nullptr;
    }
    const ember::Size size(farRight - farLeft, farUp - farDown);
    ember::PolygonInfo polygon;
    polygon.setTriangles({vertices, indices, kPieces * 4, kPieces * 6});
    polygon.rect = ember::Rect(ember::Vec2::ZERO, size);
    sea->setPolygonInfo(polygon);
    // Its box, for culling, holds all of it.
    sea->setContentSize(size);
    sea->setAnchorPoint(ember::Vec2::ZERO);
    sea->setPosition(farLeft, farDown);
    // Opaque, as the map is.
    sea->setBlendFunc(ember::BlendFunc::DISABLE);
    return sea;
}
