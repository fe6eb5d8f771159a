// Drawing units: a figure of one of a few body plans, dressed by its look
// (colours, head, weapon, build), in a pose given by action and time.
// Figures face left; the engine mirrors them for the other side.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "DataFile.h"

namespace artgen {

struct Look
{
    std::string body = "human"; // human beast flyer dragon spider scorpion tentacles machine castle
                                // snowman bomb whirl turtle centaur serpent turret summonDragon
    Rgb skin = Rgb::hex("#f1c27d");
    Rgb main = Rgb::hex("#6b7c93");
    Rgb second = Rgb::hex("#3a5fcd");
    Rgb hair = Rgb::hex("#5a3a1a");
    Rgb magic = Rgb::hex("#8fd8ff");
    Rgb team = Rgb::hex("#2f6fe0");
    std::string head = "bald";
    std::string weapon = "none";
    std::string off = "none";
    std::string extra; // comma list: cape wings_bat wings_feather wings_bee tail horns ears beard skull
                       // oneeye nolegs quiver backpack snakehair stripes rock
    double build = 1.0; // overall height factor
    double width = 1.0; // girth factor

    static Look fromRecord(const Record& record);
    bool hasExtra(const std::string& word) const;
};

// A moment of an action.
struct Pose
{
    double bob = 0;      // vertical shift, up negative
    double shiftX = 0;   // horizontal shift, forward (left) negative
    double lean = 0;     // forward lean in radians
    double step = 0;     // walk phase -1..1
    double swing = 0;    // weapon arm angle, radians; positive swings forward and down
    double offSwing = 0; // other arm
    double draw = 0;     // bow string pull / gun recoil 0..1
    double glow = 0;     // magic glow 0..1
    double flash = 0;    // hit flash 0..1
    double fall = 0;     // death fall 0..1
    double alpha = 1;
    double kneel = 0;
    double wing = 0;     // wing/leg cycle
    double spin = 0;     // whirl turns
    double aura = 0;     // charge/skill aura 0..1
    bool held = false;   // throw: object still in hand
    bool thrown = false;
    bool projectile = false; // bolt/arrow/orb leaving the weapon
};

// action: idl mov att die dmg thr cha tir std skl; sheet: skill sheet number;
// i of n frames.
Pose poseFor(const std::string& action, int sheet, int i, int n);

// Draws the figure with its feet at (x, y), scaled by `scale`; `back`
// shows it from behind (looking up the board).
void drawUnit(cairo_t* cr, const Look& look, const Pose& pose, bool back, double x, double y, double scale);

// The turret: direction 0 down .. 4 up (facing left side), frame 0 idle,
// 1-3 firing.
void drawTurret(cairo_t* cr, const Look& look, int direction, int frame, double x, double y, double scale);

// The looks of the 25 player classes by class key ("soldier"), from the
// unit table (art/units.txt under `contentDir`).
bool readPlayerLooks(const std::string& contentDir, std::vector<std::pair<std::string, Look>>* looks,
                     std::string* error);

// A weapon alone, pointing right from its grip at the origin (icons).
void drawWeaponShape(cairo_t* cr, const std::string& weapon, const Look& look);

// A head-and-shoulders portrait filling a size x size square.
Canvas drawPortrait(const Look& look, int size, bool framed);

} // namespace artgen
