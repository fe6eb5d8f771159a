// The notices a screen shows for a moment, the toast ("Not enough gold.")
// and the blank banner ("Saving..."), drawn at rest over the brightest
// screen there is, white: their box is drawn at 220 of 255, so some of the
// screen shows through it, and the plate inside its picture must still
// leave their words at 4.5:1 or more against what is drawn under them.
#include <gtest/gtest.h>

#include "DrawnScreenTest.h"
#include "GalleryShot.h"
#include "ember/2d/Director.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "game/ui/PopupLayer.h"

namespace {

struct NoticeCase
{
    const char* what;
    const char* text;
    ember::Color3B colour;
    bool banner;
};

// The colours the game gives them: the gate's and the formation's toasts,
// the title's failed cloud copy, the title's banner while it copies.
const NoticeCase kNotices[] = {
    {"a shop's refusal", "Not enough gold.", {107, 218, 255}, false},
    {"a failed cloud copy", "The cloud save failed.", {255, 180, 0}, false},
    {"a copy under way", "Saving...", ember::Color3B::WHITE, true},
};

class NoticeContrastTest : public DrawnScreenTest, public ::testing::WithParamInterface<NoticeCase>
{};

TEST_P(NoticeContrastTest, ItsWordsReadOverAWhiteScreenThroughItsBox)
{
    const NoticeCase& notice = GetParam();
    ember::Scene* scene = ember::Scene::create();
    scene->addChild(ember::LayerColor::create(ember::Color4B::WHITE));
    PopupLayer* popup = notice.banner ? PopupLayer::createBlankPop(notice.text, notice.colour)
                                      : PopupLayer::createToast(notice.text, notice.colour, 5.0f);
    ASSERT_NE(popup, nullptr);
    const ember::Size visible = ember::Director::getInstance()->getVisibleSize();
    popup->setPosition(visible.width / 2.0f, visible.height / 2.0f);
    scene->addChild(popup, kPopupZOrder);
    ASSERT_TRUE(view->show(scene));
    view->seconds(1.0f);
    ASSERT_EQ(popup->popBG->getPosition(), ember::Vec2::ZERO) << "at rest";
    EXPECT_EQ(popup->popBG->getDisplayedOpacity(), 220);

    const ScreenShot shot = shootScreen(*view, notice.banner);
    const std::optional<SurveyedLabel> words = surveyedLabel(shot, notice.text);
    ASSERT_TRUE(words) << "the survey sees the words";
    EXPECT_GE(labelContrast(shot, *words), kMinTextContrast) << notice.what;
    std::vector<Finding> findings;
    checkLabelPlacement(shot, findings);
    for (const Finding& finding : findings) ADD_FAILURE() << finding.check << " " << finding.subject << ": " << finding.detail;
}

INSTANTIATE_TEST_SUITE_P(Notices, NoticeContrastTest, ::testing::ValuesIn(kNotices),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) {
                             return info.param.banner ? "Banner" : info.index == 0 ? "ShopRefusal" : "CloudFailure";
                         });

} // namespace
