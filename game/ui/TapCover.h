// A picture that stands over part of a screen, a bar along its edge say,
// takes every tap that lands on it while it is shown, so that nothing drawn
// under it (a list's rows) is tapped through it. The screen inspector knows
// it as a shade over its box.
#pragma once

namespace ember {
class Node;
}

void coverTaps(ember::Node* node);
