// The question before a sale of the picked reward items.
#include "ember/base/Log.h"
#include "game/result/ResultScene.h"

void ResultScene::showConfirmPopup(const std::string& message, int tag)
{
    ember::log("result: question %d \"%s\" waits for the pop-up layer", tag, message.c_str());
}

void ResultScene::cancelPopupCallback(ember::Ref*) {}

void ResultScene::confirmPopupCallback(ember::Ref*) {}

void ResultScene::closePopup() {}
