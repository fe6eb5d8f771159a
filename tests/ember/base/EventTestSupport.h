#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Node.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventTouch.h"
#include "ember/base/Touch.h"

namespace ember::test {

using CallLog = std::vector<std::string>;

// Touches owned by a test: one reference each, dropped at the end.
class TouchSet
{
public:
    explicit TouchSet(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* touch = new Touch();
            touch->setTouchInfo(i, 10.0f * static_cast<float>(i), 20.0f);
            _touches.push_back(touch);
        }
    }
    ~TouchSet()
    {
        for (Touch* touch : _touches) touch->release();
    }
    TouchSet(const TouchSet&) = delete;
    TouchSet& operator=(const TouchSet&) = delete;

    Touch* operator[](size_t index) const { return _touches[index]; }
    const std::vector<Touch*>& all() const { return _touches; }

private:
    std::vector<Touch*> _touches;
};

// Dispatches one touch event of the given phase, as the GL view would.
inline void dispatchTouches(EventDispatcher* dispatcher, EventTouch::EventCode code, const std::vector<Touch*>& touches)
{
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    dispatcher->dispatchEvent(&event);
}

// The director's own dispatcher, enabled, with a running scene.
class RunningSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
        ASSERT_EQ(director->getRunningScene(), scene);
    }
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }

    // A child of `parent` with the given local z-order, running when the parent is.
    Node* addNode(Node* parent, int localZ = 0)
    {
        Node* node = Node::create();
        parent->addChild(node, localZ);
        return node;
    }

    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    CallLog calls;
};

} // namespace ember::test
