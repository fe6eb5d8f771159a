// Sprite sheets: named pictures trimmed of their transparent border, packed
// into one page (or, under a page cap, as few pages as the cap allows) and
// described by a format-2 property list.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

namespace artgen {

struct SheetFrame
{
    std::vector<std::string> names; // every name shows the same picture
    Canvas picture;
    bool trim = true;
    // Non-zero for a strip the game draws `stretchY` times its height: its
    // picture holds the strip in its first `bodyHeight` rows and, below a
    // gap, a band of words that keeps its own proportions on the screen,
    // shown from `bandTop` points below the drawn strip's top through a
    // mesh squeezed by the same factor.
    int bodyHeight = 0;
    double stretchY = 1;
    double bandTop = 0;
};

// Rows left clear between a stretched strip and its band of words.
inline constexpr int kBandGap = 2;

struct Sheet
{
    std::string path;        // relative to the resource folder, without ".plist"
    std::string pixelFormat; // empty: the loader's default
    // Non-zero: no page larger than this. A texture's storage is made in
    // one go, and where memory first touched is slow a page the size of a
    // screen's whole sheet costs a frame over its budget: such a sheet is
    // cut into pages "<name>-1.png", "<name>-2.png", ..., each frame naming
    // its page.
    int maxPageWidth = 0, maxPageHeight = 0;
    std::vector<SheetFrame> frames;

    void add(std::string name, Canvas picture, bool trim = true);
    void add(std::vector<std::string> names, Canvas picture, bool trim = true);
    // A strip drawn `stretchY` times its height, with a band of words whose
    // top lies `bandTop` points below the drawn strip's top. A sheet with
    // such a frame is written in the format that carries meshes.
    void addStretched(std::string name, const Canvas& strip, const Canvas& band, double bandTop, double stretchY);
};

inline constexpr int kMaxPageSize = 4096;

// Writes <path>.plist and its page (<path>.png, or the numbered pages of a
// capped sheet that needs several) under outDir; false (with `error`) when
// the frames do not fit one page, or a frame does not fit the cap.
bool writeSheet(const Sheet& sheet, const std::string& outDir, std::string* error);

// The smallest rectangle holding every visible pixel, grown by a pixel where
// needed so that the trim offset stays whole.
struct TrimBox
{
    int x = 0, y = 0, w = 0, h = 0;
};
TrimBox trimBox(const Canvas& picture);
// The same within `area` of the picture (the box relative to the area),
// grown by `margin` pixels on each side where the area has room.
TrimBox trimBox(const Canvas& picture, const TrimBox& area, int margin = 0);

// The frame list (a format-3 property list) of a grid page of square cells,
// `perRow` a row: each cell trimmed of its transparent border, named
// "<page path without .png>_NN.png" from 00, sized as the whole cell, and
// drawn with a mesh of its visible pixels where that is cheaper at about
// `scale` times its size.
std::string gridFrameList(const std::string& pagePath, const Canvas& page, int cell, int perRow, int frames,
                          double scale = 1.0);

} // namespace artgen
