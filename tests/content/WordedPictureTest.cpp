// Pictures that carry words of their own, per language, drawn as the
// screens place them.
#include "ContentTestSupport.h"

#include <algorithm>
#include <string>

#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrame.h"

namespace ember::content {
namespace {

struct ListCase
{
    const char* language;
    int width;
    int height;
};

// The skill list's backdrop: a strip the detail page pulls to 50 times its
// height, its centre at (w/2 - 310, h/2), behind the list's boxes (the
// first centred 100 below the window's top, 5 in from the list's left edge
// 190 left of the strip's centre) and left of the close button (centred at
// (w/2 - 70, h - 30)). A unit without skills opens it bare: the strip says
// what the list is, in its heading drawn at its own size in the band above
// the first box, clear of the close button, on a 640-point window of every
// width.
class SkillListHeadingTest : public ContentTest, public ::testing::WithParamInterface<ListCase>
{
protected:
    SkillListHeadingTest() : ContentTest(GetParam().width, GetParam().height) {}
};

TEST_P(SkillListHeadingTest, TheHeadingStandsAboveTheFirstBoxLeftOfTheCloseButton)
{
    const ListCase& shown = GetParam();
    const float w = static_cast<float>(shown.width);
    const float h = static_cast<float>(shown.height);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("ui/formation.plist");
    cache->addSpriteFramesWithFile("ui/buttonList.plist");
    cache->addSpriteFramesWithFile(std::string("local/") + shown.language + "/btnTitle.plist");
    SpriteFrame* strip = cache->getSpriteFrameByName("skillListLayerBG.png");
    SpriteFrame* box = cache->getSpriteFrameByName("classSkillInfoBox.png");
    SpriteFrame* close = cache->getSpriteFrameByName("btn_close_n.png");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(close, nullptr);

    Scene* scene = Scene::create();
    Sprite* backdrop = Sprite::createWithSpriteFrame(strip);
    backdrop->setScaleY(50.0f);
    backdrop->setPosition(w / 2 - 310, h / 2);
    scene->addChild(backdrop);
    director->runWithScene(scene);
    frames(2);

    // The strip covers the window's height; its heading's letters are the
    // pale pixels inside its border.
    const float stripLeft = backdrop->getPositionX() - strip->getOriginalSize().width / 2;
    const float stripRight = backdrop->getPositionX() + strip->getOriginalSize().width / 2;
    ASSERT_GE(strip->getOriginalSize().height * 50.0f, h);
    const int x0 = std::max(0, static_cast<int>(stripLeft) + 8);
    const int x1 = std::min(shown.width, static_cast<int>(stripRight) - 8);
    const std::vector<uint8_t> rgba = view->readPixels(0, 0, shown.width, shown.height);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(shown.width) * shown.height * 4);
    int letters = 0, left = shown.width, right = -1, bottom = shown.height, top = -1;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * shown.width + x) * 4];
            if (p[0] < 200 || p[1] < 200) continue;
            ++letters;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    ASSERT_GE(letters, 40) << "the heading's letters";
    // Drawn at its own size: as high as a line of words, not stretched.
    EXPECT_LE(top - bottom + 1, 28) << "the heading's height";
    const float firstBoxTop = h - 100 + box->getOriginalSize().height / 2;
    EXPECT_GT(static_cast<float>(bottom), firstBoxTop) << "clear of the first box";
    EXPECT_LT(top, shown.height - 1) << "inside the window";
    const float closeLeft = w / 2 - 70 - close->getOriginalSize().width / 2;
    EXPECT_LT(static_cast<float>(right), closeLeft) << "clear of the close button";
    EXPECT_GT(static_cast<float>(left), stripLeft);
    EXPECT_LT(static_cast<float>(right), stripRight);
}

// The narrowest 640-point design, a 16:9 window's, each language.
INSTANTIATE_TEST_SUITE_P(Windows, SkillListHeadingTest,
                         ::testing::Values(ListCase{"en", 960, 640}, ListCase{"ko", 960, 640},
                                           ListCase{"jp", 960, 640}, ListCase{"en", 1138, 640},
                                           ListCase{"jp", 1138, 640}),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             return std::string(info.param.language) + "_" + std::to_string(info.param.width) +
                                    "x" + std::to_string(info.param.height);
                         });

} // namespace
} // namespace ember::content
