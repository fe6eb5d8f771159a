/*
 * Plays the closing logo as one action sequence on the sprite, whose last step ends the program's
 * loop.
 */
#include "game/shell/EndProcessScene.h"

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "game/shell/ShellLayer.h"

ember::Scene* EndProcessScene::createScene()
{
    return createSceneWithLayer<EndProcessScene>();
}

EndProcessScene* EndProcessScene::create()
{
    return createScreenLayer<EndProcessScene>();
}

bool EndProcessScene::init()
{
    if (!initWithColor(ember::Color4B(255, 255, 255, 255))) return false;
    logo = addCentredPicture(this, "ui/brisvane.png", "exit");
    // Starts fully transparent, or the first fade would have nothing to bring in.
    logo->setOpacity(0);
    // The steps run one after another, so exitProcess is called after 0.4 + 1.0 + 0.4 = 1.8 s,
    // when the logo is invisible again.
    logo->runAction(ember::Sequence::create(ember::FadeTo::create(0.4f, 255), ember::DelayTime::create(1.0f),
                                            ember::FadeTo::create(0.4f, 0),
                                            ember::CallFunc::create([this] { exitProcess(); })));
    return true;
}

void EndProcessScene::exitProcess()
{
    // No exit here: the loop ends after this frame and main returns, so
    // that everything is shut down in order.
    ember::Director::getInstance()->end();
}
