#include "game/world/WorldMapSea.h"

#include <new>

#include "ember/2d/Sprite.h"
#include "game/world/OpenSea.h"

namespace {

// How far the open sea reaches beyond the map, in map points: more than the
// widest design width at the smallest zoom, past any drag or glide.
constexpr float kOpenSeaReach = 8192.0f;

} // namespace

WorldMapSea* WorldMapSea::create(ember::Sprite* map)
{
    auto* sea = new (std::nothrow) WorldMapSea();
    if (sea && sea->initAround(map)) {
        sea->autorelease();
        return sea;
    }
    delete sea;
    return nullptr;
}

bool WorldMapSea::initAround(ember::Sprite* map)
{
    if (!map || !Layer::init()) return false;
    ember::Sprite* sea = makeOpenSea(map, kOpenSeaReach);
    if (!sea) return false;
    sea->setName("worldmap.sea");
    // Stands in for the map picture, so that the sea lies in its place.
    ember::Node* picture = ember::Node::create();
    picture->setAnchorPoint(map->getAnchorPoint());
    picture->setContentSize(map->getContentSize());
    picture->setPosition(map->getPosition());
    picture->addChild(sea);
    addChild(picture);
    return true;
}

void WorldMapSea::visit(ember::Renderer* renderer, const ember::Mat4& parentTransform, uint32_t parentFlags)
{
    _clip.around(renderer, *this, [&] { Layer::visit(renderer, parentTransform, parentFlags); });
}
