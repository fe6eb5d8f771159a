// A cross-fade drawn for real: both scenes captured at the start, the
// outgoing picture fading off the incoming one, then the live incoming scene;
// and one cut short by the director's end.
#include "ember/2d/TransitionCrossFade.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/2d/RenderTexture.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/Scene.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

constexpr int kSize = 32;

Scene* sceneOfColour(const Color4B& colour)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(colour));
    return scene;
}

// Frames a quarter of a second apart.
class TransitionCrossFadeTest : public test::HeadlessSceneTest
{
protected:
    TransitionCrossFadeTest() : HeadlessSceneTest(kSize) {}

    void SetUp() override
    {
        HeadlessSceneTest::SetUp();
        if (IsSkipped()) return;
        useSteppedClock();
    }

    void frame()
    {
        clock += std::chrono::milliseconds(250);
        director->mainLoop();
    }
    std::vector<int> centre() const
    {
        const test::Rgb rgb = pixel(kSize / 2, kSize / 2);
        return {rgb.r, rgb.g, rgb.b};
    }
};

TEST_F(TransitionCrossFadeTest, BlendsTheCapturedScenesThenRunsTheIncomingOne)
{
    director->runWithScene(sceneOfColour(Color4B(255, 0, 0, 255)));
    frame();
    EXPECT_EQ(centre(), (std::vector<int>{255, 0, 0}));

    Scene* incoming = sceneOfColour(Color4B(0, 255, 0, 255));
    TransitionCrossFade* transition = TransitionCrossFade::create(1.0f, incoming);
    ASSERT_NE(transition, nullptr);
    director->replaceScene(transition);

    // Entered: both pictures taken, the outgoing one fully on top.
    frame();
    ASSERT_EQ(director->getRunningScene(), transition);
    EXPECT_TRUE(transition->hasCapturedScenes());
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    EXPECT_EQ(centre(), (std::vector<int>{255, 0, 0}));

    // The fade's first step is at progress 0; then a quarter per frame. Red
    // fades (premultiplied by its opacity and blended by it again) while the
    // green picture below shows through.
    frame();
    EXPECT_EQ(centre(), (std::vector<int>{255, 0, 0}));
    int lastRed = 255;
    int lastGreen = 0;
    for (int i = 0; i < 3; ++i)
    {
        frame();
        const std::vector<int> rgb = centre();
        ASSERT_EQ(rgb.size(), 3u);
        EXPECT_LT(rgb[0], lastRed) << "frame " << i;
        EXPECT_GT(rgb[1], lastGreen) << "frame " << i;
        lastRed = rgb[0];
        lastGreen = rgb[1];
    }

    // Done: the live incoming scene runs and input is back.
    for (int i = 0; i < 4 && director->getRunningScene() != incoming; ++i) frame();
    ASSERT_EQ(director->getRunningScene(), incoming);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    frame();
    EXPECT_EQ(centre(), (std::vector<int>{0, 255, 0}));
}

// The window closed mid-blend: the director goes with the fade running, and
// the blend's pictures and their fading go with it.
TEST_F(TransitionCrossFadeTest, EndingTheDirectorMidBlendLetsThePicturesGo)
{
    director->runWithScene(sceneOfColour(Color4B(255, 0, 0, 255)));
    frame();
    TransitionCrossFade* transition = TransitionCrossFade::create(2.0f, sceneOfColour(Color4B(0, 255, 0, 255)));
    ASSERT_NE(transition, nullptr);
    director->replaceScene(transition);
    frame();
    frame();
    ASSERT_TRUE(transition->hasCapturedScenes());
    Node* layer = transition->getChildByTag(TransitionScene::kSceneFade);
    ASSERT_NE(layer, nullptr);
    // The outgoing picture, added last, carries the fade.
    auto* outgoing = dynamic_cast<RenderTexture*>(layer->getChildren().back());
    ASSERT_NE(outgoing, nullptr);
    Sprite* fading = outgoing->getSprite();
    ASSERT_GT(fading->getNumberOfRunningActions(), 0);
    fading->retain();

    director->end();
    director->mainLoop();
    director = Director::getInstance();
    EXPECT_EQ(fading->getNumberOfRunningActions(), 0) << "no fade left holding the picture";
    EXPECT_EQ(fading->getReferenceCount(), 1u) << "only this test holds it";
    fading->release();
}

} // namespace
} // namespace ember
