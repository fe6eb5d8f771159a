#include "game/world/WorldMapBlur.h"

#include <algorithm>
#include <new>

#include "ember/2d/Director.h"
#include "ember/base/Log.h"
#include "ember/math/AffineTransform.h"
#include "ember/platform/Image.h"
#include "game/ui/BoardArt.h"
#include "game/world/MaskMesh.h"
#include "game/world/MaskedSprite.h"

namespace {

// The blurred picture is a quarter of the map's size.
constexpr float kBlurScale = 4.0f;
// The mask is followed along rays to this many points on each side of the
// image, to within a level of its alpha (the image holds whole levels).
constexpr int kMaskRaysPerSide = 16;
constexpr float kMaskTolerance = 1.0f / 255.0f;

// An RGBA image's alpha at a point of the unit square ((0, 0) its bottom
// left corner), filtered linearly as a texture is.
float alphaAt(const ember::Image& image, float u, float v)
{
    const int w = image.getWidth(), h = image.getHeight();
    const float x = std::clamp(u * float(w) - 0.5f, 0.0f, float(w - 1));
    // The image's rows run from its top.
    const float y = std::clamp((1.0f - v) * float(h) - 0.5f, 0.0f, float(h - 1));
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const unsigned char* data = image.getData();
    auto at = [&](int px, int py) { return float(data[(std::size_t(py) * w + px) * 4 + 3]) / 255.0f; };
    const float below = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float above = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return below + (above - below) * fy;
}

} // namespace

WorldMapBlur* WorldMapBlur::create()
{
    auto* blur = new (std::nothrow) WorldMapBlur();
    if (blur && blur->init()) {
        blur->autorelease();
        return blur;
    }
    delete blur;
    return nullptr;
}

bool WorldMapBlur::init()
{
    if (!Layer::init()) return false;
    ember::Director* director = ember::Director::getInstance();
    const ember::Size size = director->getVisibleSize();
    const ember::Vec2 origin = director->getVisibleOrigin();
    BoardArt art(BoardArt::Mode::Full, "world map");
    art.loadSheet("ui/worldMap.plist");
    _picture = MaskedSprite::createWithSpriteFrameName("worldMap_blur.png");
    if (!_picture) {
        art.reportMissing("sprite frame", "worldMap_blur.png");
        return true;
    }
    _picture->setName("worldmap.blur");
    _picture->setPosition(size.width / 2 + origin.x + 420, size.height / 2 + origin.y + 400);
    _picture->setScale(kBlurScale);
    addChild(_picture, 1);
    return true;
}

void WorldMapBlur::visit(ember::Renderer* renderer, const ember::Mat4& parentTransform, uint32_t parentFlags)
{
    _clip.around(renderer, *this, [&] { Layer::visit(renderer, parentTransform, parentFlags); });
}

void WorldMapBlur::showThrough(const std::string& maskImage, const ember::Rect& area)
{
    if (!_picture || !getParent()) return;
    ember::Image image;
    if (!image.initWithImageFile(maskImage) || image.getRenderFormat() != ember::PixelFormat::RGBA8888 ||
        image.getWidth() < 1 || image.getHeight() < 1) {
        ember::log("world map: no masking image \"%s\"; the map shows without its blur", maskImage.c_str());
        return;
    }
    const float step = 0.5f / float(std::max(image.getWidth(), image.getHeight()));
    const MaskMesh unit = radialMaskMesh([&](float u, float v) { return alphaAt(image, u, v); }, kMaskRaysPerSide,
                                         step, kMaskTolerance);
    const ember::AffineTransform onArea{area.size.width, 0.0f, 0.0f, area.size.height, area.origin.x, area.origin.y};
    _picture->setMask(transformedMesh(unit, onArea), getParent());
}
