// The shell's screens with the content pack, laid out for each window shape
// the game is played in: every node where its screen puts it (place,
// anchor, z-order, opacity and scale as built, the fades that follow) and
// every text in its font, size, box, alignment, colour and shadow. One
// table per screen: the title, the logo with the splash and the loading
// screen, the two story scenes, and the credits with the exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "ember/2d/Layer.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/Label.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/Types.h"
#include "game/shell/BrisvaneScene.h"
#include "game/shell/EndProcessScene.h"
#include "game/shell/EndingScene.h"
#include "game/shell/EpilogueScene.h"
#include "game/shell/LoadingScene.h"
#include "game/shell/OstrevanScene.h"
#include "game/shell/PrologueScene.h"
#include "game/shell/TitleScene.h"

namespace {

using ember::Color3B;
using ember::Size;
using ember::Vec2;
using H = ember::TextHAlignment;
using V = ember::TextVAlignment;

const Vec2 kMiddle(0.5f, 0.5f);

// A node as its screen builds it.
struct Placed
{
    const char* what;
    const ember::Node* node;
    Vec2 at;
    int z;
    Vec2 anchor = kMiddle;
    int opacity = 255;
    float scale = 1.0f;
};

void expectPlaced(const Placed& p)
{
    SCOPED_TRACE(p.what);
    ASSERT_NE(p.node, nullptr);
    EXPECT_NEAR(p.node->getPositionX(), p.at.x, 0.01f);
    EXPECT_NEAR(p.node->getPositionY(), p.at.y, 0.01f);
    EXPECT_EQ(p.node->getLocalZOrder(), p.z);
    EXPECT_EQ(p.node->getAnchorPoint(), p.anchor);
    EXPECT_EQ(p.node->getOpacity(), p.opacity);
    EXPECT_NEAR(p.node->getScaleX(), p.scale, 0.0001f);
    EXPECT_NEAR(p.node->getScaleY(), p.scale, 0.0001f);
}

// A text as its screen writes it.
struct Lettering
{
    const char* what;
    const ember::Node* node;
    const char* font;
    float size;
    Size box;
    H horizontal;
    V vertical;
    bool shadow;
    Color3B colour = Color3B::WHITE;
};

void expectLettering(const Lettering& l)
{
    SCOPED_TRACE(l.what);
    const auto* label = dynamic_cast<const ember::Label*>(l.node);
    ASSERT_NE(label, nullptr) << "a label in the screen's font";
    EXPECT_EQ(label->getTTFConfig().fontFilePath, l.font);
    EXPECT_EQ(label->getRenderingFontSize(), l.size);
    EXPECT_EQ(label->getDimensions(), l.box);
    EXPECT_EQ(label->getHorizontalAlignment(), l.horizontal);
    EXPECT_EQ(label->getVerticalAlignment(), l.vertical);
    EXPECT_EQ(label->isShadowEnabled(), l.shadow);
    if (l.shadow) {
        EXPECT_EQ(label->getShadowOffset(), Size(2, -2));
        EXPECT_EQ(label->getShadowColor(), ember::Color4F::BLACK);
    }
    EXPECT_EQ(label->getColor(), l.colour);
}

// The child of `parent` that shows the frame, or null.
const ember::Node* titlePicture(const ember::Node* parent, const char* frameName)
{
    ember::SpriteFrame* frame = ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return nullptr;
    for (ember::Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<ember::Sprite*>(child);
        if (sprite && sprite->isFrameDisplayed(frame)) return sprite;
    }
    return nullptr;
}

// The first child of `parent` of the kind, or null.
template <typename Kind>
const Kind* childOf(const ember::Node* parent)
{
    for (ember::Node* child : parent->getChildren()) {
        if (auto* found = dynamic_cast<const Kind*>(child)) return found;
    }
    return nullptr;
}

// The first node of the name under `root`, depth first, or null.
const ember::Node* named(const ember::Node* root, const std::string& name)
{
    if (root->getName() == name) return root;
    for (ember::Node* child : root->getChildren()) {
        if (const ember::Node* found = named(child, name)) return found;
    }
    return nullptr;
}

// The label whose text begins so, among the children of `parent`.
const ember::Label* labelStarting(const ember::Node* parent, const std::string& start)
{
    for (ember::Node* child : parent->getChildren()) {
        auto* label = dynamic_cast<const ember::Label*>(child);
        if (label && label->getString().rfind(start, 0) == 0) return label;
    }
    return nullptr;
}

// When, after the screen's first frame, each node first showed and first
// stood (all but) fully shown: a fade that goes on into another one may
// leave its last frame a step below the top.
constexpr int kAllButWhole = 250;

struct FadeSeen
{
    double visible = -1.0;
    double whole = -1.0;
};

class ShellLayoutTest : public shelltest::WindowSizeTest
{
protected:
    float w() const { return design.width; }
    float h() const { return design.height; }
    float offsetY() { return game()->labelOffsetY; }

    // Frames until `until`, noting each node's fade; `eachFrame` looks at
    // anything else.
    std::map<const ember::Node*, FadeSeen> watchFades(const std::vector<const ember::Node*>& nodes, double until,
                                                      const std::function<void()>& eachFrame = {})
    {
        std::map<const ember::Node*, FadeSeen> seen;
        const double from = now();
        while (now() < until) {
            frame();
            if (eachFrame) eachFrame();
            for (const ember::Node* node : nodes) {
                FadeSeen& fade = seen[node];
                if (fade.visible < 0.0 && node->getOpacity() > 0) fade.visible = now() - from;
                if (fade.whole < 0.0 && node->getOpacity() >= kAllButWhole) fade.whole = now() - from;
            }
        }
        return seen;
    }
};

// A fade that starts after `delay` s and takes `length` s: seen a frame or
// a few late, never early.
void expectFade(const FadeSeen& seen, float delay, float length, const char* what)
{
    constexpr double kLate = 4.0 / 60.0;
    EXPECT_GE(seen.visible, delay) << what;
    EXPECT_LE(seen.visible, delay + kLate) << what;
    EXPECT_GE(seen.whole, delay + length * kAllButWhole / 255.0 - 1.0 / 60.0) << what;
    EXPECT_LE(seen.whole, delay + length + kLate) << what;
}

TEST_P(ShellLayoutTest, TheTitleStandsWhereItIsLaidOut)
{
    start(ScreenId::Title);
    TitleScene* title = runningLayer<TitleScene>();
    ASSERT_NE(title, nullptr);
    const float w = this->w(), h = this->h();

    const ember::Node* background = titlePicture(title, "titleBG.png");
    const ember::Node* name = titlePicture(title, "titleSpr.png");
    const ember::Node* subtitle = titlePicture(title, "subTitleSpr.png");
    const ember::Node* flash = titlePicture(title, "titleEff.png");
    const ember::Node* copyright = titlePicture(title, "copyright.png");
    const ember::Label* version = labelStarting(title, "ver ");
    const ember::Node* sparkle = childOf<ember::ParticleSystem>(title);
    const ember::Node* start = named(title, "title.start");
    const ember::Node* store = named(title, "title.moregames");
    const ember::Node* service = named(title, "title.gamecenter");
    ASSERT_TRUE(start && store && service);
    const ember::Node* panel = title->gameServicePanel();
    ASSERT_NE(panel, nullptr);

    struct Fading
    {
        Placed placed;
        // Below zero: shown at once.
        float delay;
        float length;
    };
    const Fading pieces[] = {
        // The backdrop may grow to cover a wider window, from its place.
        {{"backdrop", background, {w / 2, h / 2}, 0, kMiddle, 255, background ? background->getScaleX() : 1}, -1, 0},
        {{"name", name, {w / 2, h / 2 + 136}, 4, kMiddle, 0}, 1.0f, 0.2f},
        {{"subtitle", subtitle, {w / 2, h / 2 + 6}, 4, kMiddle, 0}, 1.4f, 0.2f},
        {{"copyright", copyright, {w / 2, 30}, 1, kMiddle, 0}, 2.4f, 0.2f},
        {{"version", version, {w - 120, h - 30}, 2, {0.1f, 0.1f}}, -1, 0},
        {{"sparkle", sparkle, {w / 2, h / 2}, 2, sparkle ? sparkle->getAnchorPoint() : kMiddle}, -1, 0},
        {{"start menu", start->getParent(), {w / 2, 120}, 3}, -1, 0},
        {{"start", start, {0, 80}, 0, kMiddle, 0}, 2.0f, 0.2f},
        {{"store", store, {-5, 0}, 1, kMiddle, 0}, 2.2f, 0.2f},
        {{"service menu", service->getParent(), {w / 2, 14}, 2, {0.5f, 0.0f}}, -1, 0},
        {{"service", service, {w / 2 - 20, 0}, 0, {1.0f, 0.0f}}, -1, 0},
        {{"panel", panel, {w + 300, 220}, 12, {1.0f, 0.5f}}, -1, 0},
        {{"achievements", named(panel, "title.achievements"), {0, 0}, 0, {1.0f, 0.0f}}, -1, 0},
        {{"leaderboard", named(panel, "title.leaderboard"), {0, 0}, 1, {1.0f, 1.0f}}, -1, 0},
        {{"cloud load", named(panel, "title.cloudload"), {0, 78}, 2, {1.0f, 0.0f}}, -1, 0},
        {{"cloud save", named(panel, "title.cloudsave"), {0, 156}, 3, {1.0f, 0.0f}}, -1, 0},
    };
    for (const Fading& piece : pieces) expectPlaced(piece.placed);
    // The five round buttons are their pictures alone: no word stands
    // beside them.
    for (const char* round :
         {"title.gamecenter", "title.achievements", "title.leaderboard", "title.cloudload", "title.cloudsave"}) {
        const auto* item = dynamic_cast<const ember::MenuItemSprite*>(named(title, round));
        ASSERT_NE(item, nullptr) << round;
        for (const ember::Node* child : item->getChildren()) {
            EXPECT_TRUE(child == item->getNormalImage() || child == item->getSelectedImage()
                        || child == item->getDisabledImage())
                << round << " carries a picture of its own";
        }
    }
    expectPlaced({"flash", flash, {w / 2 - 70, h / 2 + 146}, 5, kMiddle, 0});
    ASSERT_NE(flash, nullptr);
    const auto* flashSprite = dynamic_cast<const ember::Sprite*>(flash);
    EXPECT_EQ(flashSprite->getBlendFunc().src, ember::BlendFunc::ADDITIVE.src);
    EXPECT_EQ(flashSprite->getBlendFunc().dst, ember::BlendFunc::ADDITIVE.dst);
    EXPECT_GE(background->getScaleX(), 1.0f);
    EXPECT_EQ(background->getScaleX(), background->getScaleY());
    expectLettering({"version", version, "fonts/Trebuchet MS Bold Italic.ttf", 20, Size::ZERO, H::LEFT, V::TOP, true});
    EXPECT_EQ(version->getString(), "ver 1.033");

    // The fades, and the flash: in at 2.8 s swelling to 2.5 over 0.1 s, with
    // its sound, then back to its size over 0.1 s.
    std::vector<const ember::Node*> watched{flash};
    for (const Fading& piece : pieces) watched.push_back(piece.placed.node);
    float largestFlash = 0.0f;
    std::map<const ember::Node*, FadeSeen> seen
        = watchFades(watched, 3.3, [&] { largestFlash = std::max(largestFlash, flash->getScaleX()); });
    for (const Fading& piece : pieces) {
        if (piece.delay >= 0.0f) expectFade(seen[piece.placed.node], piece.delay, piece.length, piece.placed.what);
    }
    expectFade(seen[flash], 2.8f, 0.1f, "flash");
    EXPECT_NEAR(largestFlash, 2.5f, 0.01f);
    EXPECT_EQ(flash->getScaleX(), 1.0f);
    EXPECT_EQ(count("effect sound/se_title.wav"), 1);
}

TEST_P(ShellLayoutTest, TheLogoSplashAndLoadingScreenStandWhereTheyAreLaidOut)
{
    struct Screen
    {
        ScreenId id;
        const char* picture;
        // The visible centre, or half the visible size (the same place
        // while the visible area starts at the origin).
        Vec2 at;
    };
    const Screen screens[] = {
        {ScreenId::Logo, "ui/brisvane.png", {w() / 2, h() / 2}},
        {ScreenId::Splash, "ui/ostrevan.png", {w() / 2, h() / 2}},
        {ScreenId::Loading, "ui/loading.png", {w() / 2, h() / 2}},
    };
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screenSceneName(screen.id));
        ember::Scene* scene = createScreen(screen.id);
        ASSERT_NE(scene, nullptr);
        auto* layer = childOf<ember::LayerColor>(scene);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getColor(), Color3B::WHITE);
        EXPECT_EQ(layer->getOpacity(), 255);
        EXPECT_EQ(layer->getContentSize(), director->getWinSize());
        const auto* picture = childOf<ember::Sprite>(layer);
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->getTexture(), nullptr) << screen.picture;
        EXPECT_EQ(picture->getTexture()->getPath(), ember::FileUtils::getInstance()->fullPathForFilename(screen.picture));
        expectPlaced({screen.picture, picture, screen.at, 0});
    }
}

TEST_P(ShellLayoutTest, TheStoryScenesStandWhereTheyAreLaidOut)
{
    const std::string font = game()->fontPath;
    const float w = this->w(), h = this->h();
    // The prologue's text hangs from the top of a 1000-point box centred on
    // the screen; a window narrower than the box and its margins shows the
    // whole box smaller, still centred.
    const float textScale = std::min(1.0f, (w - 24) / 1000);

    start(ScreenId::Prologue);
    PrologueScene* prologue = runningLayer<PrologueScene>();
    ASSERT_NE(prologue, nullptr);
    const float cover = prologue->background->getScaleX();
    EXPECT_GE(cover, 1.0f);
    const Placed prologueNodes[] = {
        {"prologue background", prologue->background, {w / 2, h / 2}, 1, kMiddle, 0, cover},
        {"prologue text", prologue->textLabel, {w / 2 - 500 * textScale, h - 54 + offsetY()}, 4, {0, 1}, 255, textScale},
        {"prologue prompt", prologue->prompt, {w / 2, 100}, 4, kMiddle, 0},
    };
    for (const Placed& node : prologueNodes) expectPlaced(node);
    expectLettering({"prologue text", prologue->textLabel, font.c_str(), 20, {1000, 600}, H::LEFT, V::TOP, true});
    EXPECT_TRUE(prologue->prompt->isFrameDisplayed(
        ember::SpriteFrameCache::getInstance()->getSpriteFrameByName("enterWorld.png")));
    const std::map<const ember::Node*, FadeSeen> prologueFade = watchFades({prologue->background}, 3.2);
    expectFade(prologueFade.at(prologue->background), 0.0f, 3.0f, "prologue background");
    runFor(1.0);
    EXPECT_EQ(prologue->background->getOpacity(), 80) << "dimmed in the fourth second";

    director->replaceScene(createScreen(ScreenId::Epilogue));
    frame();
    EpilogueScene* epilogue = runningLayer<EpilogueScene>();
    ASSERT_NE(epilogue, nullptr);
    const Placed epilogueNodes[] = {
        {"epilogue background", epilogue->background, {w / 2, h / 2}, 1, kMiddle, 0, cover},
        {"epilogue title", epilogue->titlePicture, {w / 2, h / 2}, 3, kMiddle, 0, 2.0f},
        {"epilogue text", epilogue->textLabel, {w / 2, h / 2 - 96 + offsetY()}, 4, kMiddle, 0},
        {"epilogue prompt", epilogue->prompt, {w / 2, 100}, 4, kMiddle, 0},
    };
    for (const Placed& node : epilogueNodes) expectPlaced(node);
    expectLettering({"epilogue text", epilogue->textLabel, font.c_str(), 24, {800, 400}, H::CENTER, V::CENTER, true});
    const auto shows = [](const ember::Sprite* sprite, const char* frame) {
        return sprite->isFrameDisplayed(ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    };
    EXPECT_TRUE(shows(epilogue->titlePicture, "congratulations.png"));
    EXPECT_TRUE(shows(epilogue->prompt, "toBeContinued.png"));
    // The title zooms in from 4 s to 9 s, the text fades in from 10 s to 12.
    const std::map<const ember::Node*, FadeSeen> epilogueFades
        = watchFades({epilogue->titlePicture, epilogue->textLabel}, now() + 12.2);
    expectFade(epilogueFades.at(epilogue->titlePicture), 4.0f, 5.0f, "epilogue title");
    expectFade(epilogueFades.at(epilogue->textLabel), 10.0f, 2.0f, "epilogue text");
    EXPECT_EQ(epilogue->titlePicture->getScale(), 1.0f);
}

TEST_P(ShellLayoutTest, TheCreditsAndTheExitStandWhereTheyAreLaidOut)
{
    start(ScreenId::Credits);
    EndingScene* ending = runningLayer<EndingScene>();
    ASSERT_NE(ending, nullptr);
    // Each credit label as it is made, one every 4 s: the first three.
    std::vector<const ember::Node*> credits;
    for (int index = 0; index < 3; ++index) {
        while (!ending->getChildByTag(index) && now() < 12.5) frame();
        const ember::Node* credit = ending->getChildByTag(index);
        ASSERT_NE(credit, nullptr) << index;
        credits.push_back(credit);
        const std::string what = "credit " + std::to_string(index);
        // Made below the screen; it may have begun to rise this frame.
        EXPECT_NEAR(credit->getPositionY(), -196 + offsetY(), 1.0) << what;
        expectPlaced({what.c_str(), credit, {w() / 2, credit->getPositionY()}, 1});
        expectLettering({what.c_str(), credit, game()->fontPath.c_str(), 20, {800, 400}, H::CENTER, V::TOP, false});
        EXPECT_EQ(dynamic_cast<const ember::Label*>(credit)->getString(), EndingScene::getCreditText(index));
    }
    // Rising 200 points each 4 s, shown whole all the way.
    for (const ember::Node* credit : credits) EXPECT_EQ(credit->getOpacity(), 255);
    EXPECT_NEAR(credits[0]->getPositionY(), -196 + offsetY() + 400, 4.0) << "two steps up";

    director->replaceScene(createScreen(ScreenId::Exit));
    frame();
    auto* exit = runningLayer<EndProcessScene>();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->getColor(), Color3B::WHITE);
    EXPECT_EQ(exit->getOpacity(), 255);
    expectPlaced({"exit logo", exit->logo, {w() / 2, h() / 2}, 0, kMiddle, exit->logo->getOpacity()});
    EXPECT_LT(exit->logo->getOpacity(), 255) << "fading in";
}

// The shapes the game is laid out for: 3:2, 4:3, 16:9, 16:10, one
// narrower than 4:3 (the 853-point design) and 21:9.
const ember::Size kShapes[] = {{960, 640}, {1024, 768}, {1136, 640}, {1280, 800}, {1280, 1024}, {2560, 1080}};

INSTANTIATE_TEST_SUITE_P(WindowShapes, ShellLayoutTest, ::testing::ValuesIn(kShapes), shelltest::windowSizeName);

} // namespace
