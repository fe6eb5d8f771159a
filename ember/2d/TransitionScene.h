// A scene the director runs for a short time between two scenes: it holds
// the outgoing and the incoming scene, draws both, animates the change with
// actions, and then asks the director to replace it by the incoming scene.
// Input is off while it runs. Subclasses supply the animation.
#pragma once

#include "ember/2d/Scene.h"

namespace ember {

class TransitionScene : public Scene
{
public:
    // Tag of the child that carries a transition's animation.
    static constexpr int kSceneFade = static_cast<int>(0xFADEFADEu);
    // Local z-order of that child, above both scenes.
    static constexpr int kFadeLayerZOrder = 2;

    // A plain transition (no animation of its own) of `duration` seconds to
    // `scene`; null when `scene` is null or allocation fails.
    static TransitionScene* create(float duration, Scene* scene);

    // Takes the director's running scene (or an empty one) as the outgoing
    // scene. False for a null incoming scene.
    virtual bool initWithDuration(float duration, Scene* scene);

    // Ends the animation: resets both scenes and hands over to the incoming
    // one at a following scheduler pass.
    void finish();
    // Incoming scene visible, outgoing scene hidden.
    void hideOutShowIn();

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    bool isInSceneOnTop() const { return _isInSceneOnTop; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    TransitionScene() = default;
    ~TransitionScene() override;

    // Decides which scene draw puts on top; by default the incoming one.
    virtual void sceneOrder();

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    // The director's flag as it was when the hand-over was asked for.
    bool _isSendCleanupToScene = false;
    // The incoming scene became the running one. When it has not (the
    // director ended mid-way, or another scene replaced this one), it leaves
    // unseen with its actions stopped, and so does the outgoing one.
    bool _inSceneTookOver = false;

private:
    void setNewScene(float delta);
};

} // namespace ember
