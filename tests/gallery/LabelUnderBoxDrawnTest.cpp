// A caption and its check box drawn with the build's art on a panel, shot
// as the gallery shoots a state: the caption whose first letters lie on the
// box it hangs from the panel with is found; the same words indented clear
// of it, or written straight on the screen over a panel's box that is not
// theirs, are not.
#include <gtest/gtest.h>

#include <algorithm>

#include "DrawnScreenTest.h"
#include "GalleryShot.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/GameData.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/BoardArt.h"

namespace {

constexpr const char* kCaption = "Vibrate when a battle ends";

class LabelUnderBoxDrawnTest : public DrawnScreenTest
{
protected:
    // A panel in the middle of the screen with a check box centred 60 in
    // from its left and 88 up, and the caption from `captionX` on the panel
    // (or, with `onScreen`, at the same place straight on the screen).
    std::vector<Finding> shotFindings(float captionX, bool onScreen)
    {
        BoardArt art;
        art.loadSheet("ui/dungeonGate.plist");
        art.loadSheet("ui/buttonList.plist");
        ember::Scene* scene = ember::Scene::create();
        ember::Layer* screen = ember::Layer::create();
        scene->addChild(screen);
        const ember::Size size = ember::Director::getInstance()->getVisibleSize();
        ember::Sprite* panel = art.frameSprite("dungeonGateBG.png");
        panel->setPosition(size.width / 2, size.height / 2);
        screen->addChild(panel);
        ember::MenuItemSprite* box = ember::MenuItemSprite::createWithoutCallback(
            art.frameSprite("btn_checkToggle_n.png"), art.frameSprite("btn_checkToggle_n.png"), nullptr);
        box->setName("panel.box");
        ember::Menu* menu = ember::Menu::create(box);
        menu->setPosition(60.0f, 88.0f);
        panel->addChild(menu, 12);
        TextStyle style;
        style.fontSize = 14;
        style.outline = 1;
        ember::Node* caption = languageLabel(art, kCaption, style);
        caption->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
        if (onScreen) {
            const ember::Size panelSize = panel->getContentSize();
            const ember::Vec2 origin = panel->getPosition() - ember::Vec2(panelSize.width / 2, panelSize.height / 2);
            caption->setPosition(origin + ember::Vec2(captionX, 86.0f));
            screen->addChild(caption, 13);
        } else {
            caption->setPosition(captionX, 86.0f);
            panel->addChild(caption, 13);
        }
        EXPECT_TRUE(view->show(scene));
        view->seconds(0.2f);
        const ScreenShot shot = shootScreen(*view, false);
        std::vector<Finding> findings;
        checkLabelsUnderBoxes(shot, findings);
        return findings;
    }
};

TEST_F(LabelUnderBoxDrawnTest, FindsACaptionStartingOnItsOwnCheckBox)
{
    // The check box picture draws its square at its left: centred at 60, the
    // square spans 8 to 40, so a caption from 20 starts on it.
    const std::vector<Finding> findings = shotFindings(20.0f, false);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].check, "label-under-box");
    EXPECT_NE(findings[0].subject.find(kCaption), std::string::npos) << findings[0].subject;
    EXPECT_NE(findings[0].detail.find("panel.box"), std::string::npos) << findings[0].detail;
}

TEST_F(LabelUnderBoxDrawnTest, PassesTheCaptionIndentedClearOfItsBox)
{
    const std::vector<Finding> findings = shotFindings(90.0f, false);
    EXPECT_TRUE(findings.empty()) << (findings.empty() ? "" : findings[0].detail);
}

TEST_F(LabelUnderBoxDrawnTest, PassesWordsOnTheScreenOverAPanelsBox)
{
    const std::vector<Finding> findings = shotFindings(42.0f, true);
    EXPECT_TRUE(findings.empty()) << (findings.empty() ? "" : findings[0].detail);
}

} // namespace
