// The style of system-font text, as labels hand it to the texture's text
// rendering and on to Device::getTextureDataForText.
#pragma once

#include <cstdint>
#include <string>

#include "ember/math/Colors.h"
#include "ember/math/Geometry.h"

namespace ember {

enum class TextHAlignment : std::int32_t
{
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

enum class TextVAlignment : std::int32_t
{
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

struct FontShadow
{
    bool _shadowEnabled = false;
    Size _shadowOffset;
    float _shadowBlur = 0.0f;
    float _shadowOpacity = 0.0f; // 0..1
};

struct FontStroke
{
    bool _strokeEnabled = false;
    Color3B _strokeColor = Color3B::BLACK;
    std::uint8_t _strokeAlpha = 255;
    float _strokeSize = 0.0f; // line width in pixels
};

struct FontDefinition
{
    // A font file path or a font name.
    std::string _fontName;
    // In pixels by the time it reaches the device.
    int _fontSize = 0;
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    // The text box in pixels; 0 in a dimension means no limit.
    Size _dimensions;
    Color3B _fontFillColor = Color3B::WHITE;
    std::uint8_t _fontAlpha = 255;
    FontShadow _shadow;
    FontStroke _stroke;
    bool _enableWrap = true;
    // The label's overflow mode: 0 none, 1 clamp, 2 shrink, 3 resize height.
    std::int32_t _overflow = 0;
};

} // namespace ember
