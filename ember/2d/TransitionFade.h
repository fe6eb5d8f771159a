// Fades the outgoing scene to a colour (black by default) during the first
// half, swaps the scenes while the colour covers them, and fades the
// incoming scene in during the second half.
#pragma once

#include "ember/2d/TransitionScene.h"
#include "ember/math/Colors.h"

namespace ember {

class TransitionFade : public TransitionScene
{
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);

    virtual bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    using TransitionScene::initWithDuration;

    // The colour's alpha is 0: the covering layer starts transparent.
    const Color4B& getFadeColor() const { return _color; }

    void onEnter() override;
    void onExit() override;

protected:
    TransitionFade() = default;

private:
    Color4B _color;
};

} // namespace ember
