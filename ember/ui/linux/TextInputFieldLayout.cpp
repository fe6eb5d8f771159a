// How an open text field lays out and draws its text: the shown text (or
// masks), where each offset falls on its line, scrolling to keep the caret
// in sight, the selection, the composition's underline and the caret.
// Offsets are measured from the glyphs' advances; a one-line field draws
// only the part of its text in sight.
#include <algorithm>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/text/Label.h"
#include "ember/platform/Device.h"
#include "ember/platform/FontDefinition.h"
#include "ember/ui/TextBoundaries.h"
#include "ember/ui/linux/TextInputField.h"

namespace ember::ui {

namespace {

constexpr float kCaretWidth = 2.0f;
const Color4F kSelectionColor(0.35f, 0.55f, 0.95f, 0.45f);

} // namespace

void TextInputField::placeCaretAt(const Vec2& point)
{
    const std::u16string& text = _editable.text();
    // The line under the point, then the nearest boundary on it.
    size_t line = 0;
    if (isMultiLine() && _lineHeight > 0.0f)
        line = static_cast<size_t>(std::max(0.0f, (lineTop(0) - point.y) / _lineHeight));
    size_t start = 0;
    for (size_t i = 0; i < line; ++i) {
        const size_t newline = text.find(u'\n', start);
        if (newline == std::u16string::npos) break;
        start = newline + 1;
    }
    const size_t end = std::min(text.find(u'\n', start), text.size());
    const float x = point.x - _padding + _scrollX;
    std::vector<size_t> boundaries;
    for (size_t b : text_boundaries::characterBoundaries(text))
        if (b >= start && b <= end) boundaries.push_back(b);
    // Offsets grow with x: the first boundary at or right of the point, or
    // the one before it when that is nearer.
    const auto right = std::partition_point(boundaries.begin(), boundaries.end(),
                                            [&](size_t b) { return offsetX(text, b) < x; });
    size_t chosen = right == boundaries.end() ? boundaries.back() : *right;
    if (right != boundaries.begin() && right != boundaries.end()
        && x - offsetX(text, *(right - 1)) < offsetX(text, *right) - x)
        chosen = *(right - 1);
    _editable.placeCaret(chosen);
    refresh();
}

std::u16string TextInputField::shown(const std::u16string& display, size_t from, size_t to) const
{
    const std::u16string part = display.substr(from, to - from);
    return isPassword() ? text_boundaries::masked(part) : part;
}

float TextInputField::measure(const std::u16string& text) const
{
    if (text.empty()) return 0.0f;
    if (text.size() > _measuredText.size() || _measuredText.compare(0, text.size(), text) != 0) {
        // As the label draws it: its font size in whole points, in pixels
        // at the content scale, and back to points.
        const float scale = Director::getInstance()->getContentScaleFactor();
        FontDefinition font;
        font._fontName = _textLabel->getSystemFontName();
        font._fontSize = static_cast<int>(static_cast<float>(static_cast<int>(_textLabel->getSystemFontSize())) * scale);
        _measuredText = text;
        _measuredStarts = Device::getTextAdvances(utf8(text).c_str(), font);
        for (float& x : _measuredStarts) x /= scale;
    }
    return text.size() < _measuredStarts.size() ? _measuredStarts[text.size()] : 0.0f;
}

void TextInputField::showVisibleLine(const std::u16string& display, float left)
{
    const float room = std::max(0.0f, _contentSize.width - 2.0f * _padding);
    const std::vector<size_t> boundaries = text_boundaries::characterBoundaries(display);
    // From the last character starting at or left of the box's left edge to
    // the first one ending at or right of its right edge.
    auto from = std::partition_point(boundaries.begin(), boundaries.end(),
                                     [&](size_t b) { return offsetX(display, b) <= _scrollX; });
    if (from != boundaries.begin()) --from;
    auto to = std::partition_point(from, boundaries.end(),
                                   [&](size_t b) { return offsetX(display, b) < _scrollX + room; });
    if (to == boundaries.end()) --to;
    _textLabel->setString(utf8(shown(display, *from, *to)));
    _textLabel->setPosition(Vec2(left + offsetX(display, *from), lineTop(0)));
}

size_t TextInputField::lineIndex(const std::u16string& display, size_t offset) const
{
    if (!isMultiLine()) return 0;
    return static_cast<size_t>(
        std::count(display.begin(), display.begin() + static_cast<long>(offset), u'\n'));
}

float TextInputField::alignmentShift(float width) const
{
    const float room = _contentSize.width - 2.0f * _padding - width;
    if (room <= 0.0f) return 0.0f;
    switch (_alignment) {
    case TextHAlignment::CENTER:
        return room / 2.0f;
    case TextHAlignment::RIGHT:
        return room;
    default:
        return 0.0f;
    }
}

float TextInputField::offsetX(const std::u16string& display, size_t offset) const
{
    size_t start = 0;
    if (isMultiLine() && offset > 0) {
        const size_t newline = display.rfind(u'\n', offset - 1);
        if (newline != std::u16string::npos) start = newline + 1;
    }
    // The label aligns its lines within its own width, and the field
    // aligns the label within the box.
    const float labelWidth = _textWidth;
    const float lineWidth = isMultiLine()
        ? measure(shown(display, start, std::min(display.find(u'\n', start), display.size())))
        : labelWidth;
    float lineShift = 0.0f;
    if (_alignment == TextHAlignment::CENTER) lineShift = (labelWidth - lineWidth) / 2.0f;
    if (_alignment == TextHAlignment::RIGHT) lineShift = labelWidth - lineWidth;
    return alignmentShift(labelWidth) + lineShift + measure(shown(display, start, offset));
}

float TextInputField::lineTop(size_t line) const
{
    if (!isMultiLine()) return (_contentSize.height + _lineHeight) / 2.0f;
    return _contentSize.height - _padding + _scrollY - static_cast<float>(line) * _lineHeight;
}

void TextInputField::scrollToCaret(float caretX, size_t caretLine, float textWidth)
{
    const float roomX = std::max(0.0f, _contentSize.width - 2.0f * _padding);
    if (caretX - _scrollX > roomX) _scrollX = caretX - roomX;
    if (caretX < _scrollX) _scrollX = caretX;
    _scrollX = std::clamp(_scrollX, 0.0f, std::max(0.0f, textWidth - roomX));
    if (!isMultiLine()) return;
    const float roomY = std::max(_lineHeight, _contentSize.height - 2.0f * _padding);
    const float caretBottom = static_cast<float>(caretLine + 1) * _lineHeight;
    const float caretTop = caretBottom - _lineHeight;
    if (caretBottom - _scrollY > roomY) _scrollY = caretBottom - roomY;
    if (caretTop < _scrollY) _scrollY = caretTop;
}

void TextInputField::drawBox(DrawNode* node, float x0, float y0, float x1, float y1, const Color4F& color)
{
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    node->drawPolygon(corners, 4, color, 0.0f, color);
}

void TextInputField::refresh()
{
    // A closed field shows nothing; opening it lays it out anew.
    if (!_textLabel || (!_editing && !isVisible())) return;
    const std::u16string display = _editable.displayText();
    const TextHAlignment alignment = _alignment;
    _textLabel->setAlignment(alignment, TextVAlignment::TOP);
    _placeholderLabel->setVisible(display.empty());
    _marks->clear();
    _caret->clear();

    // Several lines are drawn whole and measured by their label; one line
    // is measured by its glyphs and drawn in part, after scrolling.
    if (isMultiLine()) {
        _textLabel->setString(utf8(shown(display, 0, display.size())));
        _textWidth = _textLabel->getContentSize().width;
    } else {
        _textWidth = measure(shown(display, 0, display.size()));
    }
    const size_t caretOffset = _editable.displayCaret();
    const size_t caretLine = lineIndex(display, caretOffset);
    const float caretX = offsetX(display, caretOffset);
    if (_editing) scrollToCaret(caretX, caretLine, _textWidth);

    // The label's top left corner sits at the first line's top.
    const float left = _padding - _scrollX;
    _textLabel->setAnchorPoint(Vec2(0.0f, 1.0f));
    if (isMultiLine())
        _textLabel->setPosition(Vec2(left + alignmentShift(_textWidth), lineTop(0)));
    else
        showVisibleLine(display, left);
    _placeholderLabel->setAnchorPoint(Vec2(0.0f, 1.0f));
    const float placeholderWidth = _placeholderLabel->getContentSize().width;
    _placeholderLabel->setPosition(
        Vec2(_padding + alignmentShift(placeholderWidth),
             isMultiLine() ? lineTop(0)
                           : (_contentSize.height + _placeholderLabel->getContentSize().height) / 2.0f));

    // The selection and the composition, line by line.
    auto spans = [&](size_t from, size_t to, auto&& each) {
        size_t start = from;
        while (true) {
            const size_t lineEnd = std::min(to, std::min(display.find(u'\n', start), display.size()));
            each(start, lineEnd, lineIndex(display, start));
            if (lineEnd >= to) break;
            start = lineEnd + 1;
        }
    };
    const Color4F textColor(_textColor.r / 255.0f, _textColor.g / 255.0f, _textColor.b / 255.0f,
                            _textColor.a / 255.0f);
    if (_editable.isComposing()) {
        const size_t from = _editable.selectionStart();
        spans(from, from + _editable.composition().size(), [&](size_t a, size_t b, size_t line) {
            const float y = lineTop(line) - _lineHeight;
            drawBox(_marks, left + offsetX(display, a), y, left + offsetX(display, b), y + 1.0f, textColor);
        });
    } else if (_editable.hasSelection()) {
        spans(_editable.selectionStart(), _editable.selectionEnd(), [&](size_t a, size_t b, size_t line) {
            const float top = lineTop(line);
            drawBox(_marks, left + offsetX(display, a), top - _lineHeight, left + offsetX(display, b), top,
                    kSelectionColor);
        });
    }

    const float top = lineTop(caretLine);
    _caretRect = Rect(left + caretX - kCaretWidth / 2.0f, top - _lineHeight, kCaretWidth, _lineHeight);
    drawBox(_caret, _caretRect.getMinX(), _caretRect.getMinY(), _caretRect.getMaxX(), _caretRect.getMaxY(),
            textColor);
    _caret->setVisible(_editing);
}

void TextInputField::blinkCaret(float)
{
    _caret->setVisible(!_caret->isVisible());
}

} // namespace ember::ui
