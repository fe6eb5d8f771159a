// How the shell's screens are made: the layer allocated, initialised and
// autoreleased (null, the layer deleted, when init fails), and a new scene
// holding it (null when the layer cannot be made, so that the screen
// router keeps the scene it has); where the visible area lies, and the
// picture in its middle that the logo, splash and exit screens show.
#pragma once

#include <new>
#include <string>

#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"

namespace ember {
class Sprite;
}

template <typename ScreenLayer>
ScreenLayer* createScreenLayer()
{
    auto* layer = new (std::nothrow) ScreenLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

template <typename ScreenLayer>
ember::Scene* createSceneWithLayer()
{
    ScreenLayer* layer = ScreenLayer::create();
    if (!layer) return nullptr;
    ember::Scene* scene = ember::Scene::create();
    if (scene) scene->addChild(layer);
    return scene;
}

// The centre of the visible part of the design area.
inline ember::Vec2 visibleCentre()
{
    ember::Director* director = ember::Director::getInstance();
    const ember::Size size = director->getVisibleSize();
    return director->getVisibleOrigin() + ember::Vec2(size.width / 2.0f, size.height / 2.0f);
}

// Adds the image at the visible centre (z-order 0); a missing image is
// logged under `owner` and an empty sprite stands in.
ember::Sprite* addCentredPicture(ember::Node* parent, const std::string& fileName, const char* owner);
