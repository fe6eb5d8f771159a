// A stand-in for the screen another one leaves for: as it builds it
// registers its touch and key listeners the way every screen does, and it
// counts the touches that reach it. A screen left the wrong way (the next
// one built before every listener is removed) leaves it deaf.
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/ScreenInput.h"

namespace gametest {

class ListeningLayer : public ember::Layer
{
public:
    static ListeningLayer* create(std::shared_ptr<int> touches)
    {
        auto* layer = new (std::nothrow) ListeningLayer(std::move(touches));
        if (layer && layer->init()) {
            layer->autorelease();
            return layer;
        }
        delete layer;
        return nullptr;
    }

    bool init() override
    {
        if (!Layer::init()) return false;
        _input.listen(this, 1);
        return true;
    }

    void onTouchesBegan(const std::vector<ember::Touch*>&, ember::Event*) override { ++*_touches; }

    bool leaveTo(ScreenId screen, float fadeSeconds) { return _input.leaveTo(screen, fadeSeconds); }
    void addListener(ember::EventListener* listener) { _input.addListener(listener, 1); }

private:
    explicit ListeningLayer(std::shared_ptr<int> touches) : _touches(std::move(touches)) {}

    std::shared_ptr<int> _touches;
    ScreenInput _input;
};

// Registers the stand-in for the screen; the count of touches it gets
// (over every scene built since) is returned.
inline std::shared_ptr<int> registerListeningScreen(ScreenId screen)
{
    auto touches = std::make_shared<int>(0);
    registerScreen(screen, [touches]() -> ember::Scene* {
        ember::Scene* scene = ember::Scene::create();
        if (ListeningLayer* layer = ListeningLayer::create(touches)) scene->addChild(layer);
        return scene;
    });
    return touches;
}

} // namespace gametest
