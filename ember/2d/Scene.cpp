#include "ember/2d/Scene.h"

#include <new>

#include "ember/2d/Camera.h"
#include "ember/base/Director.h"
#include "ember/base/StringUtils.h"

namespace ember {

Scene::Scene()
{
    // A scene covers the window from its origin: with the window size as
    // content size its local transform is the identity.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The default camera and the projection-change listener that re-aims it
    // arrive with the renderer.
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene() = default;

Scene* Scene::create()
{
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init())
    {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene* Scene::createWithSize(const Size& size)
{
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->initWithSize(size))
    {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init()
{
    Director* director = Director::getInstance();
    return initWithSize(director ? director->getWinSize() : Size::ZERO);
}

bool Scene::initWithSize(const Size& size)
{
    setContentSize(size);
    return true;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", getTag());
}

void Scene::stepPhysicsAndNavigation(float /*deltaTime*/)
{
    // The physics and navigation hooks are stepped here once they exist.
}

} // namespace ember
