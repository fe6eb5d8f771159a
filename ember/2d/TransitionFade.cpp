#include "ember/2d/TransitionFade.h"

#include <new>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Layer.h"

namespace ember {

TransitionFade* TransitionFade::create(float duration, Scene* scene)
{
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    auto* transition = new (std::nothrow) TransitionFade();
    if (transition && transition->initWithDuration(duration, scene, color))
    {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color)
{
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _color = Color4B(color.r, color.g, color.b, 0);
    return true;
}

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();

    LayerColor* layer = LayerColor::create(_color);
    if (!layer)
    {
        // Without the covering layer, cut straight to the incoming scene
        // rather than leave input off for good.
        hideOutShowIn();
        finish();
        return;
    }
    _inScene->setVisible(false);
    addChild(layer, kFadeLayerZOrder, kSceneFade);
    Node* fade = getChildByTag(kSceneFade);

    const float half = _duration / 2.0f;
    fade->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                     FadeOut::create(half), CallFunc::create([this] { finish(); })));
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    // With its clean-up: a fade cut short (the director ended mid-way) must
    // not leave its actions holding the layer.
    removeChildByTag(kSceneFade, true);
}

} // namespace ember
