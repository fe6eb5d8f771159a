#include "ember/2d/TransitionCrossFade.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <new>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Layer.h"
#include "ember/2d/RenderTexture.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"

namespace ember {

namespace {

// A window-sized capture target, centred on the window.
RenderTexture* makeCaptureTarget(const Size& window)
{
    RenderTexture* target = RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height),
                                                  PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (!target) return nullptr;
    const Vec2 centre(0.5f, 0.5f);
    target->getSprite()->setAnchorPoint(centre);
    target->setPosition(window.width / 2.0f, window.height / 2.0f);
    target->setAnchorPoint(centre);
    return target;
}

void capture(RenderTexture* target, Scene* scene)
{
    target->begin();
    scene->visit();
    target->end();
}

} // namespace

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionCrossFade();
    if (transition && transition->initWithDuration(duration, scene))
    {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

void TransitionCrossFade::onEnter()
{
    TransitionScene::onEnter();
    _capturedScenes = false;

    const Director* director = Director::getInstance();
    const Size window = director ? director->getWinSize() : Size();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    // Both targets first, so that a failure leaves no half-queued capture.
    RenderTexture* inTexture = layer ? makeCaptureTarget(window) : nullptr;
    RenderTexture* outTexture = inTexture ? makeCaptureTarget(window) : nullptr;
    if (!outTexture)
    {
        // Without the pictures there is nothing to blend: cut over now rather
        // than never finish and leave input off for good.
        log("TransitionCrossFade: the scenes cannot be captured; switching without the cross-fade");
        hideOutShowIn();
        finish();
        return;
    }

    capture(inTexture, _inScene);
    capture(outTexture, _outScene);

    inTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    outTexture->getSprite()->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});

    layer->addChild(inTexture);
    // Added last, so drawn on top.
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);

    // Added paused (the sprite is not running yet); entering the layer below
    // starts it.
    outTexture->getSprite()->runAction(Sequence::create(FadeTo::create(_duration, 0),
                                                        CallFunc::create([this] { hideOutShowIn(); }),
                                                        CallFunc::create([this] { finish(); })));
    addChild(layer, kFadeLayerZOrder, kSceneFade);
    _capturedScenes = true;
}

void TransitionCrossFade::onExit()
{
    // With its clean-up: a blend cut short (the director ended mid-way) must
    // not leave its actions holding the layer.
    removeChildByTag(kSceneFade, true);
    TransitionScene::onExit();
}

void TransitionCrossFade::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_capturedScenes) TransitionScene::draw(renderer, transform, flags);
}

} // namespace ember
