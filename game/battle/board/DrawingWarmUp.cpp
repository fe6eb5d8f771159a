/*
 * Draws each texture and label it is given once, as a tiny speck, so that the cost of a first draw
 * falls in one early frame. The board fills it through addTexture and addLabel, which both shrink
 * their node in addSpeck and make it a child. visit then centres the specks and sets the flag that
 * endWarmUp reads before removing the node.
 */
#include "game/battle/board/DrawingWarmUp.h"

#include <algorithm>
#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/Types.h"

namespace {

// The side of a speck, in points: some pixels to draw, too few to see had
// the map not covered them.
constexpr float kSpeckSide = 2.0f;

} // namespace

DrawingWarmUp* DrawingWarmUp::create()
{
    auto* made = new (std::nothrow) DrawingWarmUp();
    if (made && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

void DrawingWarmUp::addTexture(ember::Texture2D* texture)
{
    if (!texture) return;
    const ember::Size size = texture->getContentSize();
    // Two specks for each texture, as normal and additive blending are separate drawing states.
    for (bool additive : {false, true}) {
        ember::Sprite* speck = ember::Sprite::createWithTexture(texture);
        if (!speck) return;
        if (additive) speck->setBlendFunc(ember::BlendFunc::ADDITIVE);
        addSpeck(speck, size.width, size.height);
    }
}

void DrawingWarmUp::addLabel(ember::Node* label)
{
    if (!label) return;
    const ember::Size size = label->getContentSize();
    addSpeck(label, size.width, size.height);
}

void DrawingWarmUp::addSpeck(ember::Node* speck, float width, float height)
{
    const float longest = std::max(width, height);
    if (longest > kSpeckSide) speck->setScale(kSpeckSide / longest);
    addChild(speck);
}

void DrawingWarmUp::visit(ember::Renderer* renderer, const ember::Mat4& parentTransform, uint32_t parentFlags)
{
    // The middle of the screen is worked out at each visit, so the specks stay in view even if the
    // parent has moved.
    if (ember::Node* parent = getParent()) {
        const ember::Director* director = ember::Director::getInstance();
        const ember::Size visible = director->getVisibleSize();
        const ember::Vec2 middle
            = director->getVisibleOrigin() + ember::Vec2(visible.width / 2, visible.height / 2);
        setPosition(parent->convertToNodeSpace(middle));
    }
    _drawn = true;
    Node::visit(renderer, parentTransform, parentFlags);
}
