// Bounds a directional focus search. Widgets and layouts hand the question
// to one another (down into child layouts, up to parents); some trees would
// hand it round for ever, so a search nested deeper than any real tree
// needs gives up, and the focus stays where the search began.
#pragma once

#include <functional>

namespace ember::ui {

class Widget;

namespace focus_search {

// Nested steps allowed in one search.
inline constexpr int kMaxDepth = 256;

// Runs one step of the search started (outermost) or continued at
// `current`. Once a search gave up, every step answers at once and the
// outermost step answers its own `current`.
Widget* step(Widget* current, const std::function<Widget*()>& search);

} // namespace focus_search
} // namespace ember::ui
