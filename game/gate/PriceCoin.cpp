/*
 * Places a coin sprite against the left end of a price label, and again whenever the label's text
 * changes.
 */
#include "game/gate/PriceCoin.h"

#include "ember/2d/Sprite.h"
#include "game/ui/BoardArt.h"

ember::Sprite* addPriceCoin(BoardArt& art, ember::Node* priceLabel)
{
    ember::Sprite* coin = art.frameSprite("priceCoin.png");
    coin->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    // The label must already have its parent, since the coin joins the same one.
    if (ember::Node* parent = priceLabel->getParent()) parent->addChild(coin, priceLabel->getLocalZOrder());
    placePriceCoin(coin, priceLabel);
    return coin;
}

void placePriceCoin(ember::Node* coin, const ember::Node* priceLabel, bool shown)
{
    if (!coin || !priceLabel) return;
    const ember::Rect box = priceLabel->getBoundingBox();
    // A label starting at x 100 puts the coin's right end at 97.
    coin->setPosition(box.getMinX() - kPriceCoinGap, priceLabel->getPositionY());
    coin->setVisible(shown);
}
