// The tap checks: buttons a tap can reach lie inside the visible area, are
// big enough for a finger and do not lie on each other; a pop-up's shade
// stops every tap outside its box.
#include "ScreenChecks.h"
#include "ember/2d/Node.h"

using ember::ui::inspector::TouchClaim;

namespace {

constexpr int kEdgeSlack = 1;
constexpr int kOverlapSlack = 1;
// The spacing of the taps tried over the window with a pop-up open.
constexpr int kProbeStep = 8;

// A claimer that swallows taps over a box several times a button's, the
// button lying within it: the panel the button sits on.
bool holdsAsPanel(const PixelRect& outer, const PixelRect& inner)
{
    constexpr long kPanelArea = 4;
    return liesWithin(inner, outer) &&
           long{outer.width} * outer.height >= kPanelArea * long{inner.width} * inner.height;
}

bool contains(const PixelRect& r, int x, int y)
{
    return x >= r.x && y >= r.y && x < rectRight(r) && y < rectBottom(r);
}

std::vector<const TouchClaim*> reachableButtons(const ScreenShot& shot)
{
    std::vector<const TouchClaim*> buttons;
    for (const TouchClaim& claim : shot.survey.claims)
        if (isTapTarget(claim, shot.survey.view) && claim.reachable) buttons.push_back(&claim);
    return buttons;
}

} // namespace

void checkTapTargets(const ScreenShot& shot, std::vector<Finding>& findings)
{
    for (const TouchClaim* button : reachableButtons(shot)) {
        const std::string subject = describeNode(button->node);
        if (!liesWithin(button->whole, shot.survey.view, kEdgeSlack))
            findings.push_back({"tap-outside", subject,
                                describe(button->whole) + " outside the visible " + describe(shot.survey.view)});
        if (button->whole.width < kMinTapSize || button->whole.height < kMinTapSize)
            findings.push_back({"tap-small", subject, describe(button->whole)});
    }
}

void checkTapOverlap(const ScreenShot& shot, std::vector<Finding>& findings)
{
    const std::vector<const TouchClaim*> buttons = reachableButtons(shot);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            const TouchClaim& a = *buttons[i];
            const TouchClaim& b = *buttons[j];
            // A list and the rows it holds, a panel and the buttons on it.
            if (isAncestor(a.node, b.node) || isAncestor(b.node, a.node)) continue;
            if (holdsAsPanel(a.shown, b.shown) || holdsAsPanel(b.shown, a.shown)) continue;
            const PixelRect common = intersection(a.shown, b.shown);
            if (common.width <= kOverlapSlack || common.height <= kOverlapSlack) continue;
            findings.push_back({"tap-overlap", describeNode(a.node),
                                "on " + describeNode(b.node) + " at " + describe(common)});
        }
    }
}

void checkModalShade(const ScreenShot& shot, std::vector<Finding>& findings)
{
    if (!shot.modal) return;
    const std::vector<TouchClaim>& claims = shot.survey.claims;
    std::size_t shade = 0;
    while (shade < claims.size() && !isShade(claims[shade], shot.survey.view)) ++shade;
    if (shade == claims.size()) {
        findings.push_back({"modal-leak", "the pop-up", "has no shade that stops taps"});
        return;
    }
    // Every point of the view: the first claimer that takes a tap there
    // must be the shade or something above it.
    int leaks = 0;
    PixelRect leaking;
    std::string reached;
    const PixelRect& view = shot.survey.view;
    for (int y = view.y + kProbeStep / 2; y < rectBottom(view); y += kProbeStep) {
        for (int x = view.x + kProbeStep / 2; x < rectRight(view); x += kProbeStep) {
            std::size_t taker = 0;
            while (taker < claims.size() && !(claims[taker].swallows && contains(claims[taker].shown, x, y))) ++taker;
            if (taker <= shade) continue;
            ++leaks;
            leaking = unionOf(leaking, {x, y, 1, 1});
            if (reached.empty() && taker < claims.size()) reached = describeNode(claims[taker].node);
        }
    }
    if (leaks == 0) return;
    findings.push_back({"modal-leak", describeNode(claims[shade].node),
                        std::to_string(leaks) + " taps in " + describe(leaking) + " pass its shade " +
                            describe(claims[shade].shown) + (reached.empty() ? "" : ", reaching " + reached)});
}
