// The ground the board draws: the three map pieces, each showing only what
// the one over it leaves bare, and around them the ground beyond
// (GroundLayout.h), so that wherever the camera goes the window shows
// ground and no pixel of it is drawn twice (a software rasteriser pays for
// every one).
#include <new>

#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/GroundLayout.h"

namespace {

// The sprite shows only these parts of its picture (in its points from
// the bottom left).
void showParts(ember::Sprite* sprite, const std::vector<ember::Rect>& parts)
{
    const ember::Size size = sprite->getContentSize();
    if (parts.empty() || size.width <= 0 || size.height <= 0) return;
    const ember::V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    // The quad's texture coordinates at a point of the picture.
    auto vertexAt = [&](float x, float y) {
        const float u = x / size.width, v = y / size.height;
        ember::V3F_C4B_T2F vertex;
        vertex.vertices = {x, y, 0.0f};
        vertex.colors = quad.bl.colors;
        vertex.texCoords = {quad.bl.texCoords.u + u * (quad.br.texCoords.u - quad.bl.texCoords.u) +
                                v * (quad.tl.texCoords.u - quad.bl.texCoords.u),
                            quad.bl.texCoords.v + u * (quad.br.texCoords.v - quad.bl.texCoords.v) +
                                v * (quad.tl.texCoords.v - quad.bl.texCoords.v)};
        return vertex;
    };
    const std::size_t count = parts.size();
    auto* vertices = new (std::nothrow) ember::V3F_C4B_T2F[4 * count];
    auto* indices = new (std::nothrow) unsigned short[6 * count];
    if (!vertices || !indices || 4 * count > 65535) {
        delete[] vertices;
        delete[] indices;
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const ember::Rect& r = parts[k];
        vertices[4 * k] = vertexAt(r.getMinX(), r.getMinY());
        vertices[4 * k + 1] = vertexAt(r.getMaxX(), r.getMinY());
        vertices[4 * k + 2] = vertexAt(r.getMaxX(), r.getMaxY());
        vertices[4 * k + 3] = vertexAt(r.getMinX(), r.getMaxY());
        const auto first = static_cast<unsigned short>(4 * k);
        const unsigned short corners[6] = {0, 1, 2, 0, 2, 3};
        for (int c = 0; c < 6; ++c) indices[6 * k + c] = static_cast<unsigned short>(first + corners[c]);
    }
    ember::PolygonInfo shown;
    shown.setTriangles({vertices, indices, static_cast<int>(4 * count), static_cast<int>(6 * count)});
    shown.rect = ember::Rect(0, 0, size.width, size.height);
    sprite->setPolygonInfo(shown);
}

} // namespace

void BattleBoard::drawUncoveredPart(ember::Sprite* piece)
{
    // The piece over this one lies a step left and down: a strip on the
    // right and a block above are bare, each meeting the cover a pixel
    // inside it, so that no column or row between the two is left out.
    const ember::Size size = piece->getContentSize();
    const float coverRight = size.width - kMapPieceStepX - 1.0f;
    const float coverTop = size.height - kMapPieceStepY - 1.0f;
    if (coverRight <= 0.0f || coverTop <= 0.0f) return;
    showParts(piece, {ember::Rect(coverRight, 0, size.width - coverRight, size.height),
                      ember::Rect(0, coverTop, coverRight, size.height - coverTop)});
}

void BattleBoard::layGroundBeyondPieces(const std::string& mapFile, const std::string& fieldFile)
{
    ember::Sprite* field = art.sprite(fieldFile);
    const ember::Size fieldSize = field->getContentSize();
    GroundPlan plan;
    plan.picture = nextMapPiece ? nextMapPiece->getContentSize() : ember::Size::ZERO;
    if (plan.picture.width <= 0 || plan.picture.height <= 0) return;
    plan.step = ember::Vec2(kMapPieceStepX, kMapPieceStepY);
    plan.firstPiece = nextMapPiece->getPosition() - plan.step - ember::Vec2(plan.picture.width / 2, 0);
    plan.fieldMargin = (fieldSize.width - kMapPieceStepX) / 2;
    // A drag reaches until the bounds' far edge meets the window's near
    // one; the scroll between waves stays inside that.
    const float scale = getScale() > 0 ? getScale() : 1.0f;
    const ember::Size window = getContentSize() / scale;
    plan.reach = ember::Rect(-window.width, -window.height, kCameraBoundsWidth + 2 * window.width,
                             kCameraBoundsHeight + 2 * window.height);
    const GroundLayout layout = layGround(plan);

    auto lay = [this](ember::Sprite* sprite, const GroundCopy& copy) {
        sprite->setAnchorPoint(ember::Vec2::ZERO);
        sprite->setPosition(copy.origin);
        showParts(sprite, copy.parts);
        addChild(sprite, kGroundBeyondZ);
    };
    // A field picture of the wrong size is not this board's: only the
    // chain goes on then.
    const bool fieldFits = fieldSize.width >= kMapPieceStepX && fieldSize.height >= kMapPieceStepY &&
                           fieldSize.height - kMapPieceStepY == fieldSize.width - kMapPieceStepX;
    for (std::size_t k = 0; fieldFits && k < layout.field.size(); ++k) lay(k == 0 ? field : art.sprite(fieldFile),
                                                                            layout.field[k]);
    for (const GroundCopy& copy : layout.chain) lay(art.sprite(mapFile), copy);
}
