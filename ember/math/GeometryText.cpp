/*
 * Turns brace-and-comma text into points, sizes and rectangles. The value-returning functions call
 * the parse functions and drop the success flag, relying on the zero value written on failure.
 * Both parse functions leave the syntax of a single group to splitWithForm() and convert its
 * pieces to floats only once it has accepted them.
 */
#include "ember/math/GeometryText.h"

#include "ember/base/Utils.h"

namespace ember {

namespace {

// The sheet formats write numbers the way the rest of the engine reads them.
float braceTextToFloat(const std::string& text)
{
    return static_cast<float>(utils::atof(text.c_str()));
}

} // namespace

bool splitWithForm(const std::string& text, std::vector<std::string>& pieces)
{
    const std::size_t countBefore = pieces.size();
    // Drops only what this call appended, so pieces the caller already had survive a failure.
    auto fail = [&] {
        pieces.resize(countBefore);
        return false;
    };

    if (text.empty())
        return false;

    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;

    const std::string content = text.substr(open + 1, close - open - 1);
    if (content.empty())
        return false;
    // The content ends before the first '}', so what this catches is a second '{', as in "{{1,2}".
    if (content.find_first_of("{}") != std::string::npos)
        return false;

    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = content.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(content.substr(start));
            break;
        }
        pieces.push_back(content.substr(start, comma - start));
        start = comma + 1;
    }

    // "{1,2,3}" leaves three pieces and "{1,}" an empty second one; both are refused.
    if (pieces.size() - countBefore != 2 || pieces[countBefore].empty() || pieces[countBefore + 1].empty())
        return fail();
    return true;
}

bool parsePoint(const std::string& text, Vec2* out)
{
    std::vector<std::string> pieces;
    if (!splitWithForm(text, pieces)) {
        *out = Vec2::ZERO;
        return false;
    }
    *out = Vec2(braceTextToFloat(pieces[0]), braceTextToFloat(pieces[1]));
    return true;
}

bool parseRect(const std::string& text, Rect* out)
{
    *out = Rect::ZERO;
    // The third '}' closes the outer pair.
    const std::size_t open = text.find('{');
    std::size_t close = text.find('}');
    // The npos check must precede each search: npos + 1 wraps to 0 and would start again from the
    // beginning.
    for (int i = 0; i < 2 && close != std::string::npos; ++i)
        close = text.find('}', close + 1);
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;

    const std::string content = text.substr(open + 1, close - open - 1);
    const std::size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos)
        return false;
    // For "{{1,2},{3,4}}" the content is "{1,2},{3,4}": pointEnd is 4, so the search finds the
    // comma at 5 and not the one inside the point.
    const std::size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos)
        return false;

    std::vector<std::string> pointPieces;
    std::vector<std::string> sizePieces;
    if (!splitWithForm(content.substr(0, comma), pointPieces) || !splitWithForm(content.substr(comma + 1), sizePieces))
        return false;

    *out = Rect(braceTextToFloat(pointPieces[0]), braceTextToFloat(pointPieces[1]), braceTextToFloat(sizePieces[0]),
                braceTextToFloat(sizePieces[1]));
    return true;
}

Vec2 PointFromString(const std::string& text)
{
    Vec2 point;
    parsePoint(text, &point);
    return point;
}

Size SizeFromString(const std::string& text)
{
    Vec2 pair;
    parsePoint(text, &pair);
    return Size(pair.x, pair.y);
}

Rect RectFromString(const std::string& text)
{
    Rect rect;
    parseRect(text, &rect);
    return rect;
}

} // namespace ember
