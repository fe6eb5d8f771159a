// The guided first play as the formation screen drives it. The overlay is
// a layer of the tutorial's own; it registers a factory here, and the
// screen creates it when it opens at tutorial progress 2. Without a factory
// (or before it is registered) the screen runs without the overlay.
#pragma once

#include <functional>
#include <string>

namespace ember {
class Node;
}

class FormationTutorial
{
public:
    virtual ~FormationTutorial() = default;

    // The overlay's node, which the screen adds on top of itself.
    virtual ember::Node* node() = 0;
    // A tap while the tutorial runs; false when it was not taken.
    virtual bool touchDialog() = 0;
    // The steps the screen reaches: enough units placed, the detail button,
    // an item equipped, the class change button, the back button twice.
    virtual void showStep4() = 0;
    virtual void detailOK() = 0;
    virtual void showStep13() = 0;
    virtual void showStep16() = 0;
    virtual void finishTutorial() = 0;
    // While units are being placed: the drag shown runs from this roster
    // unit to this tile (inspector names).
    virtual void showPlacing(const std::string& unit, const std::string& tile) = 0;
};

// Makes an autoreleased overlay; null when it cannot be built.
using FormationTutorialFactory = std::function<FormationTutorial*()>;

// Replaces the factory; an empty one unregisters it.
void setFormationTutorialFactory(FormationTutorialFactory factory);
// A new overlay, or null without a factory.
FormationTutorial* createFormationTutorial();
