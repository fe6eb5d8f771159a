// The row of four consumable-slot buttons that the dungeon gate and the
// battle screen show along the bottom edge: each button shows its slot's
// consumable and count, and is disabled while the slot is empty. Button tag
// t (1 to 4, left to right) shows quick slot t - 1.
#pragma once

#include <functional>
#include <string>

#include "ember/base/Vector.h"

namespace ember {
class MenuItem;
class Node;
class Ref;
}

class BoardArt;
struct SaveSlot;

// Children of a slot button: the consumable's picture and shadow, and the
// count label.
inline constexpr int kSlotPictureTag = 3;
inline constexpr int kSlotShadowTag = 4;
inline constexpr int kSlotCountTag = 1000;

// The four buttons, rightmost first (tags 4 to 1), each with its count label
// ("0"), placed side by side with their lower right corners on y 0 and the
// rightmost ending 184 points right of the centre of a screen
// `visibleWidth` wide. Each is named `namePrefix` and its tag ("gate.slot.1")
// and calls `onTap` with itself.
ember::Vector<ember::MenuItem*> makeConsumableSlotButtons(BoardArt& art, float visibleWidth,
                                                          const std::string& namePrefix,
                                                          const std::function<void(ember::Ref*)>& onTap);

// Redraws the buttons held by `row` from the slots, and empties the spent
// slots (count below 1) on the way. A filled slot shows its count; an
// empty one is disabled and its count hidden.
void refreshConsumableSlotButtons(ember::Node* row, SaveSlot& slots);
