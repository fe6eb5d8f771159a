/*
 * Draws unit figures, turrets, loose weapons and portraits as cairo vector shapes.
 * Look::fromRecord turns a record into colours and part names, poseFor turns an action and frame
 * index into joint angles and effects, and drawUnit combines the two by choosing a body routine
 * from the look's body name. The body routines share the head, wing, tail, aura and weapon
 * helpers. Figures face left and stand on the origin with y growing downward, so heights are
 * negative. Painting runs from back to front, which makes the order of calls the depth order.
 * Nothing mutable is kept between calls except the state of the cairo context itself.
 */
#include "UnitArt.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

const Rgb kInk = Rgb::hex("#1b1b24");
// The width is in figure units. Cairo strokes through the current matrix, so outlines grow and
// shrink with the unit's scale. Smaller parts such as blades, belts and eyes pass their own widths
// of 1.0 to 1.4 instead.
constexpr double kLine = 1.6;

// Eases from 0 to 1 with flat ends: smooth(0.25) is 0.0625 * 2.5 = 0.156 and smooth(0.5) is 0.5.
// The clamp lets poseFor pass times outside a phase, giving 0 before it and 1 after it, so several
// phases can simply be added up.
double smooth(double t) { t = std::clamp(t, 0.0, 1.0); return t * t * (3 - 2 * t); }
// One full cycle per unit of t: wave(0.25) is 1 and wave(0.75) is -1. Since wave(1) meets wave(0),
// frames spread over 0 to 1 loop without a jump.
double wave(double t) { return std::sin(2 * M_PI * t); }

// Direction of an arm at angle a (0 down, positive toward the front/left).
void armVector(double a, double* dx, double* dy) { *dx = -std::sin(a); *dy = std::cos(a); }

void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Rgb& colour)
{
    inkLine(cr, x0, y0, x1, y1, width, colour, kInk, kLine);
}

void blob(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& colour)
{
    ellipse(cr, cx, cy, rx, ry);
    fillOutlined(cr, colour, kInk, kLine);
}

// --- weapons, drawn in the hand's frame: origin at the fist, +x along the
// weapon's main direction ---------------------------------------------------

bool isShield(const std::string& off)
{
    // drawHuman uses this test to choose between drawShield and drawWeaponInHand for the off hand.
    // A new shield name has to be added here, because drawWeapon has no branch for shields and
    // would leave the hand empty.
    return off == "shield" || off == "tower" || off == "kite" || off == "buckler";
}

// A shield centred on (x, y); its emblem shows from the front.
void drawShield(cairo_t* cr, const Look& look, double x, double y, bool front)
{
    // These are half extents: a tower shield is 24 wide and 44 high, a buckler is a disc of radius
    // 8, and the other names share 20 by 30.
    const double sw = look.off == "tower" ? 12 : look.off == "buckler" ? 8 : 10;
    const double sh = look.off == "tower" ? 22 : look.off == "buckler" ? 8 : 15;
    if (look.off == "buckler") {
        ellipse(cr, x, y, sw, sh);
    } else {
        // A flat top, straight sides down to 0.3 of the half height below the centre, then two
        // mirrored curves that meet in the bottom point at y + sh.
        cairo_move_to(cr, x - sw, y - sh);
        cairo_line_to(cr, x + sw, y - sh);
        cairo_line_to(cr, x + sw, y + sh * 0.3);
        cairo_curve_to(cr, x + sw, y + sh * 0.8, x, y + sh, x, y + sh);
        cairo_curve_to(cr, x, y + sh, x - sw, y + sh * 0.8, x - sw, y + sh * 0.3);
        cairo_close_path(cr);
    }
    fillOutlined(cr, front ? look.second : look.second.darker(0.3), kInk, kLine);
    if (front) {
        limb(cr, x, y - sh * 0.6, x, y + sh * 0.5, 2.5, Rgb::hex("#f0d060"));
        limb(cr, x - sw * 0.6, y - sh * 0.15, x + sw * 0.6, y - sh * 0.15, 2.5, Rgb::hex("#f0d060"));
    }
}

// How the near arm and the weapon move together. Aim, Thrust and Cast get their own arm angle in
// drawHuman and weapon angle in drawWeaponInHand; Swing, Throw and None all follow pose.swing.
enum class Grip { Swing, Thrust, Aim, Cast, Throw, None };

// A name not listed here counts as Swing. A new weapon therefore needs a branch in drawWeapon to
// be visible at all, and an entry here if it should not be swung.
Grip gripOf(const std::string& w)
{
    if (w == "spear" || w == "lance" || w == "halberd" || w == "trident") return Grip::Thrust;
    if (w == "bow" || w == "crossbow" || w == "rifle" || w == "cannon") return Grip::Aim;
    if (w == "staff" || w == "staffskull" || w == "staffcross" || w == "book" || w == "wand") return Grip::Cast;
    if (w == "flask") return Grip::Throw;
    if (w == "none" || w.empty()) return Grip::None;
    return Grip::Swing;
}

// Works in the hand's frame, where the fist is at the origin and +y is down the page when the
// weapon is level. An unknown name matches no branch and draws nothing. Within a branch the later
// parts cover the earlier ones, so shafts come before heads. The pose matters through draw, glow
// and thrown.
void drawWeapon(cairo_t* cr, const std::string& w, const Look& look, const Pose& pose)
{
    const Rgb steel = Rgb::hex("#d8dee8"), wood = Rgb::hex("#8a5a2b"), gold = Rgb::hex("#e8c040");
    auto rect = [&](double x, double y, double wd, double h, const Rgb& c) {
        cairo_rectangle(cr, x, y, wd, h);
        fillOutlined(cr, c, kInk, 1.2);
    };
    if (w == "sword" || w == "katana" || w == "greatsword") {
        // The point lies at 2 + len + wid: 31 for a sword, 35.5 for a katana and 49 for a
        // greatsword.
        const double len = w == "greatsword" ? 40 : w == "katana" ? 30 : 24;
        const double wid = w == "greatsword" ? 7 : w == "katana" ? 3.5 : 5;
        // A greatsword takes on the magic colour unless that colour is strongly red (0.7 or more),
        // in which case it stays plain steel like the other blades.
        const Rgb blade = w == "greatsword" && look.magic.r < 0.7 ? look.magic.mix(steel, 0.35) : steel;
        rect(-4, -2, 6, 4, wood);
        cairo_move_to(cr, 2, -wid / 2);
        cairo_line_to(cr, 2 + len, -wid / 2);
        cairo_line_to(cr, 2 + len + wid, 0);
        cairo_line_to(cr, 2 + len, wid / 2);
        cairo_line_to(cr, 2, wid / 2);
        cairo_close_path(cr);
        fillOutlined(cr, blade, kInk, 1.2);
        // The guard is painted after the blade so that it covers the blade's square root. It
        // stands 3 units out on either side, so it follows the blade width.
        rect(1, -wid / 2 - 3, 3, wid + 6, gold);
    } else if (w == "dagger" || w == "claws") {
        cairo_move_to(cr, 1, -2.5);
        cairo_line_to(cr, 15, 0);
        cairo_line_to(cr, 1, 2.5);
        cairo_close_path(cr);
        fillOutlined(cr, steel, kInk, 1.2);
        // Claws are the dagger blade plus this second one above it. drawHuman adds a further
        // dagger at a slight angle to complete the set.
        if (w == "claws") {
            cairo_move_to(cr, 1, -5); cairo_line_to(cr, 13, -5); cairo_line_to(cr, 1, -1); cairo_close_path(cr);
            fillOutlined(cr, steel, kInk, 1.0);
        }
    } else if (w == "axe") {
        limb(cr, -8, 0, 26, 0, 3, wood);
        cairo_move_to(cr, 18, -2);
        cairo_curve_to(cr, 16, -16, 30, -16, 30, -12);
        cairo_line_to(cr, 30, 10);
        cairo_curve_to(cr, 30, 14, 16, 14, 18, 2);
        cairo_close_path(cr);
        fillOutlined(cr, steel, kInk, 1.2);
    } else if (w == "flail") {
        // A short grip, a chain, and a spiked ball hanging from it.
        limb(cr, -4, 0, 12, 0, 3, wood);
        // Link centres run through (15, 2), (19.5, 4.5) and (24, 7), so the chain sags toward the
        // ball at (30, 11).
        for (int link = 0; link < 3; ++link) {
            ellipse(cr, 15 + link * 4.5, 2 + link * 2.5, 2.4, 1.6);
            stroke(cr, steel.darker(0.2), 1.2);
        }
        star(cr, 30, 11, 8, 5, 10);
        fillOutlined(cr, steel, kInk, 1.2);
    } else if (w == "mace" || w == "morningstar" || w == "club" || w == "hammer" || w == "wrench") {
        const Rgb head = w == "club" ? wood.darker(0.1) : w == "wrench" ? Rgb::hex("#b8c0cc") : steel;
        limb(cr, -4, 0, 22, 0, w == "club" ? 5 : 3, wood);
        if (w == "morningstar") {
            ellipse(cr, 25, 0, 7, 7);
            fillOutlined(cr, head.darker(0.1), kInk, 1.2);
            star(cr, 25, 0, 12, 5, 12);
            fillOutlined(cr, head, kInk, 1.0);
            ellipse(cr, 25, 0, 4, 4);
            fill(cr, look.magic);
        } else if (w == "mace") {
            star(cr, 24, 0, 9, 5, 7);
            fillOutlined(cr, head, kInk, 1.2);
        } else if (w == "hammer") {
            rect(18, -9, 10, 18, head);
        } else if (w == "wrench") {
            cairo_arc(cr, 25, 0, 7, 0, 2 * M_PI);
            fillOutlined(cr, head, kInk, 1.2);
            cairo_rectangle(cr, 26, -3, 8, 6);
            fill(cr, Rgb{0, 0, 0, 0});
            // CLEAR wipes the pixels of whatever surface or group is current, which cuts the jaw
            // out of the head but also removes anything painted earlier under that rectangle. The
            // save and restore pair confines the operator to this one fill; without it everything
            // drawn afterwards would erase too.
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_rectangle(cr, 26, -2.5, 8, 5);
            cairo_fill(cr);
            cairo_restore(cr);
        } else {
            ellipse(cr, 22, 0, 9, 6);
            fillOutlined(cr, head, kInk, 1.2);
        }
    } else if (w == "scythe") {
        limb(cr, -10, 0, 30, 0, 3, Rgb::hex("#3a2a2a"));
        // The outer curve runs from the end of the shaft back over it to the tip at (0, -22), and
        // the inner curve returns to (27, 0), leaving a crescent that is thickest near the shaft.
        cairo_move_to(cr, 30, 0);
        cairo_curve_to(cr, 30, -22, 10, -26, 0, -22);
        cairo_curve_to(cr, 12, -18, 24, -14, 27, 0);
        cairo_close_path(cr);
        fillOutlined(cr, look.magic.mix(steel, 0.5), kInk, 1.2);
    } else if (w == "spear" || w == "lance" || w == "halberd" || w == "trident") {
        const double len = w == "lance" ? 34 : 30;
        // The shaft extends 14 units behind the fist, so the hand holds it partway along. With the
        // heads added, a lance reaches 46 and a spear or halberd 40.
        limb(cr, -14, 0, len, 0, w == "lance" ? 4 : 2.5, w == "lance" ? look.second : wood);
        if (w == "lance") {
            cairo_move_to(cr, len - 2, -5); cairo_line_to(cr, len + 12, 0); cairo_line_to(cr, len - 2, 5);
            cairo_close_path(cr);
            fillOutlined(cr, steel, kInk, 1.2);
            ellipse(cr, 2, 0, 4, 8);
            fillOutlined(cr, steel, kInk, 1.2);
        } else if (w == "trident") {
            for (double dy : {-5.0, 0.0, 5.0}) limb(cr, len - 4, dy, len + 8, dy, 1.6, steel);
            limb(cr, len - 4, -5, len - 4, 5, 1.6, steel);
        } else {
            cairo_move_to(cr, len, -4); cairo_line_to(cr, len + 10, 0); cairo_line_to(cr, len, 4);
            cairo_close_path(cr);
            // A look with a bright green component in its magic colour (above 0.8) gets a gold
            // spearhead. Halberds keep steel.
            fillOutlined(cr, w == "spear" && look.magic.g > 0.8 ? gold : steel, kInk, 1.2);
            if (w == "halberd") {
                cairo_move_to(cr, len - 12, 0);
                cairo_curve_to(cr, len - 14, -14, len - 2, -14, len - 2, -10);
                cairo_line_to(cr, len - 2, 0);
                cairo_close_path(cr);
                fillOutlined(cr, steel, kInk, 1.2);
            }
        }
    } else if (w == "bow") {
        cairo_save(cr);
        cairo_move_to(cr, 0, -20);
        cairo_curve_to(cr, 14, -14, 14, 14, 0, 20);
        // The limb of the bow is stroked twice along the same path, ink at 5 and then wood at 3,
        // which leaves one unit of outline on each side. Both copies of the curve must stay
        // identical.
        stroke(cr, kInk, 5);
        cairo_move_to(cr, 0, -20);
        cairo_curve_to(cr, 14, -14, 14, 14, 0, 20);
        stroke(cr, wood.lighter(0.15), 3);
        // At full draw the string's middle is pulled 10 units back toward the archer. The arrow is
        // 26 long and rests on the string, so its tip moves from 26 back to 16. Once draw falls to
        // 0.05 or less the arrow is gone, which reads as the shot.
        const double pull = -10 * pose.draw;
        cairo_move_to(cr, 0, -20); cairo_line_to(cr, pull, 0); cairo_line_to(cr, 0, 20);
        stroke(cr, Rgb::hex("#f0f0f0"), 1);
        if (pose.draw > 0.05) limb(cr, pull, 0, pull + 26, 0, 1.5, wood.lighter(0.3));
        cairo_restore(cr);
    } else if (w == "crossbow") {
        rect(-6, -3, 26, 6, wood);
        cairo_move_to(cr, 16, -14); cairo_curve_to(cr, 22, -6, 22, 6, 16, 14);
        stroke(cr, kInk, 4);
        cairo_move_to(cr, 16, -14); cairo_curve_to(cr, 22, -6, 22, 6, 16, 14);
        stroke(cr, steel, 2.2);
        if (pose.draw > 0.05) limb(cr, 0, 0, 24, 0, 1.5, steel);
    } else if (w == "rifle") {
        rect(-8, -3, 12, 7, wood);
        rect(4, -2.5, 30, 4, Rgb::hex("#50545c"));
        rect(10, -6, 6, 3, Rgb::hex("#30343c"));
        // The muzzle flash hangs on draw, not on pose.projectile. In an eight-frame attack draw is
        // 0.5 on frame 2 and 0.84 on frame 3, so the flash shows on frames 3 to 5.
        if (pose.draw > 0.5) {
            star(cr, 38, -0.5, 8, 3, 6);
            fill(cr, Rgb::hex("#ffe070"));
        }
    } else if (w == "cannon") {
        cairo_move_to(cr, -14, -7); cairo_line_to(cr, 26, -9); cairo_line_to(cr, 26, 9); cairo_line_to(cr, -14, 7);
        cairo_close_path(cr);
        fillOutlined(cr, Rgb::hex("#404850"), kInk, 1.4);
        rect(22, -10, 6, 20, Rgb::hex("#2a3038"));
        rect(-6, -8, 4, 16, gold);
        if (pose.draw > 0.5) {
            star(cr, 34, 0, 14, 6, 7);
            fill(cr, Rgb::hex("#ffd060"));
        }
    } else if (w == "staff" || w == "staffskull" || w == "staffcross" || w == "wand") {
        const double len = w == "wand" ? 16 : 34;
        limb(cr, -14, 0, len, 0, 3, w == "staffcross" ? gold : wood);
        // The halo is painted before the staff's head so that the head stays crisp on top. Its
        // radius grows from about 10 to 24 as glow goes to 1.
        if (pose.glow > 0.05) glow(cr, len + 4, 0, 10 + 14 * pose.glow, look.magic.withAlpha(0.9));
        if (w == "staffskull") {
            ellipse(cr, len + 4, 0, 6, 5);
            fillOutlined(cr, Rgb::hex("#eee8d0"), kInk, 1.2);
            ellipse(cr, len + 5, -2, 1.5, 1.5); fill(cr, look.magic);
            ellipse(cr, len + 5, 2, 1.5, 1.5); fill(cr, look.magic);
        } else if (w == "staffcross") {
            limb(cr, len - 2, -8, len - 2, 8, 3, gold);
            limb(cr, len - 6, 0, len + 6, 0, 3, gold);
            ellipse(cr, len - 2, 0, 2.5, 2.5); fill(cr, look.magic);
        } else {
            ellipse(cr, len + 4, 0, 5.5, 5.5);
            fillOutlined(cr, look.magic, kInk, 1.2);
            ellipse(cr, len + 3, -2, 1.8, 1.8); fill(cr, Rgb{1, 1, 1, 0.8});
        }
    } else if (w == "book") {
        rect(-2, -8, 12, 16, look.second);
        rect(0, -6, 9, 12, Rgb::hex("#f4ecd8"));
        if (pose.glow > 0.05) glow(cr, 6, -10, 10 + 12 * pose.glow, look.magic.withAlpha(0.9));
    } else if (w == "flask") {
        // After the throw the hand is empty. poseFor sets thrown in its "thr" action from the
        // moment held ends.
        if (!pose.thrown) {
            ellipse(cr, 6, 0, 6, 6);
            fillOutlined(cr, look.magic, kInk, 1.2);
            rect(-2, -2, 4, 4, Rgb::hex("#c8d8e8"));
        }
    }
}

void drawWeaponInHand(cairo_t* cr, const Look& look, const std::string& weapon, double hx, double hy, double armAngle,
                      const Pose& pose)
{
    // Leaves before the save, so there is nothing to restore on this path.
    if (weapon == "none") return;
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    const Grip grip = gripOf(weapon);
    // In radians, with positive values turning the weapon upward. A resting arm at 0.35 gives 0.6,
    // pointing forward and up; a full wind-up at 2.55 gives 2.8, pointing back over the shoulder.
    double angle; // weapon direction: 0 = pointing left
    switch (grip) {
    case Grip::Aim: angle = 0; break;
    case Grip::Thrust: angle = 0.1; break;
    // Nearly upright, rising from 1.2 to 1.5 radians as the glow builds, so the staff lifts while
    // the spell is cast.
    case Grip::Cast: angle = 1.2 + 0.3 * pose.glow; break;
    // Held across the fist: forward-up at rest, back over the shoulder when
    // the arm winds up, forward-down after the blow.
    default: angle = armAngle + 0.25; break;
    }
    // Hand frame: +x points left (the figure's front) rotated by angle.
    cairo_rotate(cr, M_PI + angle);
    // The half turn above would leave the weapon's +y pointing up the page. Mirroring y puts it
    // back down, so that a level weapon keeps its upper side, such as the rifle's sight, on top.
    cairo_scale(cr, 1, -1);
    drawWeapon(cr, weapon, look, pose);
    cairo_restore(cr);
}

// --- heads ----------------------------------------------------------------

void drawHead(cairo_t* cr, const Look& look, double cx, double cy, double r, bool back, const Pose& pose)
{
    // Every offset below is a multiple of the radius r, so the whole head scales from one number.
    // Face details sit at negative x because the figure looks left. Ears and hair come before the
    // skull disc, then the face, then the headgear, and horns last; moving a block changes what
    // hides what.
    const std::string& h = look.head;
    const bool skull = look.hasExtra("skull");
    const Rgb skin = look.skin;
    if (look.hasExtra("ears") && !back) {
        cairo_move_to(cr, cx + r * 0.4, cy - r * 0.2);
        cairo_line_to(cr, cx + r * 1.9, cy - r * 1.1);
        cairo_line_to(cr, cx + r * 0.7, cy + r * 0.4);
        cairo_close_path(cr);
        fillOutlined(cr, skin, kInk, kLine);
    }
    // Six snakes fan out over the top of the head, from angle -2.6 at the front to -0.35 at the
    // back. The shift of i * 0.2 in the wave makes neighbours sway out of step. Each is stroked in
    // ink and then one unit thinner per side in the hair colour.
    if (look.hasExtra("snakehair")) {
        for (int i = 0; i < 6; ++i) {
            const double a = -2.6 + i * 0.45;
            const double x1 = cx + std::cos(a) * r * 1.9, y1 = cy + std::sin(a) * r * 1.8 + wave(pose.wing + i * 0.2);
            cairo_move_to(cr, cx, cy - r * 0.3);
            cairo_curve_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r * 1.4 - 4, x1 + 3, y1, x1, y1);
            stroke(cr, kInk, 5);
            cairo_move_to(cr, cx, cy - r * 0.3);
            cairo_curve_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r * 1.4 - 4, x1 + 3, y1, x1, y1);
            stroke(cr, look.hair, 3);
        }
    }
    if (h == "hair" || h == "long") {
        ellipse(cr, cx + r * 0.2, cy - r * 0.1, r * 1.1, r * 1.05);
        fillOutlined(cr, look.hair, kInk, kLine);
        // The fall of long hair is drawn before the head disc, so the disc covers its front edge
        // and it appears to hang behind the neck.
        if (h == "long") {
            cairo_rectangle(cr, cx - r * 0.2, cy, r * 1.3, r * 1.8);
            fillOutlined(cr, look.hair, kInk, kLine);
        }
    }
    ellipse(cr, cx, cy, r, r);
    fillOutlined(cr, skull ? Rgb::hex("#ece6d2") : skin, kInk, kLine);
    // A head seen from behind gets no eyes, mouth or beard. The headgear branches make their own
    // checks of back for visors and face openings.
    if (!back) {
        // Eyes look left.
        const Rgb eye = look.hasExtra("redeyes") ? Rgb::hex("#ff3030") : kInk;
        // One eye wins over the skull sockets, and both win over the plain pair, so red eyes have
        // no effect with either of them.
        if (look.hasExtra("oneeye")) {
            ellipse(cr, cx - r * 0.35, cy - r * 0.1, r * 0.42, r * 0.42);
            fillOutlined(cr, Rgb{1, 1, 1}, kInk, 1.2);
            ellipse(cr, cx - r * 0.5, cy - r * 0.1, r * 0.2, r * 0.2);
            fill(cr, kInk);
        } else if (skull) {
            ellipse(cr, cx - r * 0.5, cy - r * 0.1, r * 0.26, r * 0.3); fill(cr, kInk);
            ellipse(cr, cx + r * 0.05, cy - r * 0.1, r * 0.24, r * 0.3); fill(cr, kInk);
            cairo_rectangle(cr, cx - r * 0.55, cy + r * 0.45, r * 0.6, r * 0.15); fill(cr, kInk);
        } else {
            ellipse(cr, cx - r * 0.55, cy - r * 0.05, r * 0.13, r * 0.2); fill(cr, eye);
            ellipse(cr, cx - r * 0.05, cy - r * 0.05, r * 0.13, r * 0.2); fill(cr, eye);
        }
        if (look.hasExtra("beard")) {
            cairo_move_to(cr, cx - r * 0.9, cy + r * 0.2);
            cairo_curve_to(cr, cx - r * 0.9, cy + r * 2.2, cx + r * 0.2, cy + r * 2.2, cx + r * 0.4, cy + r * 0.3);
            cairo_close_path(cr);
            fillOutlined(cr, Rgb::hex("#f2f2f2"), kInk, kLine);
        }
    }
    const Rgb m = look.second;
    // Builds a dome from one brim corner to the other. Here top places the curve's control points,
    // not its peak: the peak lies at (2 * brim + 6 * top) / 8, so a cap with 1.9 and 0.2 rises
    // 1.475 r above the centre. A negative brim puts the edge below the centre, as the helmets do.
    auto capPath = [&](double top, double brim) {
        cairo_move_to(cr, cx - r * 1.15, cy - r * brim);
        cairo_curve_to(cr, cx - r * 1.1, cy - r * top, cx + r * 1.1, cy - r * top, cx + r * 1.15, cy - r * brim);
        cairo_close_path(cr);
    };
    if (h == "cap") {
        capPath(1.9, 0.2);
        fillOutlined(cr, look.main.lighter(0.1), kInk, kLine);
        cairo_rectangle(cr, cx - r * 1.5, cy - r * 0.35, r * 3.0, r * 0.3);
        fillOutlined(cr, look.main, kInk, 1.2);
    } else if (h == "hood" || h == "veil") {
        cairo_move_to(cr, cx - r * 0.9, cy + r * 0.9);
        cairo_curve_to(cr, cx - r * 1.8, cy - r * 1.6, cx + r * 0.6, cy - r * 2.2, cx + r * 1.4, cy - r * 0.2);
        cairo_line_to(cr, cx + r * 1.5, cy + r * 1.2);
        // This inner curve returns to the starting point and carves the face opening out of the
        // hood. From behind it is left out, and the closing straight edge makes the hood cover the
        // whole head.
        if (!back) cairo_curve_to(cr, cx + r * 0.5, cy + r * 0.2, cx - r * 0.2, cy - r * 0.9, cx - r * 0.9, cy + r * 0.9);
        cairo_close_path(cr);
        fillOutlined(cr, h == "veil" ? Rgb::hex("#f4f4f4") : look.second, kInk, kLine);
    } else if (h == "helm" || h == "plume" || h == "winged" || h == "horned" || h == "crownhelm") {
        capPath(2.0, -0.1);
        fillOutlined(cr, look.main.lighter(0.15), kInk, kLine);
        if (!back) {
            cairo_rectangle(cr, cx - r * 1.0, cy - r * 0.25, r * 1.2, r * 0.22);
            fill(cr, kInk);
        }
        // The cheek plate overlaps the dome and hides the eyes painted earlier. That is why the
        // slit below is coloured red for "redeyes": it stands in for the hidden eyes.
        cairo_rectangle(cr, cx - r * 1.1, cy - r * 0.1, r * 2.2, r * 0.95);
        fillOutlined(cr, look.main.lighter(0.15), kInk, kLine);
        if (!back) {
            cairo_rectangle(cr, cx - r * 1.05, cy + r * 0.05, r * 1.1, r * 0.2);
            fill(cr, look.hasExtra("redeyes") ? Rgb::hex("#ff3030") : kInk);
        }
        // A crownhelm passes through both this test and the next, so it is a plumed helmet with a
        // gold star placed over the root of the plume.
        if (h == "plume" || h == "crownhelm") {
            cairo_move_to(cr, cx, cy - r * 1.4);
            cairo_curve_to(cr, cx + r * 0.5, cy - r * 3.2, cx + r * 2.4, cy - r * 2.6, cx + r * 2.4, cy - r * 0.6);
            cairo_curve_to(cr, cx + r * 1.6, cy - r * 1.8, cx + r * 0.8, cy - r * 1.8, cx, cy - r * 1.4);
            fillOutlined(cr, m, kInk, kLine);
        }
        if (h == "crownhelm") {
            star(cr, cx, cy - r * 1.5, r * 0.8, r * 0.4, 5);
            fillOutlined(cr, Rgb::hex("#f0c030"), kInk, 1.2);
        }
        if (h == "winged") {
            // Side is -1 for the front and 1 for the back, and multiplies each horizontal offset,
            // so one outline serves as its own mirror image.
            for (double side : {-1.0, 1.0}) {
                const double bx = cx + side * r * 0.9;
                cairo_move_to(cr, bx, cy - r * 0.6);
                cairo_curve_to(cr, bx + side * r * 1.5, cy - r * 2.8, bx + side * r * 0.4, cy - r * 2.0, bx, cy - r * 1.3);
                cairo_close_path(cr);
                fillOutlined(cr, Rgb::hex("#f8f8f8"), kInk, 1.2);
            }
        }
        if (h == "horned") {
            for (double side : {-1.0, 1.0}) {
                const double bx = cx + side * r * 0.8;
                cairo_move_to(cr, bx, cy - r * 0.9);
                cairo_curve_to(cr, bx + side * r * 1.4, cy - r * 1.2, bx + side * r * 1.6, cy - r * 2.4,
                               bx + side * r * 1.2, cy - r * 3.0);
                cairo_curve_to(cr, bx + side * r * 0.9, cy - r * 2.0, bx + side * r * 0.4, cy - r * 1.6, bx - side * r * 0.2,
                               cy - r * 1.4);
                cairo_close_path(cr);
                fillOutlined(cr, m, kInk, 1.2);
            }
        }
    } else if (h == "wizard") {
        cairo_move_to(cr, cx - r * 1.9, cy - r * 0.5);
        cairo_line_to(cr, cx + r * 1.9, cy - r * 0.5);
        cairo_line_to(cr, cx + r * 0.6, cy - r * 1.0);
        cairo_curve_to(cr, cx + r * 0.5, cy - r * 2.4, cx + r * 1.2, cy - r * 3.2, cx + r * 2.2, cy - r * 3.6);
        cairo_curve_to(cr, cx + r * 0.4, cy - r * 3.4, cx - r * 0.6, cy - r * 2.4, cx - r * 0.8, cy - r * 1.0);
        cairo_close_path(cr);
        fillOutlined(cr, look.second, kInk, kLine);
        cairo_rectangle(cr, cx - r * 0.8, cy - r * 1.1, r * 1.6, r * 0.35);
        fill(cr, look.magic);
        if (look.hasExtra("stars")) {
            star(cr, cx + r * 0.3, cy - r * 2.0, r * 0.4, r * 0.16, 5);
            fill(cr, Rgb::hex("#fff080"));
        }
    } else if (h == "mitre") {
        cairo_move_to(cr, cx - r * 0.9, cy - r * 0.6);
        cairo_line_to(cr, cx - r * 0.7, cy - r * 2.6);
        cairo_line_to(cr, cx, cy - r * 3.1);
        cairo_line_to(cr, cx + r * 0.7, cy - r * 2.6);
        cairo_line_to(cr, cx + r * 0.9, cy - r * 0.6);
        cairo_close_path(cr);
        fillOutlined(cr, Rgb::hex("#f8f6ee"), kInk, kLine);
        limb(cr, cx, cy - r * 2.6, cx, cy - r * 1.0, 1.8, Rgb::hex("#e8b830"));
        limb(cr, cx - r * 0.45, cy - r * 1.9, cx + r * 0.45, cy - r * 1.9, 1.8, Rgb::hex("#e8b830"));
    } else if (h == "bandana") {
        capPath(1.4, 0.3);
        fillOutlined(cr, look.second, kInk, kLine);
        cairo_move_to(cr, cx + r * 1.0, cy - r * 0.4);
        // The loose end of the knot flutters by 2 units with the wing phase, so it moves in any
        // action whose frames advance.
        cairo_line_to(cr, cx + r * 2.0, cy - r * 0.1 + wave(pose.wing) * 2);
        cairo_line_to(cr, cx + r * 1.8, cy + r * 0.5);
        cairo_close_path(cr);
        fillOutlined(cr, look.second, kInk, 1.2);
    } else if (h == "mask" || h == "ninja") {
        capPath(1.3, 0.15);
        fillOutlined(cr, look.second, kInk, kLine);
        if (!back) {
            cairo_rectangle(cr, cx - r * 1.05, cy + r * 0.2, r * 2.0, r * 0.75);
            fillOutlined(cr, h == "ninja" ? look.second : Rgb::hex("#303030"), kInk, 1.0);
        } else {
            // From behind, a second disc in the cloth colour covers the bare skin, since the front
            // view's cloth strip would leave the back of the head exposed.
            ellipse(cr, cx, cy, r, r);
            fillOutlined(cr, look.second, kInk, kLine);
        }
        cairo_move_to(cr, cx + r * 0.9, cy - r * 0.2);
        cairo_line_to(cr, cx + r * 2.4, cy + wave(pose.wing) * 3);
        cairo_line_to(cr, cx + r * 2.2, cy + r * 0.8);
        cairo_close_path(cr);
        fillOutlined(cr, look.magic, kInk, 1.0);
    } else if (h == "tophat") {
        cairo_rectangle(cr, cx - r * 1.4, cy - r * 0.9, r * 2.8, r * 0.35);
        fillOutlined(cr, look.second, kInk, kLine);
        cairo_rectangle(cr, cx - r * 0.85, cy - r * 2.6, r * 1.7, r * 1.75);
        fillOutlined(cr, look.second, kInk, kLine);
        cairo_rectangle(cr, cx - r * 0.85, cy - r * 1.3, r * 1.7, r * 0.3);
        fill(cr, look.magic);
    } else if (h == "goggles") {
        capPath(1.6, 0.1);
        fillOutlined(cr, look.second, kInk, kLine);
        if (!back) {
            for (double gx : {-0.55, 0.1}) {
                ellipse(cr, cx + gx * r, cy - r * 0.45, r * 0.38, r * 0.32);
                fillOutlined(cr, Rgb::hex("#80d8ff"), kInk, 1.4);
            }
        }
    } else if (h == "crown" || h == "circlet") {
        if (h == "crown") {
            // Seven points as x, y pairs: two base corners and three spikes with two notches
            // between them. The count given to polygon is in points, not numbers, so it has to
            // change together with the array.
            const double pts[] = {cx - r, cy - r * 0.6, cx - r, cy - r * 1.7, cx - r * 0.5, cy - r * 1.1,
                                  cx, cy - r * 1.9, cx + r * 0.5, cy - r * 1.1, cx + r, cy - r * 1.7, cx + r, cy - r * 0.6};
            polygon(cr, pts, 7);
            fillOutlined(cr, Rgb::hex("#f0c030"), kInk, 1.2);
        } else {
            cairo_rectangle(cr, cx - r * 1.02, cy - r * 0.75, r * 2.04, r * 0.3);
            fillOutlined(cr, Rgb::hex("#f0c030"), kInk, 1.0);
            ellipse(cr, cx - r * 0.5, cy - r * 0.6, r * 0.2, r * 0.2); fill(cr, look.magic);
        }
    } else if (h == "antlers") {
        for (double side : {-1.0, 1.0}) {
            const double bx = cx + side * r * 0.5;
            limb(cr, bx, cy - r * 0.8, bx + side * r * 1.2, cy - r * 2.6, 2, Rgb::hex("#c8a070"));
            limb(cr, bx + side * r * 0.6, cy - r * 1.7, bx + side * r * 1.6, cy - r * 1.8, 2, Rgb::hex("#c8a070"));
        }
        // The hair cap comes after the antlers so that it hides where they join the head.
        capPath(1.3, 0.2);
        fillOutlined(cr, look.hair, kInk, kLine);
    }
    // Horns are an extra, separate from the head name, so they can be combined with any headgear
    // and are painted over it.
    if (look.hasExtra("horns")) {
        for (double side : {-1.0, 1.0}) {
            const double bx = cx + side * r * 0.6;
            cairo_move_to(cr, bx - r * 0.3, cy - r * 0.7);
            cairo_line_to(cr, bx + side * r * 0.5, cy - r * 2.0);
            cairo_line_to(cr, bx + r * 0.3, cy - r * 0.8);
            cairo_close_path(cr);
            fillOutlined(cr, Rgb::hex("#f0e8d0"), kInk, 1.2);
        }
    }
}

// --- wings and tails --------------------------------------------------------

void drawWings(cairo_t* cr, const Look& look, double cx, double cy, double size, double flap)
{
    // Bee wings win over feathered ones, and a look with neither word gets the bat shape. The
    // flyer body relies on that default when its look names no wings.
    const bool feather = look.hasExtra("wings_feather"), bee = look.hasExtra("wings_bee");
    const Rgb colour = bee ? Rgb{0.85, 0.95, 1.0, 0.7}
                           : feather ? look.second.lighter(0.2) : look.second.darker(0.2);
    // The first pass draws the farther wing: 0.8 as wide, set further forward and tilted up more.
    // The second wing at full size then partly covers it.
    for (int side = 0; side < 2; ++side) {
        cairo_save(cr);
        cairo_translate(cr, cx + (side ? 4 : -2), cy);
        cairo_scale(cr, side ? 1.0 : 0.8, 1.0);
        // Flap is expected in -1 to 1, as wave gives it, and turns both wings together by up to
        // half a radian either way about their roots.
        cairo_rotate(cr, (side ? 0.2 : -0.35) + flap * 0.5);
        if (bee) {
            ellipse(cr, size * 0.55, -size * 0.35, size * 0.55, size * 0.25);
            fillOutlined(cr, colour, kInk, 1.2);
        } else if (feather) {
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, size * 0.3, -size * 0.9, size * 1.1, -size * 1.0, size * 1.2, -size * 0.7);
            // Steps back along the trailing edge from 1.05 to 0.30 of the size, rising from one
            // point to the next in height by 0.05, which tapers the feathers toward the root.
            for (int k = 0; k < 4; ++k)
                cairo_line_to(cr, size * (1.05 - k * 0.25), -size * (0.35 - k * 0.05) + 4);
            cairo_close_path(cr);
            fillOutlined(cr, colour, kInk, 1.4);
        } else {
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, size * 0.5, -size * 0.9);
            cairo_line_to(cr, size * 1.2, -size * 0.8);
            cairo_curve_to(cr, size * 1.0, -size * 0.5, size * 1.0, -size * 0.4, size * 1.1, -size * 0.1);
            cairo_curve_to(cr, size * 0.8, -size * 0.25, size * 0.7, -size * 0.1, size * 0.65, size * 0.1);
            cairo_curve_to(cr, size * 0.4, -size * 0.05, size * 0.3, 0, 0, 0.2 * size);
            cairo_close_path(cr);
            fillOutlined(cr, colour, kInk, 1.4);
        }
        cairo_restore(cr);
    }
}

void drawTail(cairo_t* cr, const Look& look, double x, double y, double size, double swish, bool scorpion)
{
    cairo_move_to(cr, x, y);
    // The tail leaves to the right, behind the figure. A scorpion's tip rises 1.3 times the size,
    // an ordinary one 0.4. Positive swish lowers the tip by 3 units per step of 1, since y grows
    // downward.
    const double ex = x + size * 1.0, ey = y - size * (scorpion ? 1.3 : 0.4) + swish * 3;
    cairo_curve_to(cr, x + size * 0.8, y + size * 0.2, x + size * 1.2, y - size * 0.5, ex, ey);
    // The ink stroke is wider than the coloured one by two line widths, leaving a normal outline
    // of 1.6 on each side. Both strokes need exactly the same curve.
    stroke(cr, kInk, size * 0.22 + 2 * kLine);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + size * 0.8, y + size * 0.2, x + size * 1.2, y - size * 0.5, ex, ey);
    stroke(cr, scorpion ? look.second : look.main, size * 0.22);
    // The sting hooks back toward the head, ending 0.35 of the size in front of the tip. Other
    // tails end in a small ball.
    if (scorpion) {
        cairo_move_to(cr, ex - 3, ey - 2);
        cairo_line_to(cr, ex - size * 0.35, ey + size * 0.1);
        cairo_line_to(cr, ex + 3, ey + 3);
        cairo_close_path(cr);
        fillOutlined(cr, Rgb::hex("#f0e0a0"), kInk, 1.2);
    } else {
        ellipse(cr, ex, ey, size * 0.14, size * 0.14);
        fillOutlined(cr, look.second, kInk, 1.2);
    }
}

// --- body plans -------------------------------------------------------------

void drawAura(cairo_t* cr, const Look& look, double cx, double cy, double size, double amount)
{
    // Skips amounts too faint to see. Callers can pass pose.aura unconditionally, including in
    // poses without any aura. At amount 1 the halo reaches 1.2 times the size with an opacity of
    // 0.55.
    if (amount <= 0.02) return;
    glow(cr, cx, cy, size * (0.8 + 0.4 * amount), look.magic.withAlpha(0.55 * amount));
}

// Paints far to near: aura, wings and cape, far arm, tail, legs, torso, head, shield, then the
// near arm with its weapon. The hover shift is not undone here, so the caller must bracket the
// call with a save or a group, as drawUnit does. The width factor stretches the torso and
// shoulders but not the head or legs.
void drawHuman(cairo_t* cr, const Look& look, const Pose& pose, bool back)
{
    const double w = look.width;
    const bool robe = look.hasExtra("robe"), nolegs = look.hasExtra("nolegs");
    const double kneel = pose.kneel * 8;
    // Hip height, and also the pivot for the lean. Full kneel moves it from -24 to -16.
    const double hipY = -24 + kneel;
    // Winged figures float 4 to 8 units above the ground, bobbing once per wing cycle.
    const double hover = (look.hasExtra("wings_bat") || look.hasExtra("wings_feather") || look.hasExtra("wings_bee"))
                             ? -6 + 2 * wave(pose.wing) : 0;
    cairo_translate(cr, 0, hover);
    const Rgb trousers = look.main.darker(0.35);

    // Lean about the hips.
    auto upper = [&] {
        // Moves the pivot to the hips, turns, and moves back. The angle is negated because cairo's
        // positive turn is clockwise on a downward y axis; this way a positive lean tips the head
        // forward, to the left. Each use needs its own save and restore, since the legs and tail
        // are drawn without the lean.
        cairo_translate(cr, 0, hipY);
        cairo_rotate(cr, -pose.lean);
        cairo_translate(cr, 0, -hipY);
    };

    drawAura(cr, look, 0, -34, 40, pose.aura);

    // Behind the body.
    cairo_save(cr);
    upper();
    if (look.hasExtra("wings_bat") || look.hasExtra("wings_feather") || look.hasExtra("wings_bee"))
        drawWings(cr, look, 2, -42, 30, wave(pose.wing));
    // In the front view the cape hangs behind the body, so it is painted here. The back view
    // paints a wider one over the torso further down.
    if (look.hasExtra("cape") && !back) {
        cairo_move_to(cr, -6, -46);
        cairo_curve_to(cr, 10, -40, 16 + 3 * pose.step, -10, 14 + 4 * pose.step, -4 + kneel);
        cairo_line_to(cr, 2, -6 + kneel);
        cairo_close_path(cr);
        fillOutlined(cr, look.second, kInk, kLine);
    }
    if (look.hasExtra("quiver") && !back) {
        cairo_save(cr);
        cairo_translate(cr, 9, -44);
        cairo_rotate(cr, 0.5);
        cairo_rectangle(cr, -3, -4, 7, 20);
        fillOutlined(cr, Rgb::hex("#7a4a20"), kInk, 1.2);
        for (int k = 0; k < 3; ++k) limb(cr, -1 + k * 2, -4, -1 + k * 2, -10, 1.2, Rgb::hex("#f0f0f0"));
        cairo_restore(cr);
    }
    if (look.hasExtra("backpack") && !back) {
        roundedRect(cr, 6, -50, 12, 20, 3);
        fillOutlined(cr, Rgb::hex("#8a8f98"), kInk, 1.2);
        ellipse(cr, 12, -52, 3, 3);
        fillOutlined(cr, Rgb::hex("#ffcc30"), kInk, 1.0);
    }
    // Far arm with the off-hand item; a shield is drawn over the body.
    double shieldX = 0, shieldY = 0;
    {
        const double sx = 6 * w, sy = -43;
        double dx, dy;
        // The far arm reaches 14 units from the shoulder and hangs 0.2 radians further forward
        // than offSwing, which keeps the hand visible beside the body.
        armVector(pose.offSwing + 0.2, &dx, &dy);
        const double hx = sx + dx * 14, hy = sy + dy * 14;
        limb(cr, sx, sy, hx, hy, 5, look.main.darker(0.25));
        if (isShield(look.off)) {
            shieldX = hx;
            shieldY = hy;
            // From behind, the shield is on the far side of the body, so it is painted now and the
            // torso will cover part of it.
            if (back) drawShield(cr, look, hx, hy, false);
        } else if (look.off != "none") {
            drawWeaponInHand(cr, look, look.off, hx, hy, pose.offSwing + 0.2, pose);
        }
    }
    cairo_restore(cr);

    if (look.hasExtra("tail")) drawTail(cr, look, 6, -22, 22, wave(pose.wing), false);

    // Legs.
    if (!nolegs) {
        // The feet move in opposite directions: at step 1 they are at -2 and 2, at step -1 at 10
        // and -10. The foot travelling one way is lifted by up to 3 units while the other stays on
        // the ground.
        const double stride = 6 * pose.step;
        const double footBack = 4 - stride, footFront = -4 + stride;
        const double lift = std::max(0.0, pose.step) * 3, liftB = std::max(0.0, -pose.step) * 3;
        // Kneeling tucks the back foot 6 units behind and 2 up, and sets the front foot 4 forward.
        // The test is for any kneel at all, so the slight 0.3 used while charging gets the full
        // offsets.
        limb(cr, 3, hipY, footBack + (kneel ? 6 : 0), -liftB - (kneel ? 2 : 0), 6, trousers.darker(0.2));
        limb(cr, -3, hipY, footFront - (kneel ? 4 : 0), -lift, 6, trousers);
        if (look.hasExtra("birdlegs")) {
            for (double fx : {footBack, footFront}) limb(cr, fx - 4, 0, fx + 3, 0, 2, Rgb::hex("#e0a020"));
        } else {
            ellipse(cr, footBack - 2, -liftB, 4.5, 2.5); fillOutlined(cr, Rgb::hex("#3a2a20"), kInk, 1.0);
            ellipse(cr, footFront - 2, -lift, 4.5, 2.5); fillOutlined(cr, Rgb::hex("#3a2a20"), kInk, 1.0);
        }
    }

    cairo_save(cr);
    upper();
    // Torso (and robe).
    if (robe || nolegs) {
        // Without legs the garment ends in a hem that floats around -6 and ripples with the wing
        // phase; a robe reaches almost to the ground instead.
        const double bottom = nolegs ? -6 + 2 * wave(pose.wing) : -2 + kneel * 0.5;
        cairo_move_to(cr, -8 * w, -47);
        cairo_line_to(cr, 8 * w, -47);
        cairo_line_to(cr, 12 * w + 2 * pose.step, bottom);
        // The hem zigzags from right to left through 9, 2, -5 and -12 times the width, alternately
        // 3 below and 5 above the bottom line, for a ragged edge.
        if (nolegs) {
            for (int k = 0; k < 4; ++k)
                cairo_line_to(cr, (9 - k * 7) * w, bottom + (k % 2 ? -5 : 3));
        }
        cairo_line_to(cr, -12 * w - 2 * pose.step, bottom);
        cairo_close_path(cr);
        fillOutlined(cr, look.main, kInk, kLine);
        if (!back) limb(cr, -2, -44, -4, bottom - 2, 3, look.second);
    }
    roundedRect(cr, -9 * w, -48, 18 * w, 26, 5);
    fillOutlined(cr, look.main, kInk, kLine);
    if (look.hasExtra("stripes")) {
        for (int k = 0; k < 3; ++k) {
            cairo_rectangle(cr, -9 * w + 1, -44 + k * 8, 18 * w - 2, 3.5);
            fill(cr, Rgb::hex("#202020"));
        }
    }
    if (look.hasExtra("ribs") && !back) {
        for (int k = 0; k < 3; ++k) limb(cr, -6 * w, -42 + k * 5, 5 * w, -42 + k * 5, 1.4, Rgb::hex("#ece6d2"));
    }
    if (!back && !look.hasExtra("ribs")) {
        // Chest trim in the class's second colour, team belt below.
        cairo_move_to(cr, -7 * w, -47);
        cairo_line_to(cr, 0, -38);
        cairo_line_to(cr, 7 * w, -47);
        stroke(cr, look.second, 2.5);
    }
    cairo_rectangle(cr, -9 * w, -28, 18 * w, 4);
    fillOutlined(cr, look.team, kInk, 1.0);
    if (look.hasExtra("pauldrons")) {
        ellipse(cr, -7 * w, -46, 6, 4.5);
        fillOutlined(cr, look.main.lighter(0.25), kInk, 1.2);
    }
    // Over the torso and belt but under the head, which is drawn next, so the cape seems to hang
    // from the shoulders.
    if (look.hasExtra("cape") && back) {
        cairo_move_to(cr, -9 * w, -47);
        cairo_line_to(cr, 9 * w, -47);
        cairo_line_to(cr, 12 * w, -6 + kneel);
        cairo_line_to(cr, -12 * w, -6 + kneel);
        cairo_close_path(cr);
        fillOutlined(cr, look.second, kInk, kLine);
    }
    drawHead(cr, look, -1, -56, 9, back, pose);
    // Painted after the body so that the shield lies in front of it, shifted 3 back and 4 up from
    // the far hand.
    if (isShield(look.off) && !back) drawShield(cr, look, shieldX + 3, shieldY - 4, true);

    // Near arm with the weapon.
    const Grip grip = gripOf(look.weapon);
    // Swinging, throwing and bare hands follow the pose. The other grips override it below, so
    // changes to pose.swing have no visible effect on spears, bows or staffs.
    double armAngle = pose.swing;
    // Almost level: 1.45 radians is just short of a quarter turn from hanging down. The angle has
    // to stay close to level because drawWeaponInHand keeps an aimed weapon horizontal.
    if (grip == Grip::Aim) armAngle = 1.45 - 0.1 * pose.draw;
    if (grip == Grip::Thrust) armAngle = 0.9;
    if (grip == Grip::Cast) armAngle = 0.5 + pose.glow * 1.6;
    const double sx = -6 * w, sy = -43;
    double dx, dy;
    armVector(armAngle, &dx, &dy);
    double hx = sx + dx * 14, hy = sy + dy * 14;
    // The arm angle of a thrust is fixed, so the stab comes from sliding the hand up to 10 units
    // forward as draw grows.
    if (grip == Grip::Thrust) hx -= 10 * pose.draw;
    // Guns kick the hand back by up to 3 units. Bows and crossbows do not move, as their draw
    // shows in the string or bolt.
    if (grip == Grip::Aim && (look.weapon == "rifle" || look.weapon == "cannon")) hx += 3 * pose.draw;
    // A cannon rests at shoulder height instead of at the hand's computed height, and the near arm
    // is left out for it.
    if (look.weapon == "cannon") {
        hx += 4;
        hy = -48;
    }
    if (look.weapon != "cannon") limb(cr, sx, sy, hx, hy, 5, look.main.darker(0.1));
    if (back && grip != Grip::Aim) {
        // Seen from behind the weapon is partly hidden by the body.
        cairo_push_group(cr);
        // The weapon is drawn into its own group first so that the opacity of 0.85 applies to it
        // as one picture. Fading each part alone would let the shaft show through the head.
        drawWeaponInHand(cr, look, look.weapon, hx, hy, armAngle, pose);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.85);
    } else {
        drawWeaponInHand(cr, look, look.weapon, hx, hy, armAngle, pose);
    }
    // Adds a dagger at the near hand, turned 0.4 radians further. For claws this is the third
    // blade beside the two that drawWeapon makes.
    if (look.weapon == "claws" || look.off == "dagger") drawWeaponInHand(cr, look, "dagger", hx + 3, hy + 2, armAngle + 0.4, pose);
    // The fist comes last so that it closes over the grip.
    ellipse(cr, hx, hy, 3, 3);
    fillOutlined(cr, look.hasExtra("skull") ? Rgb::hex("#ece6d2") : look.skin, kInk, 1.0);
    // Characters without a flask show a small ball of their magic colour until the throw releases
    // it. A flask is skipped because drawWeapon already shows it in the hand.
    if (pose.held && look.weapon != "flask") {
        ellipse(cr, hx - 2, hy - 3, 4, 4);
        fillOutlined(cr, look.magic, kInk, 1.0);
    }
    cairo_restore(cr);
}

// Draws four-legged animals, lizards and birds, varied by extra words. The centaur uses it too,
// with drawHuman painted on top as the rider.
void drawBeast(cairo_t* cr, const Look& look, const Pose& pose, bool back)
{
    const bool lizard = look.hasExtra("lizard"), bird = look.hasExtra("bird"), horse = look.hasExtra("horse");
    const double legLen = lizard ? 8 : bird ? 16 : 14;
    // The body's centre sits above the legs: -26 for a plain beast, -16 for a lizard and -28 for a
    // bird. Tail, armour, spikes and head are all placed from it, so changing the leg length
    // carries them along.
    const double bodyY = -legLen - (lizard ? 8 : 12);
    const double w = look.width;
    drawAura(cr, look, 0, bodyY, 40, pose.aura);
    if (look.hasExtra("wings_bat") || look.hasExtra("wings_feather")) drawWings(cr, look, 4, bodyY - 6, 26, wave(pose.wing));
    // Tail.
    if (look.hasExtra("scorptail")) drawTail(cr, look, 18 * w, bodyY - 2, 22, wave(pose.wing), true);
    else if (look.hasExtra("snaketail")) drawTail(cr, look, 18 * w, bodyY, 22, wave(pose.wing), false);
    else if (!bird) drawTail(cr, look, 18 * w, bodyY - 2, lizard ? 26 : 16, wave(pose.wing), false);
    // Legs, far pair first.
    const int legs = bird ? 2 : 4;
    // Odd k is the far side, drawn 3 units back and darker. The first two are the front legs of a
    // four-legged animal and the last two the hind legs.
    for (int k = 0; k < legs; ++k) {
        const bool far = k % 2 == 1;
        const double baseX = bird ? (k ? 4 : -2) : (k < 2 ? -12 : 12) * w;
        // Legs 0 and 3 move together against 1 and 2, so diagonal pairs swing at once, as in a
        // trot. A bird has just 0 and 1 and therefore alternates. A leg lifts by up to 3 units
        // while its phase is positive.
        const double phase = (k == 0 || k == 3 ? 1 : -1) * pose.step;
        limb(cr, baseX + (far ? 3 : 0), bodyY + 4, baseX + (far ? 3 : 0) + 5 * phase, -std::max(0.0, phase) * 3,
             lizard ? 6 : 7, far ? look.main.darker(0.25) : look.main);
    }
    // Body.
    ellipse(cr, 0, bodyY, (bird ? 14 : 22) * w, bird ? 13 : lizard ? 9 : 12);
    fillOutlined(cr, look.main, kInk, kLine);
    if (look.hasExtra("armour")) {
        roundedRect(cr, -10 * w, bodyY - 12, 20 * w, 14, 4);
        fillOutlined(cr, look.second, kInk, kLine);
        cairo_rectangle(cr, -10 * w, bodyY - 2, 20 * w, 3);
        fill(cr, look.team);
    }
    if (look.hasExtra("spikes")) {
        for (int k = 0; k < 4; ++k) {
            const double x = -12 * w + k * 8 * w;
            const double pts[] = {x - 3, bodyY - 9, x, bodyY - 18, x + 3, bodyY - 9};
            polygon(cr, pts, 3);
            fillOutlined(cr, look.second, kInk, 1.0);
        }
    }
    // The centaur branch in drawUnit does not add this word itself, so the look's own extras must
    // contain "horse" for the animal head to be left out beneath the rider.
    if (horse) return; // the rider's torso sits on the back
    // Head (lunges forward when attacking).
    const double headX = (bird ? -12 : -24 * w) - 8 * pose.draw, headY = bodyY - (bird ? 12 : lizard ? 2 : 6) + 3 * pose.draw;
    if (look.hasExtra("mane")) {
        ellipse(cr, headX + 5, headY, 14, 14);
        fillOutlined(cr, look.second, kInk, kLine);
    }
    if (look.hasExtra("goathead")) {
        ellipse(cr, headX + 12, headY - 12, 7, 6);
        fillOutlined(cr, Rgb::hex("#d8d0c0"), kInk, kLine);
        limb(cr, headX + 14, headY - 17, headX + 20, headY - 24, 2.5, Rgb::hex("#7a6a5a"));
    }
    ellipse(cr, headX, headY, lizard ? 11 : 10, lizard ? 6 : 9);
    fillOutlined(cr, look.main.lighter(0.05), kInk, kLine);
    if (bird) {
        const double pts[] = {headX - 8, headY - 2, headX - 18, headY + 1, headX - 8, headY + 4};
        polygon(cr, pts, 3);
        fillOutlined(cr, Rgb::hex("#f0b020"), kInk, 1.2);
        const double comb[] = {headX - 4, headY - 8, headX, headY - 16, headX + 4, headY - 8};
        polygon(cr, comb, 3);
        fillOutlined(cr, Rgb::hex("#e02020"), kInk, 1.2);
    } else {
        // Snout with the mouth opening on attack.
        ellipse(cr, headX - 9, headY + 2, 7, 4 + 3 * pose.draw);
        fillOutlined(cr, look.main.lighter(0.15), kInk, kLine);
        // The open mouth appears from 0.3 on; below that the dark ellipse would be too flat to
        // read.
        if (pose.draw > 0.3) {
            ellipse(cr, headX - 11, headY + 3, 3, 2 * pose.draw);
            fill(cr, Rgb::hex("#801010"));
        }
        if (!back || true) {
            // Ears or horns.
            if (look.hasExtra("horns")) {
                cairo_move_to(cr, headX + 2, headY - 6);
                cairo_curve_to(cr, headX - 2, headY - 18, headX + 10, headY - 20, headX + 14, headY - 14);
                cairo_curve_to(cr, headX + 8, headY - 14, headX + 6, headY - 10, headX + 6, headY - 5);
                cairo_close_path(cr);
                fillOutlined(cr, Rgb::hex("#f0e8d0"), kInk, 1.2);
            } else {
                const double ear[] = {headX, headY - 6, headX + 3, headY - 15, headX + 6, headY - 6};
                polygon(cr, ear, 3);
                fillOutlined(cr, look.main, kInk, 1.2);
            }
        }
    }
    if (!back) {
        ellipse(cr, headX - 4, headY - 2, 1.8, 1.8);
        fill(cr, look.hasExtra("redeyes") ? Rgb::hex("#ff2020") : kInk);
    }
    if (pose.glow > 0.2 && look.hasExtra("breath")) glow(cr, headX - 22, headY + 3, 10 + 14 * pose.glow, look.magic);
}

// The bone variant replaces most filled shapes with strokes, so what lies behind shows through the
// wings and ribs. Nothing here scales with look.width, so a dragon's bulk is set by build alone.
void drawDragon(cairo_t* cr, const Look& look, const Pose& pose, bool back)
{
    const bool bone = look.hasExtra("bone");
    const Rgb body = look.main, belly = look.second;
    drawAura(cr, look, 0, -36, 50, pose.aura);
    // Wings behind.
    for (int side = 0; side < 2; ++side) {
        cairo_save(cr);
        cairo_translate(cr, side ? 10 : 0, -40);
        // Both wings beat together, 0.35 radians either way, from different resting tilts so that
        // the farther one stays visible.
        cairo_rotate(cr, (side ? 0.1 : -0.25) + 0.35 * wave(pose.wing));
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 8, -36);
        cairo_line_to(cr, 40, -30);
        cairo_line_to(cr, 34, -18);
        cairo_line_to(cr, 40, -6);
        cairo_line_to(cr, 26, -6);
        cairo_line_to(cr, 28, 6);
        cairo_close_path(cr);
        if (bone) {
            stroke(cr, Rgb::hex("#e8e2d0"), 3);
        } else {
            fillOutlined(cr, (side ? belly.darker(0.1) : belly).withAlpha(1), kInk, kLine);
            limb(cr, 0, 0, 8, -36, 3, body);
            limb(cr, 8, -36, 40, -30, 2.5, body);
        }
        cairo_restore(cr);
    }
    drawTail(cr, look, 16, -22, 28, wave(pose.wing), false);
    for (int k = 0; k < 4; ++k) {
        const bool far = k % 2 == 1;
        const double baseX = k < 2 ? -12 : 12;
        const double phase = (k == 0 || k == 3 ? 1 : -1) * pose.step;
        limb(cr, baseX + (far ? 4 : 0), -22, baseX + (far ? 4 : 0) + 5 * phase, 0, 8, far ? body.darker(0.3) : body);
    }
    ellipse(cr, 0, -28, 24, 15);
    if (bone) {
        stroke(cr, Rgb::hex("#e8e2d0"), 3);
        // Five ribs, 7 units apart from -14 to 14, stand in for the solid belly.
        for (int k = 0; k < 5; ++k) limb(cr, -14 + k * 7, -40, -14 + k * 7, -18, 2.5, Rgb::hex("#e8e2d0"));
    } else {
        fillOutlined(cr, body, kInk, kLine);
        ellipse(cr, -4, -22, 16, 7);
        fill(cr, belly);
    }
    // Neck and head, lowered and forward while breathing.
    const double hx = -34 - 6 * pose.draw, hy = -52 + 10 * pose.draw;
    cairo_move_to(cr, -14, -36);
    cairo_curve_to(cr, -24, -46, -28, -52, hx + 6, hy + 2);
    // Ink at 13 under the body colour at 10 leaves an edge of 1.5 on each side. The head is
    // painted next and covers the neck's end.
    stroke(cr, kInk, 13);
    cairo_move_to(cr, -14, -36);
    cairo_curve_to(cr, -24, -46, -28, -52, hx + 6, hy + 2);
    stroke(cr, bone ? Rgb::hex("#e8e2d0") : body, 10);
    ellipse(cr, hx, hy, 11, 8);
    fillOutlined(cr, bone ? Rgb::hex("#ece6d2") : body, kInk, kLine);
    ellipse(cr, hx - 10, hy + 2, 8, 4 + 3 * pose.draw);
    fillOutlined(cr, bone ? Rgb::hex("#ece6d2") : body.lighter(0.1), kInk, kLine);
    for (double side : {0.0, 6.0}) {
        cairo_move_to(cr, hx + 2 + side, hy - 6);
        cairo_line_to(cr, hx + 12 + side, hy - 16);
        cairo_line_to(cr, hx + 7 + side, hy - 4);
        cairo_close_path(cr);
        fillOutlined(cr, Rgb::hex("#f0e8d0"), kInk, 1.0);
    }
    if (!back) {
        ellipse(cr, hx - 3, hy - 2, 2.2, 1.6);
        fill(cr, bone ? look.magic : Rgb::hex("#ffe040"));
    }
    if (pose.glow > 0.1) glow(cr, hx - 26, hy + 6, 8 + 18 * pose.glow, look.magic);
}

// Spiders and scorpions share the leg code. The scorpion has three pairs instead of four, and gets
// a tail, a segmented body and claws in place of the abdomen and fangs.
void drawSpider(cairo_t* cr, const Look& look, const Pose& pose, bool scorpion)
{
    drawAura(cr, look, 0, -16, 36, pose.aura);
    const Rgb body = look.main;
    for (int k = 0; k < (scorpion ? 6 : 8); ++k) {
        const bool far = k % 2 == 1;
        // Here k / 2 is an integer division that gives the pair number, so both legs of a pair
        // share a root at -8, -2, 4 or 10.
        const double baseX = -8 + (k / 2) * 6;
        const double phase = (k % 4 < 2 ? 1 : -1) * pose.step;
        // The first two pairs bend forward and the others back. The first root at -8 has its knee
        // at -14 and foot at -18; the fourth at 10 has them at 16 and 20.
        const double kneeX = baseX - 6 + (k / 2 >= 2 ? 12 : 0), kneeY = -26;
        limb(cr, baseX, -14, kneeX + 3 * phase, kneeY, 3.5, far ? body.darker(0.3) : body);
        limb(cr, kneeX + 3 * phase, kneeY, kneeX - 4 + (k / 2 >= 2 ? 8 : 0) + 4 * phase, far ? -2 : 0, 3.5,
             far ? body.darker(0.3) : body);
    }
    if (scorpion) {
        // Attack adds 2 to the swish, which brings the tip 6 units down in the strike.
        drawTail(cr, look, 14, -14, 26, wave(pose.wing) + pose.draw * 2, true);
        for (int k = 0; k < 3; ++k) {
            ellipse(cr, -4 + k * 8, -14, 8, 7);
            fillOutlined(cr, body, kInk, kLine);
        }
        // Claws reach forward on attack.
        for (double dy : {-4.0, 4.0}) {
            const double cx = -24 - 8 * pose.draw, cy = -14 + dy;
            limb(cr, -10, -14, cx + 6, cy, 4, body);
            ellipse(cr, cx, cy, 6, 3.5);
            fillOutlined(cr, look.second, kInk, 1.2);
        }
    } else {
        ellipse(cr, 10, -20, 14, 12);
        fillOutlined(cr, body, kInk, kLine);
        ellipse(cr, 10, -22, 6, 4);
        fill(cr, look.second);
        // The head, its eyes and the fangs all slide forward by 3 units per unit of draw. The
        // factors must stay equal or the eyes would drift off the head; the fang tips alone go 5,
        // to bite.
        ellipse(cr, -8 - 3 * pose.draw, -16, 9, 8);
        fillOutlined(cr, body.lighter(0.1), kInk, kLine);
        for (int k = 0; k < 3; ++k) {
            ellipse(cr, -13 + k * 3 - 3 * pose.draw, -19 + (k % 2) * 2, 1.6, 1.6);
            fill(cr, Rgb::hex("#ff3030"));
        }
        limb(cr, -15 - 3 * pose.draw, -12, -18 - 5 * pose.draw, -6, 2, Rgb::hex("#e0e0e0"));
    }
}

// One chassis with two bodies: a castle tower with a gun, or a robot with a hammer arm. Wheels and
// muzzle flash are common to both.
void drawMachine(cairo_t* cr, const Look& look, const Pose& pose, bool castle)
{
    drawAura(cr, look, 0, -30, 40, pose.aura);
    const Rgb body = look.main;
    // Wheels roll with the walk cycle.
    for (double wx : {-14.0, 0.0, 14.0}) {
        ellipse(cr, wx, -7, 7, 7);
        fillOutlined(cr, Rgb::hex("#3a3a40"), kInk, kLine);
        // The spoke angle mixes the walking step with the wing phase, so the wheels also turn in
        // actions that leave step at zero.
        const double a = pose.step * 2 + pose.wing * 2;
        limb(cr, wx - 5 * std::cos(a), -7 - 5 * std::sin(a), wx + 5 * std::cos(a), -7 + 5 * std::sin(a), 1.5,
             Rgb::hex("#90909a"));
    }
    if (castle) {
        roundedRect(cr, -20, -66, 40, 56, 2);
        fillOutlined(cr, body, kInk, kLine);
        // Four battlements of width 7, spaced 11 apart, run from -20 to 20 and so fill the wall
        // exactly. They overlap its top edge by one unit to leave no gap.
        for (int k = 0; k < 4; ++k) {
            cairo_rectangle(cr, -20 + k * 11, -74, 7, 9);
            fillOutlined(cr, body, kInk, kLine);
        }
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                cairo_rectangle(cr, -18 + col * 13 + (row % 2) * 5, -62 + row * 12, 10, 1.2);
                fill(cr, body.darker(0.3));
            }
        cairo_rectangle(cr, -20, -30, 40, 5);
        fill(cr, look.team);
        // The gun port.
        cairo_rectangle(cr, -30 - 4 * pose.draw, -52, 16, 8);
        fillOutlined(cr, Rgb::hex("#404850"), kInk, kLine);
        limb(cr, 0, -74, 0, -92, 1.5, kInk);
        const double flag[] = {0, -92, 12, -88, 0, -84};
        polygon(cr, flag, 3);
        fillOutlined(cr, look.team, kInk, 1.0);
    } else {
        roundedRect(cr, -18, -40, 36, 28, 5);
        fillOutlined(cr, body, kInk, kLine);
        roundedRect(cr, -12, -56, 22, 18, 4);
        fillOutlined(cr, body.lighter(0.1), kInk, kLine);
        ellipse(cr, -7, -48, 4, 3);
        fillOutlined(cr, look.magic, kInk, 1.0);
        cairo_rectangle(cr, -18, -24, 36, 4);
        fill(cr, look.team);
        // A hammer arm that swings, a gun arm that recoils.
        double dx, dy;
        armVector(pose.swing, &dx, &dy);
        limb(cr, -16, -36, -16 + dx * 16, -36 + dy * 16, 5, Rgb::hex("#70757e"));
        roundedRect(cr, -16 + dx * 16 - 6, -36 + dy * 16 - 5, 12, 10, 2);
        fillOutlined(cr, Rgb::hex("#50555e"), kInk, kLine);
        roundedRect(cr, 10, -40, 16, 7, 2);
        fillOutlined(cr, Rgb::hex("#50555e"), kInk, kLine);
    }
    if (pose.draw > 0.5) {
        star(cr, castle ? -36 : -22, castle ? -48 : -36, 9, 4, 6);
        fill(cr, Rgb::hex("#ffd050"));
    }
}

// Handles the bodies that need no back view: there is no such parameter, and drawUnit's shade is
// what tells the two views apart. It is also the fallback for body names drawUnit does not know,
// and a name unknown here as well leaves just the aura.
void drawSimple(cairo_t* cr, const Look& look, const Pose& pose)
{
    const std::string& b = look.body;
    drawAura(cr, look, 0, -30, 40, pose.aura);
    if (b == "snowman") {
        blob(cr, 0, -12, 14, 12, Rgb::hex("#f4f8ff"));
        blob(cr, -1, -32, 11, 10, Rgb::hex("#f4f8ff"));
        blob(cr, -2, -48, 8, 8, Rgb::hex("#f4f8ff"));
        const double nose[] = {-8, -49, -18 - 3 * pose.draw, -47, -8, -46};
        polygon(cr, nose, 3);
        fillOutlined(cr, Rgb::hex("#ff8020"), kInk, 1.0);
        ellipse(cr, -6, -52, 1.5, 1.5); fill(cr, kInk);
        ellipse(cr, -1, -52, 1.5, 1.5); fill(cr, kInk);
        cairo_rectangle(cr, -9, -58, 14, 4);
        fillOutlined(cr, look.second, kInk, 1.2);
        cairo_rectangle(cr, -6, -70, 8, 12);
        fillOutlined(cr, look.second, kInk, 1.2);
        double dx, dy;
        armVector(pose.swing + 1.0, &dx, &dy);
        limb(cr, -8, -34, -8 + dx * 16, -34 + dy * 16, 2, Rgb::hex("#6a4a2a"));
        limb(cr, 8, -34, 20, -44, 2, Rgb::hex("#6a4a2a"));
        cairo_rectangle(cr, -10, -42, 18, 4);
        fill(cr, look.team);
    } else if (b == "bomb") {
        // Squash and stretch: one radius is multiplied and the other divided by the same factor,
        // which keeps the area constant. At 1.08 the radii are 19.44 and 16.67.
        const double sq = 1 + 0.08 * wave(pose.wing);
        for (double fx : {-6.0, 6.0}) limb(cr, fx, -10, fx + 4 * pose.step * (fx < 0 ? 1 : -1), 0, 4, Rgb::hex("#303038"));
        blob(cr, 0, -26, 18 * sq, 18 / sq, Rgb::hex("#34343c"));
        ellipse(cr, -6, -32, 5, 4); fill(cr, Rgb{1, 1, 1, 0.3});
        limb(cr, 6, -42, 12, -52, 3, Rgb::hex("#a08050"));
        star(cr, 13, -54, 6 + 3 * pose.glow, 2.5, 6, pose.wing);
        fill(cr, Rgb::hex("#ffd040"));
        ellipse(cr, -10, -26, 2.5, 3); fill(cr, Rgb::hex("#ff4020"));
        ellipse(cr, -3, -26, 2.5, 3); fill(cr, Rgb::hex("#ff4020"));
        limb(cr, -13, -31, -7, -29, 1.6, Rgb::hex("#ff4020"));
    } else if (b == "whirl") {
        for (int k = 0; k < 6; ++k) {
            const double y = -6 - k * 11, rx = 6 + k * 4.5;
            // Each ring trails the one below by 0.7 radians, so the funnel twists. The wing term
            // makes one turn per cycle, and the spin of the first skill sheet adds a second one,
            // so both still loop cleanly.
            const double phase = pose.spin + k * 0.7 + pose.wing * 2 * M_PI;
            ellipse(cr, 3 * std::sin(phase), y, rx, 4 + k * 0.6);
            stroke(cr, kInk, 5);
            ellipse(cr, 3 * std::sin(phase), y, rx, 4 + k * 0.6);
            stroke(cr, k % 2 ? look.main : look.second, 3);
        }
        ellipse(cr, -8, -48, 3, 2); fill(cr, look.magic);
        ellipse(cr, 2, -48, 3, 2); fill(cr, look.magic);
    } else if (b == "turtle") {
        for (int k = 0; k < 4; ++k) {
            const double baseX = k < 2 ? -12 : 12;
            const double phase = (k == 0 || k == 3 ? 1 : -1) * pose.step;
            limb(cr, baseX, -10, baseX + 4 * phase, 0, 8, look.skin);
        }
        // The head is drawn before the shell, which hides where the neck would join.
        ellipse(cr, -26 - 6 * pose.draw, -14, 9, 7);
        fillOutlined(cr, look.skin, kInk, kLine);
        ellipse(cr, -30 - 6 * pose.draw, -16, 1.8, 1.8); fill(cr, kInk);
        cairo_move_to(cr, -22, -8);
        cairo_curve_to(cr, -22, -40, 22, -40, 22, -8);
        cairo_close_path(cr);
        fillOutlined(cr, look.main, kInk, kLine);
        for (int k = 0; k < 3; ++k) {
            star(cr, -10 + k * 10, -20 - (k == 1 ? 4 : 0), 5, 4, 6);
            fillOutlined(cr, look.second, kInk, 1.0);
        }
        if (look.hasExtra("spikes"))
            for (int k = 0; k < 4; ++k) {
                const double x = -14 + k * 9;
                // The term in abs(k - 1.5) is 1.5 for the outer spikes and 0.5 for the inner ones,
                // which sets the outer bases at -23.5 and the inner at -26.5 so that they follow
                // the curve of the shell.
                const double pts[] = {x - 3, -28 + std::abs(k - 1.5) * 3, x, -38 + std::abs(k - 1.5) * 3, x + 3,
                                      -28 + std::abs(k - 1.5) * 3};
                polygon(cr, pts, 3);
                fillOutlined(cr, Rgb::hex("#f0e8d0"), kInk, 1.0);
            }
    } else if (b == "tentacles") {
        ellipse(cr, 0, -3, 24, 6);
        fillOutlined(cr, look.second, kInk, kLine);
        for (int k = 0; k < 5; ++k) {
            const double x = -18 + k * 9, phase = pose.wing * 2 * M_PI + k;
            // One tentacle lashes forward by 10 units in an attack while the rest just sway. The
            // offset applies to the upper control point and the tip, so the root stays in place.
            const double reach = k == 1 ? -10 * pose.draw : 0;
            cairo_move_to(cr, x, -4);
            cairo_curve_to(cr, x + 8 * std::sin(phase), -20, x - 8 * std::sin(phase) + reach, -34, x + reach,
                           -46 + (k % 2) * 8);
            stroke(cr, kInk, 9);
            cairo_move_to(cr, x, -4);
            cairo_curve_to(cr, x + 8 * std::sin(phase), -20, x - 8 * std::sin(phase) + reach, -34, x + reach,
                           -46 + (k % 2) * 8);
            stroke(cr, look.main, 6);
        }
        blob(cr, 0, -14, 10, 9, look.main.lighter(0.1));
        ellipse(cr, -3, -15, 4, 4); fillOutlined(cr, Rgb{1, 1, 0.6}, kInk, 1.0);
        ellipse(cr, -4, -15, 1.8, 2.5); fill(cr, kInk);
    } else if (b == "golem") {
        for (double fx : {-7.0, 7.0}) limb(cr, fx, -26, fx + 4 * pose.step * (fx < 0 ? 1 : -1), 0, 11, look.main.darker(0.2));
        blob(cr, 0, -40, 20, 18, look.main);
        // Glowing cracks, alternately higher and lower so that they look irregular.
        for (int k = 0; k < 4; ++k) {
            const double x = -12 + k * 8;
            limb(cr, x, -50 + (k % 2) * 6, x + 4, -34 + (k % 2) * 4, 2, look.magic);
        }
        blob(cr, -6, -62, 10, 8, look.main.lighter(0.1));
        ellipse(cr, -10, -63, 2, 1.5); fill(cr, look.magic);
        ellipse(cr, -4, -63, 2, 1.5); fill(cr, look.magic);
        double dx, dy;
        armVector(pose.swing, &dx, &dy);
        limb(cr, -16, -48, -16 + dx * 20, -48 + dy * 20, 9, look.main.lighter(0.05));
        // The fist is centred on the end of the arm, using the same reach of 20 in both lines.
        blob(cr, -16 + dx * 20, -48 + dy * 20, 7, 7, look.main.darker(0.1));
        if (pose.glow > 0.1) glow(cr, 0, -40, 20 + 20 * pose.glow, look.magic.withAlpha(0.7));
    } else if (b == "flyer") {
        const double y = -34 + 3 * wave(pose.wing);
        cairo_save(cr);
        // The creature swoops 6 units forward and down in an attack. Its parts are drawn around
        // the origin, so this one translation carries all of them.
        cairo_translate(cr, -6 * pose.draw, y + 6 * pose.draw);
        // Doubling the phase gives two wing beats per cycle, and it still closes the loop because
        // the factor is whole.
        drawWings(cr, look, 0, -2, 24, wave(pose.wing * 2));
        blob(cr, 0, 0, 9, 8, look.main);
        const double ear1[] = {-6, -5, -5, -14, -1, -7};
        const double ear2[] = {1, -7, 4, -14, 5, -5};
        polygon(cr, ear1, 3); fillOutlined(cr, look.main, kInk, 1.0);
        polygon(cr, ear2, 3); fillOutlined(cr, look.main, kInk, 1.0);
        ellipse(cr, -5, -1, 1.8, 1.8); fill(cr, Rgb::hex("#ff3030"));
        ellipse(cr, 0, -1, 1.8, 1.8); fill(cr, Rgb::hex("#ff3030"));
        limb(cr, -4, 4, -3, 7, 1.2, Rgb{1, 1, 1});
        cairo_restore(cr);
    }
}

} // namespace

// Keys missing from the record keep the defaults that Look sets for itself, since each default is
// passed back in as the fallback. Build and width fall back to 1.
Look Look::fromRecord(const Record& r)
{
    Look look;
    look.body = r.get("body", look.body);
    auto colour = [&](const char* key, Rgb* out) {
        if (r.has(key)) *out = Rgb::hex(r.get(key));
    };
    colour("skin", &look.skin);
    colour("main", &look.main);
    colour("second", &look.second);
    colour("hair", &look.hair);
    colour("magic", &look.magic);
    colour("team", &look.team);
    look.head = r.get("head", look.head);
    look.weapon = r.get("weapon", look.weapon);
    look.off = r.get("off", look.off);
    // The commas at both ends let hasExtra find whole words even at the start or end of the list.
    // Code that appends a word relies on the trailing comma and must add one of its own, as
    // drawUnit does with "nolegs,".
    look.extra = "," + r.get("extra") + ",";
    look.build = r.number("build", 1.0);
    look.width = r.number("width", 1.0);
    return look;
}

// Matches whole words: "tail" is not found inside "snaketail". Spaces are not trimmed, so a list
// written as "cape, tail" would not match "tail".
bool Look::hasExtra(const std::string& word) const { return extra.find("," + word + ",") != std::string::npos; }

// Maps frame i of n to a pose; sheet chooses between variants of "skl" and is ignored by other
// actions. An unknown action gives the resting arms with a moving wing phase.
Pose poseFor(const std::string& action, int sheet, int i, int n)
{
    Pose p;
    // While i is below n, t stays below 1, so the last frame leads into the first without
    // repeating it. An n of zero gives t = 0 instead of a division by zero.
    const double t = n > 0 ? double(i) / n : 0;
    p.wing = t;
    p.swing = 0.35;
    p.offSwing = 0.3;
    if (action == "idl" || action == "std") {
        // Breathing lifts the figure by 0 to 2.4 units and back once per cycle. "std" stays at its
        // height but shares the slight arm sway.
        p.bob = action == "idl" ? -1.2 * (1 - std::cos(2 * M_PI * t)) : 0;
        p.swing = 0.35 + 0.05 * wave(t);
    } else if (action == "mov") {
        p.step = wave(t);
        // The absolute value makes the body rise twice per cycle, once per step, highest when the
        // legs are furthest apart.
        p.bob = -2.5 * std::abs(wave(t));
        p.lean = 0.08;
        // The arms swing by the same amount in opposite directions.
        p.swing = 0.35 - 0.25 * wave(t);
        p.offSwing = 0.3 + 0.25 * wave(t);
    } else if (action == "att") {
        // Wind up for three frames, strike on the fourth and fifth, recover.
        const double up = smooth(t / 0.375), down = smooth((t - 0.375) / 0.25);
        // With eight frames the arm reaches 2.55 on frame 3, passes 1.35 on frame 4 and ends the
        // blow at 0.15 on frame 5.
        p.swing = 0.35 + 2.2 * up - 2.4 * down;
        p.swing = std::max(p.swing, -0.2);
        // Leans back by 0.1 while winding up, forward to 0.15 with the blow, and the last term
        // takes it back to 0. The forward shift on the next line is undone over the same final 0.3
        // of the action.
        p.lean = -0.1 * up + 0.25 * down - 0.15 * smooth((t - 0.7) / 0.3);
        p.shiftX = -4 * down + 4 * smooth((t - 0.7) / 0.3);
        p.draw = t < 0.5 ? smooth(t / 0.5) : (t < 0.75 ? 1.0 : 0.0);
        if (t >= 0.5 && t < 0.75) p.draw = 1.0;
        // Rises and falls in one arch that peaks at t = 0.375 and is back to zero by 0.75, when
        // the strike window ends.
        p.glow = std::sin(M_PI * std::min(1.0, t / 0.75));
        p.projectile = t >= 0.5 && t < 0.75;
    } else if (action == "die") {
        // The figure is flat by t = 0.6, while the fade starts at 0.5 and heads for an opacity of
        // 0.3, so the body stays faintly visible at the end.
        p.fall = smooth(t / 0.6);
        p.alpha = 1.0 - 0.7 * smooth((t - 0.5) / 0.5);
        p.flash = i == 0 ? 0.6 : 0;
        p.swing = 0.2;
    } else if (action == "dmg") {
        // Counts in frames, not in t, so the speed does not depend on n. The flash runs 0.75,
        // 0.45, 0.15 and then goes negative, which drawUnit treats as no flash.
        p.flash = 0.75 - 0.3 * i;
        p.lean = -0.25 + 0.08 * i;
        p.shiftX = 4 - i;
    } else if (action == "thr") {
        // The two halves meet at 2.75 when t is 0.5, so the arm does not jump; it comes down to
        // 0.15 by t = 0.75. The object leaves the hand at 0.55, early in the downward swing.
        p.swing = t < 0.5 ? 0.35 + 2.4 * smooth(t / 0.5) : 2.75 - 2.6 * smooth((t - 0.5) / 0.25);
        p.held = t < 0.55;
        p.thrown = !p.held;
        p.lean = t < 0.5 ? -0.1 : 0.2;
    } else if (action == "cha") {
        p.kneel = 0.3;
        p.lean = 0.25;
        // Two pulses per cycle between 0.5 and 1. The glow copies it, so the staff and the aura
        // brighten together.
        p.aura = 0.5 + 0.5 * std::abs(wave(t));
        p.glow = p.aura;
        p.swing = 1.2;
        p.shiftX = -2 * wave(t);
    } else if (action == "tir") {
        p.kneel = 1;
        p.lean = 0.35;
        p.swing = 0.1;
        p.bob = 0;
    } else if (action == "skl") {
        p.aura = 0.6 + 0.4 * std::sin(M_PI * t);
        p.glow = 1;
        if (sheet == 1) {
            // The angle is used by the "whirl" body. Other figures show this sheet through the
            // arm, which is raised twice per cycle.
            p.spin = 2 * M_PI * t;
            p.swing = 0.35 + 2.6 * std::abs(wave(t));
            p.lean = 0.2;
        } else if (sheet == 2) {
            // A dash: the figure slides 14 units forward and stays there, with draw held at 1 for
            // the whole action.
            p.shiftX = -14 * smooth(t);
            p.lean = 0.3;
            p.swing = 1.4;
            p.draw = 1;
        } else {
            // A slower version of the attack: the arm rises until t = 0.6, peaking at 2.95, and is
            // down to 0.55 by 0.85.
            p.swing = 0.35 + 2.6 * smooth(t / 0.6) - 2.4 * smooth((t - 0.6) / 0.25);
            p.draw = t > 0.6 ? 1 : smooth(t / 0.6);
        }
        p.projectile = t > 0.6;
    }
    return p;
}

// Draws a complete figure with its ground point at (x, y). The figure goes into a group first, so
// that shade, flash and fading act on the finished picture. The context's matrix and operator are
// as before when it returns.
void drawUnit(cairo_t* cr, const Look& look, const Pose& pose, bool back, double x, double y, double scale)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Build is applied here for every caller, so scale should not already include it.
    cairo_scale(cr, scale * look.build, scale * look.build);
    cairo_push_group(cr);
    cairo_translate(cr, pose.shiftX, pose.bob);
    if (pose.fall > 0) {
        // Topple backwards, away from the facing; the feet slide forward
        // so the fallen body stays inside its frame.
        cairo_translate(cr, -16 * pose.fall, 0);
        // A full fall turns the figure 1.35 radians, about 77 degrees, clockwise. With the slide
        // before it, a head centre at height -56 ends near (38.6, -12.3), behind the feet.
        cairo_rotate(cr, 1.35 * pose.fall);
    }
    if (back) {
        // From behind the colours sit in shade.
        cairo_scale(cr, 0.96, 1);
    }
    const std::string& b = look.body;
    if (b == "human") drawHuman(cr, look, pose, back);
    else if (b == "centaur") {
        drawBeast(cr, look, pose, back);
        // The rider is a legless human in the second colour, moved to the front of the animal's
        // back. Its step is zeroed so that the hem does not swing with the legs, while arms,
        // weapon and lean still follow the pose.
        Look rider = look;
        rider.extra = look.extra;
        cairo_save(cr);
        cairo_translate(cr, -14, -18);
        Pose upper = pose;
        upper.step = 0;
        rider.extra += "nolegs,";
        rider.main = look.second;
        drawHuman(cr, rider, upper, back);
        cairo_restore(cr);
    } else if (b == "serpent") {
        // A coiled tail in place of legs.
        for (int k = 0; k < 3; ++k) {
            // Three rings stack upward from -6 to -18 and shrink from 16 to 10, each swaying a
            // radian out of step with the last. The torso drawn afterwards covers the top one.
            ellipse(cr, 6 - k * 3 + 2 * std::sin(pose.wing * 2 * M_PI + k), -6 - k * 6, 16 - k * 3, 6);
            fillOutlined(cr, look.main.darker(k * 0.08), kInk, kLine);
        }
        Look upperLook = look;
        upperLook.extra += "nolegs,";
        cairo_save(cr);
        cairo_translate(cr, 0, -8);
        drawHuman(cr, upperLook, pose, back);
        cairo_restore(cr);
    } else if (b == "beast") drawBeast(cr, look, pose, back);
    else if (b == "dragon") drawDragon(cr, look, pose, back);
    else if (b == "spider") drawSpider(cr, look, pose, false);
    else if (b == "scorpion") drawSpider(cr, look, pose, true);
    else if (b == "machine") drawMachine(cr, look, pose, false);
    else if (b == "castle") drawMachine(cr, look, pose, true);
    else drawSimple(cr, look, pose);

    // ATOP paints only where the group already has pixels and keeps their alpha, so the tint
    // follows the silhouette. Without the group it would colour the background as well.
    if (back) {
        // A shade over the whole figure sets the back view apart.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(cr, 0.05, 0.05, 0.2, 0.22);
        cairo_paint(cr);
    }
    // Comes after the shade so that a hit whitens both views over their final colours. Negative
    // values from poseFor's later "dmg" frames are filtered out here.
    if (pose.flash > 0) {
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(cr, 1, 1, 1, std::min(1.0, pose.flash));
        cairo_paint(cr);
    }
    cairo_pop_group_to_source(cr);
    // Popping the group also restores the state saved when it was pushed, so the operator is back
    // to normal for this paint. Fading the picture as a whole keeps overlapping limbs from showing
    // through each other.
    cairo_paint_with_alpha(cr, pose.alpha);
    cairo_restore(cr);
}

// Independent of poses: direction turns the barrel in steps of an eighth of a circle, and frame 1
// and 2 are the shot and its aftermath. Any other frame shows the turret at rest.
void drawTurret(cairo_t* cr, const Look& look, int direction, int frame, double x, double y, double scale)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    // Base.
    ellipse(cr, 0, -6, 18, 8);
    fillOutlined(cr, Rgb::hex("#50555e"), kInk, kLine);
    cairo_rectangle(cr, -12, -26, 24, 20);
    fillOutlined(cr, look.main, kInk, kLine);
    cairo_rectangle(cr, -12, -12, 24, 4);
    fill(cr, look.team);
    // Barrel toward the direction: 0 down, 2 left, 4 up.
    const double angle = M_PI / 2 + direction * M_PI / 4; // from +x, y down
    const double recoil = frame == 1 ? 4 : frame == 2 ? 2 : 0;
    // Vertical reach is flattened to 0.6 to suggest a view from above. Direction 3, for example,
    // gives about (-0.71, -0.42).
    const double dx = std::cos(angle), dy = std::sin(angle) * 0.6;
    const double len = 22 - recoil;
    auto barrel = [&] {
        limb(cr, 0, -28, dx * len, -28 + dy * len, 7, Rgb::hex("#3a3f48"));
    };
    // Depth depends on which side of the dome the barrel is painted: before it when pointing away,
    // after it when pointing left or toward the viewer.
    if (direction >= 3) barrel(); // pointing up: behind the dome
    ellipse(cr, 0, -28, 11, 9);
    fillOutlined(cr, look.main.lighter(0.15), kInk, kLine);
    ellipse(cr, -3, -31, 3, 2);
    fill(cr, look.magic);
    if (direction < 3) barrel();
    if (frame == 1 || frame == 2) {
        // The flash sits 6 units beyond the muzzle and follows the recoil: on frame 1 the barrel
        // is 18 long, so the flash is at 24.
        star(cr, dx * (len + 6), -28 + dy * (len + 6), frame == 1 ? 9 : 6, 3, 6);
        fill(cr, Rgb::hex("#ffd050"));
    }
    cairo_restore(cr);
}

// Draws the bare weapon around the current origin along +x, without the turn and mirroring that
// drawWeaponInHand applies. Position and scale are up to the caller. The half glow makes staffs
// and books show their halo.
void drawWeaponShape(cairo_t* cr, const std::string& weapon, const Look& look)
{
    Pose pose;
    pose.glow = 0.5;
    drawWeapon(cr, weapon, look, pose);
}

Canvas drawPortrait(const Look& look, int size, bool framed)
{
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    if (framed) {
        roundedRect(cr, 1, 1, size - 2, size - 2, size * 0.12);
        fillGradient(cr, 0, size, look.main.lighter(0.55), look.main.lighter(0.2));
        stroke(cr, kInk, 2);
        // The outline is laid down again because the clip needs a path of its own after the
        // stroke. The clip stays in force, so the figure cannot spill over the frame's rounded
        // corners.
        roundedRect(cr, 1, 1, size - 2, size - 2, size * 0.12);
        cairo_clip(cr);
    }
    Pose pose;
    pose.swing = 0.35;
    // Frame the upper body: the head sits in the upper middle.
    const double unit = size / 44.0;
    // Estimated head centre and figure height in drawHuman's units, for the three body types that
    // use its torso. The others get rough values for a lower figure.
    double headY = 56 * look.build, height = 62 * look.build;
    if (look.body != "human" && look.body != "serpent" && look.body != "centaur") {
        headY = 36;
        height = 50;
    }
    // Dividing by build cancels the multiplication in drawUnit, so build has to be non-zero. For
    // size 88 and build 1 the limits are 3.2 and 79.2 / 46.5 = 1.70, and the smaller one is used.
    const double scale = std::min(unit * 1.6, size * 0.9 / std::max(20.0, height * 0.75)) / look.build;
    // The ground point is placed so far down that the head lands at 0.42 of the height. In the
    // same example it is at 37 + 56 * 1.70, about 132, well below the 88-pixel canvas, which crops
    // the picture to the upper body.
    drawUnit(cr, look, pose, false, size * 0.52, size * 0.42 + headY * scale * look.build, scale);
    return canvas;
}

} // namespace artgen
