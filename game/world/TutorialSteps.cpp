// What the tutorial points at for each dialog, and how its arrow and ring
// stand beside, move between and ring the nodes they point at.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ember/2d/DrawNode.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/math/AffineTransform.h"
#include "game/model/NewGame.h"
#include "game/world/TutorialLayer.h"

namespace {

// The arrow's art points left; its tip lies this far from its centre.
constexpr float kArrowTip = 24.0f;
// Room between the tip and what it points at, and the sway toward it.
constexpr float kArrowGap = 4.0f;
constexpr float kSwayDistance = 16.0f;
constexpr float kSwaySeconds = 0.4f;
// A shown drag: the move, then a fade before it starts again.
constexpr float kDragSeconds = 1.4f;
constexpr float kDragFadeSeconds = 0.4f;
// The cursor of a shown drag points up and to the left.
constexpr float kDragArrowRotation = 45.0f;
// The ring stands this far outside what it rings, its corners rounded; it
// fades in, then glows brighter and dimmer.
constexpr float kRingMargin = 6.0f;
constexpr float kRingCorner = 10.0f;
constexpr float kRingWidth = 2.0f;
constexpr float kRingFadeSeconds = 0.4f;
constexpr float kRingGlowSeconds = 0.6f;
constexpr int kRingCornerSteps = 5;

using Kind = TutorialPointer::Kind;
using Side = TutorialPointer::Side;

TutorialPointer arrowAt(const char* target, Side side)
{
    return {Kind::Arrow, target, "", side};
}

TutorialPointer dragFrom(const char* target, std::string dropTarget)
{
    return {Kind::Drag, target, std::move(dropTarget), Side::Right};
}

// The board's node for a tile, as the formation screen names it.
std::string tileName(const BoardTile& tile)
{
    return "formation.tile." + std::to_string(tile.column) + "." + std::to_string(tile.row);
}

TutorialPointer ringAround(const char* target)
{
    return {Kind::Ring, target, "", Side::Right};
}

float midX(const ember::Rect& box)
{
    return box.origin.x + box.size.width / 2;
}

float midY(const ember::Rect& box)
{
    return box.origin.y + box.size.height / 2;
}

// 0 to 1 in `half` seconds and back in as many, again and again.
float pingPong(float seconds, float half)
{
    const float phase = std::fmod(seconds, 2 * half) / half;
    return phase <= 1.0f ? phase : 2.0f - phase;
}

} // namespace

const ember::Node* findShownNode(const ember::Node* node, const std::string& name)
{
    if (!node || !node->isVisible()) return nullptr;
    if (node->getName() == name) return node;
    for (const ember::Node* child : node->getChildren()) {
        if (const ember::Node* found = findShownNode(child, name)) return found;
    }
    return nullptr;
}

TutorialPointer tutorialPointer(std::int32_t progress)
{
    switch (progress) {
    // "Tap the formation button."
    case 1: return arrowAt("worldmap.formation", Side::Right);
    // The units dragged from the roster onto the board.
    case 3: return dragFrom("formation.roster.0", tileName(kTutorialTiles[0]));
    case 6: return arrowAt("formation.detail", Side::Right);
    // The top bar, then its two halves.
    case 9: return ringAround("macro.slot.1");
    case 10: return ringAround("macro.slot.1.condition");
    case 11: return ringAround("macro.slot.1.action");
    // A bar's handle, and the first item of the bag, ringed while the page
    // lies shaded under the dialog; the item's drag is shown once the page
    // is the player's.
    case 13: return ringAround("macro.slot.2.grip");
    case 14: return ringAround("formation.items.cell.0");
    case 15: return dragFrom("formation.items.cell.0", "formation.portrait");
    case 17: return arrowAt("formation.levelup", Side::Above);
    case 18: return arrowAt("formation.classchange", Side::Right);
    case 21:
    case 22: return arrowAt("formation.back", Side::Left);
    default: return {};
    }
}

void TutorialLayer::setPointer(const TutorialPointer& pointer)
{
    _pointer = pointer;
    _pointerClock = 0.0f;
    arrow->setOpacity(255);
    setHint(pointer.target, pointer.dropTarget);
    update(0.0f);
}

void TutorialLayer::showPlacing(const std::string& unit, const std::string& tile)
{
    if (_pointer.kind != Kind::Drag || unit.empty() || tile.empty()) return;
    if (_pointer.target == unit && _pointer.dropTarget == tile) return;
    setPointer({Kind::Drag, unit, tile, Side::Right});
}

std::optional<ember::Rect> TutorialLayer::targetBox(const std::string& name) const
{
    if (name.empty()) return std::nullopt;
    const ember::Node* root = getScene();
    const ember::Node* found = findShownNode(root ? root : getParent(), name);
    if (!found) return std::nullopt;
    const ember::Rect local(ember::Vec2::ZERO, found->getContentSize());
    const ember::Rect world = ember::RectApplyTransform(local, found->getNodeToWorldTransform());
    return ember::RectApplyTransform(world, getWorldToNodeTransform());
}

void TutorialLayer::update(float dt)
{
    _pointerClock += dt;
    if (_farewell && typingState != kTutorialTyping) {
        _farewellShown += dt;
        const float fade = (_farewellShown - kFarewellSeconds) / kFarewellFadeSeconds;
        if (fade >= 1.0f) {
            endFarewell();
        } else if (fade > 0.0f) {
            const auto opacity = static_cast<std::uint8_t>(255.0f * (1.0f - fade));
            narrowDialog->setOpacity(opacity);
            narrowLabel->setOpacity(opacity);
        }
    }

    const std::optional<ember::Rect> target = targetBox(_pointer.target);
    const bool arrowShows = target && (_pointer.kind == Kind::Arrow || _pointer.kind == Kind::Drag);
    if (arrowShows && _pointer.kind == Kind::Arrow) placeArrow(*target);
    if (arrowShows && _pointer.kind == Kind::Drag) {
        const std::optional<ember::Rect> drop = targetBox(_pointer.dropTarget);
        placeDrag(*target, drop ? *drop : *target);
    }
    if (!arrowShows) hide(arrow);
    if (target && _pointer.kind == Kind::Ring) {
        placeRing(*target);
    } else {
        hide(highlight);
    }
}

void TutorialLayer::placeArrow(const ember::Rect& target)
{
    const float sway = kSwayDistance * pingPong(_pointerClock, kSwaySeconds);
    const float reach = kArrowTip + kArrowGap + sway;
    arrow->setVisible(true);
    arrow->setOpacity(255);
    switch (_pointer.side) {
    case Side::Right:
        arrow->setFlippedX(false);
        arrow->setRotation(0);
        arrow->setPosition(target.getMaxX() + reach, midY(target));
        break;
    case Side::Left:
        arrow->setFlippedX(true);
        arrow->setRotation(0);
        arrow->setPosition(target.getMinX() - reach, midY(target));
        break;
    case Side::Above:
        arrow->setFlippedX(false);
        arrow->setRotation(-90);
        arrow->setPosition(midX(target), target.getMaxY() + reach);
        break;
    }
}

void TutorialLayer::placeDrag(const ember::Rect& from, const ember::Rect& to)
{
    const float cycle = std::fmod(_pointerClock, kDragSeconds + kDragFadeSeconds);
    const float moved = std::min(cycle / kDragSeconds, 1.0f);
    const float faded = std::max(0.0f, (cycle - kDragSeconds) / kDragFadeSeconds);
    const ember::Vec2 start(midX(from), midY(from));
    const ember::Vec2 end(midX(to), midY(to));
    const ember::Vec2 tip = start + (end - start) * moved;
    // Turned 45 degrees clockwise, the tip lies up and left of the centre.
    const float corner = kArrowTip * std::sqrt(0.5f);
    arrow->setVisible(true);
    arrow->setFlippedX(false);
    arrow->setRotation(kDragArrowRotation);
    arrow->setPosition(tip + ember::Vec2(corner, -corner));
    arrow->setOpacity(static_cast<std::uint8_t>(255.0f * (1.0f - faded)));
}

void TutorialLayer::placeRing(const ember::Rect& target)
{
    const ember::Size size(target.size.width + 2 * kRingMargin, target.size.height + 2 * kRingMargin);
    // A rounded rectangle, corner by corner, counter-clockwise.
    std::vector<ember::Vec2> outline;
    const ember::Vec2 centres[4] = {{size.width - kRingCorner, kRingCorner},
                                    {size.width - kRingCorner, size.height - kRingCorner},
                                    {kRingCorner, size.height - kRingCorner},
                                    {kRingCorner, kRingCorner}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= kRingCornerSteps; ++step) {
            const float angle = static_cast<float>(M_PI) / 2 *
                                (static_cast<float>(corner - 1) + static_cast<float>(step) / kRingCornerSteps);
            outline.push_back(centres[corner] + ember::Vec2(std::cos(angle), std::sin(angle)) * kRingCorner);
        }
    }
    const float fadeIn = std::min(_pointerClock / kRingFadeSeconds, 1.0f);
    const float glow = 1.0f - 0.3f * pingPong(_pointerClock, kRingGlowSeconds);
    highlight->clear();
    highlight->drawPolygon(outline.data(), static_cast<int>(outline.size()), ember::Color4F(0, 0, 0, 0),
                           kRingWidth, ember::Color4F(1.0f, 0.88f, 0.38f, fadeIn * glow));
    highlight->setContentSize(size);
    highlight->setPosition(target.origin - ember::Vec2(kRingMargin, kRingMargin));
    highlight->setVisible(true);
}

std::optional<ember::Vec2> TutorialLayer::arrowTip() const
{
    if (!arrow->isVisible()) return std::nullopt;
    const ember::Size size = arrow->getContentSize();
    // The art points left; mirrored, right.
    const float tipX = arrow->isFlippedX() ? size.width / 2 + kArrowTip : size.width / 2 - kArrowTip;
    const ember::Vec2 world = arrow->convertToWorldSpace(ember::Vec2(tipX, size.height / 2));
    return convertToNodeSpace(world);
}

void TutorialLayer::arrangePointers(std::int32_t progress)
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    switch (progress) {
    case 14:
    case 16:
    case 18:
        // Over the macro panel, which these dialogs do not talk about: the
        // unit, its bag and the buttons below stay in sight.
        useLabel(narrowLabel);
        showPanel(narrowDialog, ember::Vec2(150, h / 2 - 20));
        narrowDialog->setOpacity(255);
        break;
    case 20:
        // The class page's dialogs, wide, across its upper part.
        useLabel(wideLabel);
        showPanel(wideDialog, ember::Vec2(w / 2, h - 180));
        wideDialog->setOpacity(255);
        break;
    default: break;
    }
    setPointer(tutorialPointer(progress));
}
