// A way off a screen that waits for the next screen's pictures: it runs in
// the first frame they are in; meanwhile the player's input reaches nothing
// or the screen as before, as the caller asks, and every listener is back
// once the wait ends. A wait dropped never runs, and a later one replaces it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ember/2d/SpriteTestSupport.h"
#include "game/ListeningScreen.h"
#include "game/router/ScreenArt.h"
#include "game/shell/ShellTestSupport.h"

namespace {

class ScreenArtWaitTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        // Tall enough that a row a frame keeps it out while the test acts.
        ASSERT_TRUE(ember::test::writeSolidPNG(dir.file(kPicture), 4, 1000, 10, 20, 30));
        registerScreenArt(ScreenId::Epilogue, [] { return std::vector<ArtFile>{{kPicture}}; });
        textures = director->getTextureCache();
        budget = textures->getUploadBytesPerFrame();
    }
    void TearDown() override
    {
        if (textures) textures->setUploadBytesPerFrame(budget);
        ShellTest::TearDown();
    }

    // Lets every upload through and runs until the picture is in, then the
    // frame in which the wait sees it.
    void landThePicture()
    {
        textures->setUploadBytesPerFrame(0);
        for (int frames = 0; frames < 2000 && textures->getPendingAsyncCount() > 0; ++frames) frame();
        frame();
    }

    static constexpr const char* kPicture = "heldPicture.png";
    ember::TextureCache* textures = nullptr;
    std::size_t budget = 0;
};

TEST_F(ScreenArtWaitTest, TheWayOutRunsOnceThePicturesAreInWithTheInputAsAsked)
{
    enum class Then
    {
        Waits,
        IsForgotten,
        IsReplaced,
    };
    struct Case
    {
        const char* what;
        InputWhileWaiting input;
        Then then;
        int tapsHeardWhileWaiting;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"input off", InputWhileWaiting::Off, Then::Waits, 0, {"first"}},
        {"input on", InputWhileWaiting::On, Then::Waits, 1, {"first"}},
        {"forgotten: the input is back at once", InputWhileWaiting::Off, Then::IsForgotten, 1, {}},
        {"replaced", InputWhileWaiting::Off, Then::IsReplaced, 0, {"second"}},
    };
    const std::shared_ptr<int> touches = gametest::registerListeningScreen(ScreenId::Credits);
    start(ScreenId::Credits);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        textures->removeTextureForKey(kPicture);
        textures->setUploadBytesPerFrame(1);
        NextScreenArt art;
        art.load(ScreenId::Epilogue);
        frame();
        ASSERT_FALSE(art.ready()) << "the picture came too soon to test";

        std::vector<std::string> ran;
        art.whenReady([&ran] { ran.push_back("first"); }, test.input);
        if (test.then == Then::IsReplaced) art.whenReady([&ran] { ran.push_back("second"); }, test.input);
        if (test.then == Then::IsForgotten) art.forget();
        frame();
        const int before = *touches;
        tap();
        EXPECT_EQ(*touches - before, test.tapsHeardWhileWaiting);
        EXPECT_TRUE(ran.empty()) << "ran before the picture was in";

        landThePicture();
        ASSERT_TRUE(art.ready());
        EXPECT_EQ(ran, test.ran);
        tap();
        EXPECT_EQ(*touches - before, test.tapsHeardWhileWaiting + 1) << "the screen is deaf after the wait";
        frame();
        EXPECT_EQ(ran, test.ran) << "ran again";
    }
}

} // namespace
