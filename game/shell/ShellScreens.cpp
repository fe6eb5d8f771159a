/*
 * Ties seven screen ids to the static createScene of their scene classes, and gives the prologue
 * alone a list of art files as well.
 */
#include "game/shell/ShellScreens.h"

#include "game/model/GameData.h"
#include "game/router/ScreenArt.h"
#include "game/router/ScreenRouter.h"
#include "game/shell/BrisvaneScene.h"
#include "game/shell/EndProcessScene.h"
#include "game/shell/EndingScene.h"
#include "game/shell/EpilogueScene.h"
#include "game/shell/LoadingScene.h"
#include "game/shell/OstrevanScene.h"
#include "game/shell/PrologueScene.h"

void registerShellScreens()
{
    registerScreen(ScreenId::Logo, &BrisvaneScene::createScene);
    registerScreen(ScreenId::Splash, &OstrevanScene::createScene);
    registerScreen(ScreenId::Loading, &LoadingScene::createScene);
    registerScreen(ScreenId::Prologue, &PrologueScene::createScene);
    // A function rather than a fixed list, because the caption sheet depends on the player's
    // language and is looked up when the art is asked for, not at registration.
    registerScreenArt(ScreenId::Prologue, [] {
        return std::vector<ArtFile>{{"ui/battleUI.plist"}, {GameData::getInstance()->captionSheet()},
                                    {"ui/prologueBG.png"}};
    });
    registerScreen(ScreenId::Epilogue, &EpilogueScene::createScene);
    registerScreen(ScreenId::Credits, &EndingScene::createScene);
    registerScreen(ScreenId::Exit, &EndProcessScene::createScene);
}
