// The formation screen's notices and its one question slot, renaming, and
// the back key.
#include "ember/base/Log.h"
#include "game/party/FormationScene.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"

void FormationScene::showToast(const std::string& text, float)
{
    ember::log("formation: %s", text.c_str());
}

void FormationScene::showYesNoPopup(const std::string& message, int)
{
    ember::log("formation: %s", message.c_str());
}

void FormationScene::popupCancelCallback(ember::Ref*) {}

void FormationScene::popupConfirmCallback(ember::Ref*) {}

void FormationScene::openRenamePopup() {}

void FormationScene::renameConfirmCallback(ember::Ref*) {}

void FormationScene::skipTutorialCallback(ember::Ref*) {}

void FormationScene::onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event*)
{
    if (keyCode != ember::EventKeyboard::KeyCode::KEY_BACK) return;
    playPartyEffect(kClickSound);
    if (userData->tutorialProgress < kTutorialFinished) return;
    if (viewMode == 0) {
        onConfirm(nullptr);
        return;
    }
    switch (unitDetail->mode) {
    case kDetailClassChange: closeClassChangeLayer(); break;
    case kDetailFolders: unitDetail->toggleMacroFolder(nullptr); break;
    case kDetailSkillList: unitDetail->closeSkillList(); break;
    case kDetailMacroPicker: unitDetail->closeMacroPicker(); break;
    default: leaveDetailView(); break;
    }
    unitStatus->parkItemInfo();
}
