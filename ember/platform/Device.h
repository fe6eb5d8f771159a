// Services of the device the game runs on: screen density, the motion sensor,
// keeping the screen awake, and text drawn with system fonts.
#pragma once

#include <functional>
#include <vector>

#include "ember/base/Data.h"

namespace ember {

struct FontDefinition;

class Device
{
public:
    Device() = delete;

    // Dots per inch of the screen. Until the window layer reports the real
    // value it is $EMBER_DPI when that holds a positive integer, else 160.
    static int getDPI();
    // The window layer's report; 0 or less returns to the default above.
    static void setDPI(int dpi);

    // Switch and rate of the accelerometer (see AccelerometerSource).
    static void setAccelerometerEnabled(bool enabled);
    static void setAccelerometerInterval(float interval);

    // Whether the screen should stay awake. The wish is stored; the window
    // layer applies it through the handler below.
    static void setKeepScreenOn(bool keepScreenOn);
    static bool getKeepScreenOn();
    // Installed by the window layer; called with the current wish at once and
    // after every change.
    using KeepScreenOnHandler = std::function<void(bool keepScreenOn)>;
    static void setKeepScreenOnHandler(KeepScreenOnHandler handler);

    // Draws `text` (UTF-8) into a premultiplied RGBA bitmap, top row first.
    // `alignment` holds the horizontal alignment in its low four bits
    // (1 left, 2 right, 3 centre) and the vertical one in the next four
    // (1 top, 2 bottom, 3 centre). A zero box dimension takes the text's own
    // size. On success sets the three outputs; on failure (null, empty or
    // malformed text, no usable font or size, a bitmap too large) returns an
    // empty Data and leaves the outputs alone.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignment,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

    // Where the characters of `text` (UTF-8, drawn as one line in the
    // definition's font and size) start, in pixels from the line's start:
    // one entry per UTF-16 unit (the second unit of a surrogate pair repeats
    // the first's), then where the line ends. Measured from the glyphs'
    // advances and kerning, with no bitmap made, so text of any length can
    // be measured. Empty for empty or malformed text or no usable font or
    // size.
    static std::vector<float> getTextAdvances(const char* text, const FontDefinition& textDefinition);
};

} // namespace ember
