#include "game/shell/StoryLayer.h"

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/ui/ArtNodes.h"

namespace {

constexpr int kStoryListenerPriority = 1;

} // namespace

StoryLayer::StoryLayer() : art(BoardArt::Mode::Full, "story")
{}

bool StoryLayer::setUpStory(ember::FiniteTimeAction* afterDimming)
{
    gameData = GameData::getInstance();
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    input.listen(this, kStoryListenerPriority);
    art.loadSheet("ui/battleUI.plist");
    // The banners carry words in the player's language.
    art.loadSheet(gameData->captionSheet());

    // The picture fades in and dims over black of the screen's own, not
    // over whatever the frame was cleared to.
    addChild(ember::LayerColor::create(ember::Color4B::BLACK), 0);
    background = art.sprite("ui/prologueBG.png");
    background->setPosition(visibleSize.width / 2.0f, visibleSize.height / 2.0f);
    growToCover(background, visibleSize);
    background->setOpacity(0);
    addChild(background, 1);
    auto* fadeIn = ember::FadeTo::create(3.0f, 255);
    auto* dim = ember::FadeTo::create(1.0f, 80);
    // The sequence ends at the first null action.
    background->runAction(ember::Sequence::create(fadeIn, dim, afterDimming));
    return true;
}

void StoryLayer::blink(ember::Node* node)
{
    node->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(1.0f, 40), ember::FadeTo::create(1.0f, 255))));
}

void StoryLayer::setTappable(bool tappable)
{
    if (tappable)
        ember::ui::inspector::markTapTarget(this);
    else
        ember::ui::inspector::clearMark(this);
}
