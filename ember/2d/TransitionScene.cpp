/*
 * Runs the change from one scene to another as a scene of its own, holding a reference to both and
 * passing enter, exit, cleanup and drawing on to them. onEnter starts the incoming scene beside
 * the outgoing one; a later call to finish resets both and schedules setNewScene, which hands the
 * incoming scene to the director. The _inSceneTookOver flag set there tells onExit and cleanup
 * whether the change completed or was cut short.
 */
#include "ember/2d/TransitionScene.h"

#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/Log.h"
#include "ember/base/Scheduler.h"

namespace ember {

TransitionScene* TransitionScene::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionScene();
    if (transition && transition->initWithDuration(duration, scene))
    {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

TransitionScene::~TransitionScene()
{
    safeRelease(_inScene);
    safeRelease(_outScene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene)
{
    if (!scene)
    {
        log("TransitionScene: the incoming scene is null");
        return false;
    }
    if (!Scene::init()) return false;

    _duration = duration;
    _inScene = scene;
    _inScene->retain();

    Director* director = Director::getInstance();
    // The outgoing scene is whichever one the director runs at this moment, so create the
    // transition while that scene is still current.
    _outScene = director ? director->getRunningScene() : nullptr;
    // An empty scene stands in when none is running, so the other methods use _outScene without a
    // null check.
    if (!_outScene) _outScene = Scene::create();
    if (!_outScene)
    {
        safeRelease(_inScene);
        return false;
    }
    _outScene->retain();

    sceneOrder();
    return true;
}

void TransitionScene::sceneOrder()
{
    _isInSceneOnTop = true;
}

void TransitionScene::hideOutShowIn()
{
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    // Nothing may be touched while both scenes are on the screen.
    if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->setEnabled(false);
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit()
{
    Scene::onExit();
    if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->setEnabled(true);
    _outScene->onExit();
    // After the hand-over the incoming scene stays entered and only learns that the transition
    // ended; otherwise its onExit balances the call made in onEnter.
    if (_inSceneTookOver) {
        _inScene->onEnterTransitionDidFinish();
    } else {
        _inScene->onExit();
    }
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    // A transition cut short cleans up both scenes: their running actions
    // would otherwise hold them (and the action manager) for good.
    if (_isSendCleanupToScene || !_inSceneTookOver) _outScene->cleanup();
    if (!_inSceneTookOver) _inScene->cleanup();
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    Scene* const first = _isInSceneOnTop ? _outScene : _inScene;
    Scene* const second = _isInSceneOnTop ? _inScene : _outScene;
    first->visit(renderer, transform, flags);
    second->visit(renderer, transform, flags);
}

void TransitionScene::finish()
{
    for (Scene* scene : {_inScene, _outScene})
    {
        scene->setVisible(scene == _inScene);
        scene->setPosition(0.0f, 0.0f);
        scene->setScale(1.0f);
        scene->setRotation(0.0f);
        scene->setAdditionalTransform(nullptr);
    }
    // Not from inside the action step that called this.
    schedule(schedule_selector(&TransitionScene::setNewScene), 0.0f);
}

void TransitionScene::setNewScene(float /*delta*/)
{
    unschedule(schedule_selector(&TransitionScene::setNewScene));
    Director* director = Director::getInstance();
    if (director)
    {
        // Read before replaceScene sets it anew.
        _isSendCleanupToScene = director->isSendCleanupToScene();
        // Set before replaceScene, so that onExit and cleanup find it true whenever the director
        // runs them.
        _inSceneTookOver = true;
        director->replaceScene(_inScene);
    }
    // Undoes the hiding done in finish, so the outgoing scene is not left invisible for whoever
    // shows it again.
    _outScene->setVisible(true);
}

} // namespace ember
