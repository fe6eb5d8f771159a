#include "ember/ui/UiInspector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionManager.h"
#include "ember/2d/Camera.h"
#include "ember/2d/Component.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/2d/ProtectedNode.h"
#include "ember/2d/Scene.h"
#include "ember/2d/TransitionScene.h"
#include "ember/2d/menu/Menu.h"
#include "ember/base/IMEDispatcher.h"
#include "ember/platform/GLView.h"
#include "ember/ui/Layout.h"

namespace ember::ui::inspector {

namespace {

std::string s_screenName;
std::string s_hint;
std::string s_drop;
int s_changes = 0;

// The game's mark on a node; a component, so that it goes with the node.
class TapMark : public Component
{
public:
    static constexpr const char* NAME = "ui.inspector.mark";
    enum class Kind
    {
        TARGET,
        MODAL,
    };

    static TapMark* create(Kind kind)
    {
        auto* mark = new (std::nothrow) TapMark();
        if (!mark) return nullptr;
        mark->setName(NAME);
        mark->kind = kind;
        mark->autorelease();
        return mark;
    }

    Kind kind = Kind::TARGET;
};

void mark(Node* node, TapMark::Kind kind)
{
    if (!node) return;
    node->removeComponent(TapMark::NAME);
    node->addComponent(TapMark::create(kind));
}

// The game's word that a node is still changing; a component of its own, so
// that a button can be busy too.
class BusyMark : public Component
{
public:
    static constexpr const char* NAME = "ui.inspector.busy";

    static BusyMark* create()
    {
        auto* mark = new (std::nothrow) BusyMark();
        if (!mark) return nullptr;
        mark->setName(NAME);
        mark->autorelease();
        return mark;
    }
};

// The node and every ancestor are visible, up to the scene.
bool shownIn(const Node* node, const Scene* scene)
{
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
        if (node == scene) return true;
    }
    return false;
}

// Why the screen may still change by itself; empty when it will not.
std::string busyReason(const Director* director, Scene* scene)
{
    if (director->getNextScene() || dynamic_cast<TransitionScene*>(scene)) return "transition";
    bool animating = false;
    if (const ActionManager* actions = director->getActionManager())
        actions->forEachActiveAction([&](const Action& action, const Node& target) {
            if (animating || action.isDone() || dynamic_cast<const RepeatForever*>(&action)) return;
            animating = shownIn(&target, scene);
        });
    return animating ? "animation" : "";
}

// Where the event dispatcher offers touches: by global z-order, then by the
// order its own walk of the tree reaches the node. Nodes it never reaches
// (below protected children) come after all others.
struct TouchOrder
{
    float globalZ = -std::numeric_limits<float>::infinity();
    int index = 0;

    bool isAbove(const TouchOrder& other) const
    {
        return globalZ != other.globalZ ? globalZ > other.globalZ : index > other.index;
    }
};

// A rectangle in window pixels, kept in floats until it is reported.
struct Box
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;

    bool empty() const { return !(maxX > minX) || !(maxY > minY); }
    Box intersect(const Box& other) const
    {
        return {std::max(minX, other.minX), std::max(minY, other.minY), std::min(maxX, other.maxX),
                std::min(maxY, other.maxY)};
    }
    bool contains(float x, float y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
    float centreX() const { return (minX + maxX) / 2.0f; }
    float centreY() const { return (minY + maxY) / 2.0f; }
    PixelRect pixels() const
    {
        const int x0 = static_cast<int>(std::lround(minX)), y0 = static_cast<int>(std::lround(minY));
        return {x0, y0, static_cast<int>(std::lround(maxX)) - x0, static_cast<int>(std::lround(maxY)) - y0};
    }
};

// World points to window pixels: through a camera to the design space (origin
// bottom left), then through the GL view's scale and viewport to its frame,
// then to the window system's units.
class WindowMapping
{
public:
    explicit WindowMapping(Director* director)
    {
        _winSize = director->getWinSize();
        if (const GLView* view = director->getOpenGLView()) {
            _viewport = view->getViewPortRect();
            _scaleX = view->getScaleX();
            _scaleY = view->getScaleY();
            _unit = std::max(view->getContentScaleFactor(), 1e-6f);
            _frame = view->getFrameSize();
        } else {
            _viewport = Rect(0.0f, 0.0f, _winSize.width, _winSize.height);
            _frame = _winSize;
        }
    }

    int windowWidth() const { return static_cast<int>(std::lround(_frame.width / _unit)); }
    int windowHeight() const { return static_cast<int>(std::lround(_frame.height / _unit)); }

    // The part of the window the view draws into: the pixels of the GL
    // viewport, whose edges the view rounds from the bottom up. A letterbox
    // of odd height leaves half a pixel at each side, and rounding the top
    // edge down here instead would take in a row the view never draws.
    Box viewport() const
    {
        const float bottom = std::round(_viewport.getMinY()), top = std::round(_viewport.getMaxY());
        const Box drawn{std::round(_viewport.getMinX()) / _unit, (_frame.height - top) / _unit,
                        std::round(_viewport.getMaxX()) / _unit, (_frame.height - bottom) / _unit};
        return drawn.intersect({0.0f, 0.0f, _frame.width / _unit, _frame.height / _unit});
    }

    // The window box of the node's content rectangle; nothing when a corner
    // cannot be projected (it lies in the camera's eye plane).
    std::optional<Box> boxOf(const Node* node, const Camera* camera) const
    {
        return boxOf(node, camera, Rect(Vec2::ZERO, node->getContentSize()));
    }

    // The same for a rectangle in the node's space.
    std::optional<Box> boxOf(const Node* node, const Camera* camera, const Rect& local) const
    {
        const Mat4 toWorld = node->getNodeToWorldTransform();
        Box box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (const Vec2& corner : {Vec2(local.getMinX(), local.getMinY()), Vec2(local.getMaxX(), local.getMinY()),
                                   Vec2(local.getMinX(), local.getMaxY()), Vec2(local.getMaxX(), local.getMaxY())}) {
            Vec3 world;
            toWorld.transformPoint(Vec3(corner.x, corner.y, 0.0f), &world);
            const Vec2 design = camera ? camera->projectGL(world) : Vec2(world.x, world.y);
            if (!std::isfinite(design.x) || !std::isfinite(design.y)) return std::nullopt;
            const float x = (_viewport.origin.x + design.x * _scaleX) / _unit;
            const float y = (_viewport.origin.y + (_winSize.height - design.y) * _scaleY) / _unit;
            box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x), std::max(box.maxY, y)};
        }
        return box;
    }

private:
    Size _winSize;
    Size _frame;
    Rect _viewport;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _unit = 1.0f;
};

// The topmost of the cameras that shows the node; none when none does
// (and for a scene without cameras, where world points are design points).
const Camera* topmostCamera(const std::vector<Camera*>& cameras, const Node* node)
{
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it)
        if ((*it)->getCameraFlag() & node->getCameraMask()) return *it;
    return nullptr;
}

std::vector<Camera*> visibleCameras(Scene* scene)
{
    std::vector<Camera*> cameras;
    for (Camera* camera : scene->getCameras())
        if (camera->isVisible()) cameras.push_back(camera);
    return cameras;
}

struct Claimer
{
    Node* node = nullptr;
    // The node whose listener claims the touch: the node, or a menu item's menu.
    Node* listenerNode = nullptr;
    // What a tap can hit, and the whole content box before any clipping.
    Box box;
    Box whole;
    TouchOrder order;
    bool swallows = true;
    // "menu-item", "widget" and "target" are buttons; "modal" and "layer"
    // shades.
    const char* kind = nullptr;
    bool isButton() const { return kind != kModal && kind != kLayer; }

    static constexpr const char* kModal = "modal";
    static constexpr const char* kLayer = "layer";
};

// What the walk carries from a node to its children.
struct Inherited
{
    bool reachedByDispatcher = true;
    bool widgetDisabled = false;
    // The viewport, narrowed by each clipping layout above.
    Box clip;
};

class Walk
{
public:
    Walk(Scene* scene, const WindowMapping& mapping)
        : _mapping(mapping), _cameras(visibleCameras(scene))
    {
        visit(scene, Inherited{true, false, mapping.viewport()});
        for (Claimer& claimer : _claimers) claimer.order = _orders[claimer.listenerNode];
    }

    std::vector<Claimer>& claimers() { return _claimers; }
    // A shown node carries the game's busy mark.
    bool sawBusyMark() const { return _busyMark; }

private:
    const Camera* cameraFor(const Node* node) const { return topmostCamera(_cameras, node); }

    void visit(Node* node, const Inherited& inherited)
    {
        if (!node->isVisible()) return;
        if (node->getComponent(BusyMark::NAME)) _busyMark = true;
        Inherited below = inherited;
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && !widget->isEnabled()) below.widgetDisabled = true;

        // The dispatcher's order: children behind (negative z), the node, the rest.
        node->sortAllChildren();
        const Vector<Node*>& children = node->getChildren();
        size_t i = 0;
        for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) visitChild(children.at(i), below);
        if (inherited.reachedByDispatcher) _orders[node] = {node->getGlobalZOrder(), ++_index};
        inspect(node, widget, inherited);

        if (auto* layout = dynamic_cast<Layout*>(node); layout && layout->isClippingEnabled()) {
            const std::optional<Box> box = _mapping.boxOf(layout, cameraFor(layout));
            below.clip = box ? below.clip.intersect(*box) : Box{};
        }
        for (; i < children.size(); ++i) visitChild(children.at(i), below);
        if (auto* protectedNode = dynamic_cast<ProtectedNode*>(node)) {
            below.reachedByDispatcher = false;
            for (Node* child : protectedNode->getProtectedChildren()) visitChild(child, below);
        }
    }

    void visitChild(Node* child, const Inherited& inherited)
    {
        if (child) visit(child, inherited);
    }

    void inspect(Node* node, Widget* widget, const Inherited& inherited)
    {
        const Box viewport = _mapping.viewport();
        const auto* mark = dynamic_cast<TapMark*>(node->getComponent(TapMark::NAME));
        if (mark) {
            const bool modal = mark->kind == TapMark::Kind::MODAL;
            add(node, node, modal ? Claimer::kModal : "target", true, modal ? viewport : inherited.clip);
        } else if (widget) {
            if (widget->isTouchEnabled() && !inherited.widgetDisabled && widget->isEnabled())
                add(node, node, "widget", widget->isSwallowTouches(), inherited.clip);
        } else if (auto* item = dynamic_cast<MenuItem*>(node)) {
            // Only a menu's own children take its touches, through the menu's listener.
            auto* menu = dynamic_cast<Menu*>(node->getParent());
            if (menu && menu->isEnabled() && item->isEnabled()) add(node, menu, "menu-item", true, inherited.clip);
        } else if (auto* layer = dynamic_cast<Layer*>(node)) {
            if (layer->isTouchEnabled() && layer->getTouchMode() == Layer::TouchMode::ONE_BY_ONE &&
                layer->isSwallowsTouches())
                add(node, node, Claimer::kLayer, true, viewport);
        }
    }

    void add(Node* node, Node* listenerNode, const char* kind, bool swallows, const Box& bounds)
    {
        const Camera* camera = cameraFor(node);
        // No camera draws it, so none offers it touches.
        if (!camera && !_cameras.empty()) return;
        const std::optional<Box> box = _mapping.boxOf(node, camera);
        if (!box) return;
        const Box shown = box->intersect(bounds);
        if (shown.empty()) return;
        _claimers.push_back({node, listenerNode, shown, *box, {}, swallows, kind});
    }

    const WindowMapping& _mapping;
    std::vector<Camera*> _cameras;
    std::vector<Claimer> _claimers;
    // Nodes the dispatcher's walk would not reach keep the lowest order.
    std::unordered_map<Node*, TouchOrder> _orders;
    int _index = 0;
    bool _busyMark = false;
};

} // namespace

namespace {

// Every claimer in the dispatcher's touch order, topmost first, each with
// whether a tap at its centre reaches it.
struct WeighedClaims
{
    std::vector<Claimer> claimers;
    std::vector<bool> reachable;
    // A node marked busy was seen on the way.
    bool sawBusyMark = false;
};

WeighedClaims weighClaims(Scene* scene, const WindowMapping& mapping)
{
    WeighedClaims weighed;
    Walk walk(scene, mapping);
    weighed.claimers = std::move(walk.claimers());
    weighed.sawBusyMark = walk.sawBusyMark();
    std::vector<Claimer>& claimers = weighed.claimers;
    std::stable_sort(claimers.begin(), claimers.end(),
                     [](const Claimer& a, const Claimer& b) { return a.order.isAbove(b.order); });
    for (size_t i = 0; i < claimers.size(); ++i) {
        const Claimer& claimer = claimers[i];
        const float x = claimer.box.centreX(), y = claimer.box.centreY();
        const bool covered = std::any_of(claimers.begin(), claimers.begin() + static_cast<std::ptrdiff_t>(i),
                                         [&](const Claimer& above) {
                                             return above.swallows && above.order.isAbove(claimer.order) &&
                                                    above.box.contains(x, y);
                                         });
        weighed.reachable.push_back(!covered);
    }
    return weighed;
}

// The scene's claims, when the director has a view and takes touches.
bool canWeigh(Scene* scene)
{
    Director* director = Director::getInstance();
    const EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    return scene && dispatcher && dispatcher->isEnabled();
}

} // namespace

ScreenListing listScene(Scene* scene)
{
    ScreenListing listing;
    listing.hint = s_hint;
    listing.drop = s_drop;
    listing.changes = s_changes;
    Director* director = Director::getInstance();
    if (!director) return listing;
    const WindowMapping mapping(director);
    listing.windowWidth = mapping.windowWidth();
    listing.windowHeight = mapping.windowHeight();
    if (!scene) return listing;
    listing.screen = s_screenName.empty() ? scene->getName() : s_screenName;
    listing.busy = busyReason(director, scene);
    listing.typing = IMEDispatcher::getInstance()->getDelegateWithIME() != nullptr;
    if (!canWeigh(scene)) return listing;

    const WeighedClaims weighed = weighClaims(scene, mapping);
    if (listing.busy.empty() && weighed.sawBusyMark) listing.busy = "busy";
    for (size_t i = 0; i < weighed.claimers.size(); ++i) {
        const Claimer& button = weighed.claimers[i];
        if (!button.isButton() || !weighed.reachable[i]) continue;
        if (button.node->getName().empty()) ++listing.unnamed;
        else listing.buttons.push_back({button.node->getName(), button.box.pixels(), button.kind});
    }
    return listing;
}

std::vector<TouchClaim> listTouchClaims(Scene* scene)
{
    std::vector<TouchClaim> claims;
    if (!canWeigh(scene)) return claims;
    const WeighedClaims weighed = weighClaims(scene, WindowMapping(Director::getInstance()));
    for (size_t i = 0; i < weighed.claimers.size(); ++i) {
        const Claimer& claimer = weighed.claimers[i];
        claims.push_back({claimer.node, claimer.kind, claimer.whole.pixels(), claimer.box.pixels(),
                          claimer.swallows, weighed.reachable[i]});
    }
    return claims;
}

std::optional<PixelRect> windowRectOf(const Node* node, const Rect& local)
{
    Director* director = Director::getInstance();
    Scene* scene = node ? node->getScene() : nullptr;
    if (!director || !scene) return std::nullopt;
    const std::vector<Camera*> cameras = visibleCameras(scene);
    const Camera* camera = topmostCamera(cameras, node);
    if (!camera && !cameras.empty()) return std::nullopt;
    const std::optional<Box> box = WindowMapping(director).boxOf(node, camera, local);
    if (!box) return std::nullopt;
    return box->pixels();
}

PixelRect viewWindowRect()
{
    Director* director = Director::getInstance();
    if (!director) return {};
    return WindowMapping(director).viewport().pixels();
}

ScreenListing listScreen()
{
    Director* director = Director::getInstance();
    return listScene(director ? director->getRunningScene() : nullptr);
}

void setScreenName(const std::string& name)
{
    s_screenName = name;
}

const std::string& getScreenName()
{
    return s_screenName;
}

void setHint(const std::string& buttonName, const std::string& dropName)
{
    s_hint = buttonName;
    s_drop = dropName;
}

const std::string& getHint()
{
    return s_hint;
}

void noteChange()
{
    ++s_changes;
}

void markTapTarget(Node* node)
{
    mark(node, TapMark::Kind::TARGET);
}

void markModal(Node* node)
{
    mark(node, TapMark::Kind::MODAL);
}

void clearMark(Node* node)
{
    if (node) node->removeComponent(TapMark::NAME);
}

void markBusy(Node* node)
{
    if (!node || node->getComponent(BusyMark::NAME)) return;
    node->addComponent(BusyMark::create());
}

void clearBusy(Node* node)
{
    if (node) node->removeComponent(BusyMark::NAME);
}

} // namespace ember::ui::inspector
