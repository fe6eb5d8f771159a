/*
 * Checks how createScreen turns a screen id into a named scene: through the factory registered for
 * it, as a plain scene when there is none, or as null when the factory returns null.
 */
#include <gtest/gtest.h>

#include "ember/2d/Scene.h"
#include "game/router/ScreenRouter.h"
#include "support/HeadlessScene.h"

namespace {

class ScreenRouterTest : public ember::test::HeadlessSceneTest
{
protected:
    void TearDown() override
    {
        // Registered factories outlive the test body, and one may capture a local by reference, as
        // the counter lambda does with `built`; clearing here also covers a test that an ASSERT
        // ends early.
        clearScreenRegistry();
        HeadlessSceneTest::TearDown();
    }
};

TEST_F(ScreenRouterTest, AnUnregisteredScreenIsAPlainSceneNamedForIt)
{
    ember::Scene* scene = createScreen(ScreenId::WorldMap);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getName(), "World Map Scene");
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "only its default camera";
}

TEST_F(ScreenRouterTest, ARegisteredFactoryBuildsTheSceneAndTheRouterNamesIt)
{
    int built = 0;
    registerScreen(ScreenId::Result, [&] {
        ++built;
        return ember::Scene::create();
    });
    ember::Scene* scene = createScreen(ScreenId::Result);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(scene->getName(), screenSceneName(ScreenId::Result));
    EXPECT_TRUE(isScreenRegistered(ScreenId::Result));
    // An empty factory takes the registration away.
    registerScreen(ScreenId::Result, {});
    EXPECT_FALSE(isScreenRegistered(ScreenId::Result));
}

TEST_F(ScreenRouterTest, AScreenThatFailsToBuildGivesNoSceneSoTheCallerKeepsItsOwn)
{
    registerScreen(ScreenId::DungeonGate, [] { return static_cast<ember::Scene*>(nullptr); });
    EXPECT_EQ(createScreen(ScreenId::DungeonGate), nullptr);
}

} // namespace
