// The coin that stands before a price on the gate's panels, so that a
// number reads as gold: beside the item shop's prices, the macro shop's
// and the hire cards'.
#pragma once

namespace ember {
class Node;
class Sprite;
}

class BoardArt;

// The room between the coin and its number.
inline constexpr float kPriceCoinGap = 3.0f;

// A coin added beside a price label that keeps its right end where it
// stands (anchored on its right): the coin sits left of the number, on its
// line, in the label's parent.
ember::Sprite* addPriceCoin(BoardArt& art, ember::Node* priceLabel);
// Moves the coin back against the label's left end after its text changed;
// the coin shows only when `shown` (a sold-out row has no price).
void placePriceCoin(ember::Node* coin, const ember::Node* priceLabel, bool shown = true);
