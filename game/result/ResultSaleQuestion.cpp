// The question before a sale of the picked reward items, and the notice of
// a result that could not be saved.
#include "ember/2d/Director.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/result/ResultScene.h"
#include "game/ui/PopupLayer.h"

void ResultScene::showConfirmPopup(const std::string& message, int tag)
{
    PopupLayer* question = PopupLayer::createYesNo(
        message, gameData->getLocalString(kTextButtonNo), gameData->getLocalString(kTextButtonYes),
        [this](ember::Ref* sender) { cancelPopupCallback(sender); },
        [this](ember::Ref* sender) { confirmPopupCallback(sender); }, true, true);
    if (!question) return;
    question->setTag(tag);
    // Drawn smaller on a narrow window, the screen would take the question
    // and its shade down with it: then the scene holds them, at full size.
    ember::Node* host = getScale() < 1.0f && getParent() ? getParent() : this;
    popup.open(host, question);
}

int ResultScene::closeQuestion(ember::Ref* sender)
{
    PopupLayer* question = popup.get();
    if (!question) return -1;
    const int tag = question->getTag();
    if (auto* pressed = dynamic_cast<ember::MenuItem*>(sender)) pressed->setEnabled(false);
    playClickSound();
    popup.close();
    return tag;
}

void ResultScene::cancelPopupCallback(ember::Ref* sender)
{
    // Nothing is sold: every pick is dropped.
    if (closeQuestion(sender) == kSellPopupTag) unpickAll();
}

void ResultScene::confirmPopupCallback(ember::Ref* sender)
{
    if (closeQuestion(sender) == kSellPopupTag) sellPickedItems();
}

void ResultScene::showSaveFailure()
{
    ember::log("result: leaving waits until the result is saved");
    ::showSaveFailure(this, visibleSize, kTextResultNotSaved);
}
