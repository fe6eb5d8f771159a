// How a screen's layers are made: the layer allocated, initialised and
// autoreleased (null, the layer deleted, when init fails), and a new scene
// holding it (null when the layer cannot be made, so that the screen router
// keeps the scene it has).
#pragma once

#include <new>

#include "ember/2d/Scene.h"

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
