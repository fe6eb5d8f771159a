/*
 * Makes a sprite through a BoardArt that lives only for the call, then centres it under the
 * parent.
 */
#include "game/shell/ShellLayer.h"

#include "ember/2d/Sprite.h"
#include "game/ui/BoardArt.h"

ember::Sprite* addCentredPicture(ember::Node* parent, const std::string& fileName, const char* owner)
{
    BoardArt art(BoardArt::Mode::Full, owner);
    ember::Sprite* picture = art.sprite(fileName);
    picture->setPosition(visibleCentre());
    parent->addChild(picture, 0);
    return picture;
}
