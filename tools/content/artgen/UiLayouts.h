// Pictures drawn to hold what a screen places on them: the tile diamonds of
// a board, the frames of item slots, the window of a clipping mask and the
// words printed beside a panel's numbers.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"
#include "DataFile.h"

namespace artgen {

struct UiSpec;

// "tiles=CxR tileSize=WxH tileOrigin=X,Y": a diamond grid of C columns and
// R rows, tile (0,0) centred on (X,Y); a column steps (W/2, -H/2) and a row
// (-W/2, -H/2), as the board's tiles do on the screen.
void drawTileGrid(cairo_t* cr, const UiSpec& s);

// "slots=X,Y;X,Y;... slotSize=N [slotSymbols=a,b,...]": sunken frames an
// item icon sits in, visible while the slot is empty.
void drawSlotFrames(cairo_t* cr, const UiSpec& s);

// Style "mask": opaque where a clipping stencil hides its content, clear in
// the window (rows "window=TOP-BOTTOM"), with a soft shade ("shade=N"
// pixels, alpha below one half so it shows) inside the window's edges.
void drawMask(cairo_t* cr, const UiSpec& s);

// Style "strip": a backdrop stretched far along y, so it is the same on
// every row: the fill with a border line down each side only.
void drawStrip(cairo_t* cr, const UiSpec& s);

// The "word" records of a picture for one language: each draws its text
// (the attribute named by the language) centred on "at=X,Y", fitting
// "width=N", at "size=N" in "colour=#rrggbb".
void drawWords(cairo_t* cr, const std::vector<const Record*>& words, const std::string& language,
               const std::string& fontFile);

} // namespace artgen
