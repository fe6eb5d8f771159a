/*
 * Checks the size, transform and description of a new scene, and how nodes find the scene at the
 * root of their tree. Only the last test draws a frame. The director is created on first use
 * within a test and destroyed afterwards, so no window size carries over.
 */
#include "ember/2d/Scene.h"

#include <gtest/gtest.h>

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/base/AutoreleasePool.h"

namespace ember {
namespace {

class SceneTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }
};

TEST_F(SceneTest, CreateTakesTheWindowSize)
{
    // Set before create(), which takes the size the window has at that moment.
    Director::getInstance()->setWinSize(Size(960, 640));
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getContentSize(), Size(960, 640));
    // Covers the window from its origin: no anchor offset, identity transform.
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // With the anchor applied, the middle of 960 x 640 would shift the scene by (-480, -320).
    EXPECT_EQ(scene->getNodeToParentTransform(), Mat4::IDENTITY);
}

TEST_F(SceneTest, CreateWithSizeTakesTheGivenSize)
{
    // Differs from the size passed below, so falling back to the window size would fail the test.
    Director::getInstance()->setWinSize(Size(960, 640));
    Scene* scene = Scene::createWithSize(Size(100, 50));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getContentSize(), Size(100, 50));
}

TEST_F(SceneTest, DescriptionShowsTheTag)
{
    Scene* scene = Scene::create();
    scene->setTag(7);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 7>");
}

TEST_F(SceneTest, NodesFindTheSceneAtTheirRoot)
{
    Scene* scene = Scene::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    scene->addChild(child);
    child->addChild(grandchild);
    EXPECT_EQ(grandchild->getScene(), scene);
    EXPECT_EQ(child->getScene(), scene);
    // A scene has no parent, so it is not its own scene.
    EXPECT_EQ(scene->getScene(), nullptr);

    Node* root = Node::create();
    Node* loose = Node::create();
    root->addChild(loose);
    // The topmost node here is a plain Node, so there is no scene to find.
    EXPECT_EQ(loose->getScene(), nullptr);

    // A scene placed under a plain node does not make that tree a scene's.
    Scene* inner = Scene::create();
    root->addChild(inner);
    Node* underInner = Node::create();
    inner->addChild(underInner);
    EXPECT_EQ(underInner->getScene(), nullptr);
}

TEST_F(SceneTest, NoCameraVisitsOutsideDrawing)
{
    Director::getInstance()->runWithScene(Scene::create());
    Director::getInstance()->mainLoop();
    // Read after a whole frame, so the drawing pass must have reset the pointer.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

} // namespace
} // namespace ember
