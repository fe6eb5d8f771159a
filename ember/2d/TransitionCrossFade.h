// Blends a still picture of the outgoing scene into a still picture of the
// incoming one, both captured into render textures when the transition
// starts; nothing in either scene moves meanwhile.
#pragma once

#include "ember/2d/TransitionScene.h"

namespace ember {

class TransitionCrossFade : public TransitionScene
{
public:
    static TransitionCrossFade* create(float duration, Scene* scene);

    // True once both scenes were captured; without the render textures the
    // transition draws the live scenes and cuts over at once.
    bool hasCapturedScenes() const { return _capturedScenes; }

    void onEnter() override;
    void onExit() override;
    // Draws nothing while the captured pictures are shown instead.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    TransitionCrossFade() = default;

private:
    bool _capturedScenes = false;
};

} // namespace ember
