#pragma once

// Parsers of the brace-and-comma text forms used by sprite-sheet property
// lists: {x,y} for a point, {w,h} for a size, {{x,y},{w,h}} for a rectangle.
// Malformed text yields the zero value, never a partial one.

#include <string>
#include <vector>

#include "ember/math/Geometry.h"

namespace ember {

Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

// The same, telling whether the text was well formed (`out` is zero when not).
bool parsePoint(const std::string& text, Vec2* out);
bool parseRect(const std::string& text, Rect* out);

// Validates one {a,b} group (no nesting; text outside the braces is ignored)
// and appends its two non-empty pieces to `pieces`. On failure `pieces` is
// left empty and the answer is false.
bool splitWithForm(const std::string& text, std::vector<std::string>& pieces);

} // namespace ember
