/*
 * Builds small screens from menus, widgets and touch-claiming nodes, shows them in a headless
 * 128-pixel window, and checks what the UI inspector reports about them. A screen is built first,
 * changed if a case asks for it, then shown, which runs one frame; after that the listing is read
 * directly, as JSON, through a file on disk or through the console command. Taps sent through the
 * GL view end up as names in the fixture's log, which ties the listing to real touch dispatch. The
 * inspector's screen name and hint are set by free functions and would outlast a test, so TearDown
 * resets them.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionManager.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/2d/TransitionFade.h"
#include "ember/2d/console/ConsoleCommands.h"
#include "ember/2d/console/ConsoleProtocol.h"
#include "ember/2d/menu/Menu.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/IMEDispatcher.h"
#include "ember/base/Touch.h"
#include "ember/ui/Layout.h"
#include "ember/ui/UiInspector.h"
#include "ember/ui/UiListingFile.h"
#include "support/HeadlessScene.h"
#include "tests/ember/platform/TempDir.h"

namespace ember {
namespace {

namespace inspector = ui::inspector;
using inspector::PixelRect;
using inspector::TapButton;

// A 64 x 32 design shown whole on a 128 x 128 window: twice the size, with
// 32-pixel bands above and below. A design point (x, y) lands on the window
// pixel (2x, 32 + 2 (32 - y)).
constexpr int kWindow = 128;
// SHOW_ALL takes the smaller of the two ratios, 128 / 64 = 2 and 128 / 32 = 4, so the design fills
// the width and 64 of the 128 rows. Changing either size shifts the expected rectangles below.
constexpr float kDesignWidth = 64.0f, kDesignHeight = 32.0f;

// The parts of the test screen that cases change.
struct Lobby
{
    // Plain pointers that keep nothing alive. The nodes come from create() and a frame empties the
    // autorelease pool, so the scene has to be handed to show() before a frame passes.
    Scene* scene = nullptr;
    Menu* menu = nullptr;
    Node* group = nullptr;
};

class UiInspectorTest : public test::HeadlessSceneTest
{
protected:
    UiInspectorTest()
        : HeadlessSceneTest(kWindow)
    {
    }

    void SetUp() override
    {
        HeadlessSceneTest::SetUp();
        // Without a view there is nothing to set a design size on, and the next line would go
        // through a null pointer.
        if (!view) return;
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::SHOW_ALL);
    }
    void TearDown() override
    {
        inspector::setScreenName("");
        inspector::setHint("");
        HeadlessSceneTest::TearDown();
    }

public:

    // Public because the case table calls addPopup and claimingNode through a UiInspectorTest
    // reference, which a lambda in the derived TEST_F class could not do with protected members.
    // The callback copies the name, as the caller's string may be gone by the time of a tap. The
    // position is the item's centre: size (16, 8) at (10, 26) covers x 2 to 18 and y 22 to 30.
    MenuItem* item(const std::string& name, const Size& size, const Vec2& position)
    {
        MenuItem* item = MenuItem::create([this, name](Ref*) { taps.push_back(name); });
        item->setName(name);
        item->setContentSize(size);
        item->setPosition(position);
        return item;
    }

    ui::Widget* button(const std::string& name, const Size& size, const Vec2& position)
    {
        ui::Widget* widget = ui::Widget::create();
        widget->setName(name);
        // Turned off before the size is set, so that the widget keeps the size given here.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(size);
        // With the anchor at the corner the position is the lower left of the box, unlike in
        // item(), where it is the centre.
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPosition(position);
        widget->setTouchEnabled(true);
        widget->addClickEventListener([this, name](Ref*) { taps.push_back(name); });
        return widget;
    }

    // A node that claims (and swallows) the touches landing on its box.
    Node* claimingNode(const std::string& name, const Rect& box)
    {
        Node* node = Node::create();
        node->setName(name);
        node->setContentSize(box.size);
        node->setPosition(box.origin);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        // Returning false leaves the touch to whatever lies below; returning true claims it. The
        // touch is brought into the node's own space first, so the test still holds after a case
        // moves the node. The name is read at touch time, and a node without one claims the touch
        // but leaves no entry in taps.
        listener->onTouchBegan = [this, node](Touch* touch, Event*) {
            const Vec2 local = node->convertToNodeSpace(touch->getLocation());
            const Size& size = node->getContentSize();
            if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return false;
            if (!node->getName().empty()) taps.push_back(node->getName());
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }

    // Menus (one nested in a scaled node, one hidden), widgets in a clipping
    // layout and under a disabled widget, and a marked map spot.
    Lobby makeLobby()
    {
        Lobby lobby;
        lobby.scene = Scene::create();
        lobby.scene->setName("lobby");
        MenuItem* locked = item("lobby.locked", Size(8, 8), Vec2(30, 26));
        locked->setEnabled(false);
        // The unnamed item cannot appear among the listed buttons; it is what the cases expect to
        // find in the unnamed count. It spans x 40 to 48.
        lobby.menu = Menu::create(item("lobby.play", Size(16, 8), Vec2(10, 26)), locked,
                                  item("", Size(8, 8), Vec2(44, 26)));
        lobby.menu->setPosition(Vec2::ZERO);
        lobby.scene->addChild(lobby.menu);

        lobby.group = Node::create();
        lobby.group->setPosition(Vec2(32, 0));
        // At half size about (32, 0), the 16-point item centred on (16, 16) covers x 36 to 44 and
        // y 4 to 12 of the design, so its rectangle comes out right only if the parent's transform
        // is applied.
        lobby.group->setScale(0.5f);
        Menu* nested = Menu::create(item("lobby.small", Size(16, 16), Vec2(16, 16)));
        nested->setPosition(Vec2::ZERO);
        lobby.group->addChild(nested);
        lobby.scene->addChild(lobby.group);

        Node* hidden = Node::create();
        // The menu and item inside stay visible themselves; just the ancestor is hidden, so a
        // check of the item's own flag would list it by mistake.
        hidden->setVisible(false);
        Menu* secret = Menu::create(item("lobby.secret", Size(8, 8), Vec2(50, 20)));
        secret->setPosition(Vec2::ZERO);
        hidden->addChild(secret);
        lobby.scene->addChild(hidden);

        ui::Layout* panel = ui::Layout::create();
        panel->setName("lobby.panel");
        panel->setContentSize(Size(28, 16));
        panel->setPosition(Vec2(2, 2));
        panel->setClippingType(ui::Layout::ClippingType::SCISSOR);
        panel->setClippingEnabled(true);
        // The panel spans x 2 to 30. The swatch starts at 2 + 22 = 24 and would end at 34, so the
        // clipping cuts off its last 4 points.
        panel->addChild(button("lobby.swatch", Size(10, 10), Vec2(22, 4)));
        ui::Widget* off = ui::Widget::create();
        // The button below is enabled itself; it is the disabled parent that has to keep it out of
        // the listing.
        off->setEnabled(false);
        off->addChild(button("lobby.dead", Size(6, 6), Vec2(2, 2)));
        panel->addChild(off);
        lobby.scene->addChild(panel);

        Node* map = claimingNode("lobby.map", Rect(50, 2, 8, 8));
        // This node is neither a menu item nor a widget; marked, it is listed with the kind
        // "target".
        inspector::markTapTarget(map);
        lobby.scene->addChild(map);
        return lobby;
    }

    // A pop-up over the whole screen: a shade that swallows every touch,
    // and a button above it.
    void addPopup(Lobby& lobby, const std::string& buttonName)
    {
        // Made without a size, so it covers the whole view. The pop-up's menu is added after it
        // and therefore lies above it, which leaves its button within reach while the lobby is
        // covered.
        LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 128));
        shade->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
        shade->setTouchEnabled(true);
        lobby.scene->addChild(shade);
        Menu* popup = Menu::create(item(buttonName, Size(8, 8), Vec2(32, 16)));
        popup->setPosition(Vec2::ZERO);
        lobby.scene->addChild(popup);
    }

    // The case loop shows one scene after another, so the first is run and later ones replace it.
    // Either call leaves the scene waiting for the next frame, and the main loop step brings it on
    // before the caller reads a listing or taps.
    void show(Scene* scene)
    {
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        director->mainLoop();
    }

    // A press and release at a window pixel, as the platform reports it.
    void tapAt(float x, float y)
    {
        // The begin and the end carry the same id, which is what joins them into one touch. The
        // coordinates are window pixels, as in the listed rectangles, so a rectangle's centre can
        // be passed unchanged.
        intptr_t id = 1;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }

    std::vector<std::string> taps;
};

// The map's box is x 50 to 58 and y 2 to 10. Its top edge at 10 lands on row 32 + 2 (32 - 10) =
// 76, and its 8 points become 16 pixels.
const TapButton kMap{"lobby.map", {100, 76, 16, 16}, "target"};
// Its box reaches past the panel's right edge (design x 30) and is cut there.
const TapButton kSwatch{"lobby.swatch", {48, 64, 12, 20}, "widget"};
// From x 36 and a top edge at y 12: column 72, row 32 + 2 (32 - 12) = 72.
const TapButton kSmall{"lobby.small", {72, 72, 16, 16}, "menu-item"};
// From x 2 and a top edge at y 30: column 4, row 32 + 2 (32 - 30) = 36.
const TapButton kPlay{"lobby.play", {4, 36, 32, 16}, "menu-item"};
const TapButton kOk{"popup.ok", {56, 56, 16, 16}, "menu-item"};

// Checks the listing from both sides: the expected table first, then real taps on the listed
// buttons and on the usual four that are missing from the list.
TEST_F(UiInspectorTest, ListsWhatATapAtTheCentreReaches)
{
    struct Case
    {
        const char* what;
        // Runs on the built lobby before it is shown; null leaves the lobby as it is.
        std::function<void(UiInspectorTest&, Lobby&)> change;
        std::vector<TapButton> expected;
        int unnamed;
    };
    // The unnamed count follows reach as the list does. Disabling the menu takes its unnamed item
    // along, giving 0, while under the shade the lobby's unnamed item drops out and the pop-up's
    // own unnamed button makes it 1 again.
    const Case cases[] = {
        {"the whole screen, topmost first", nullptr, {kMap, kSwatch, kSmall, kPlay}, 1},
        {"a hidden ancestor", [](UiInspectorTest&, Lobby& lobby) { lobby.group->setVisible(false); },
         {kMap, kSwatch, kPlay}, 1},
        {"a disabled menu", [](UiInspectorTest&, Lobby& lobby) { lobby.menu->setEnabled(false); },
         {kMap, kSwatch, kSmall}, 0},
        {"a swallowing shade under an unnamed pop-up button",
         [](UiInspectorTest& test, Lobby& lobby) { test.addPopup(lobby, ""); }, {}, 1},
        {"a pop-up button above the shade",
         [](UiInspectorTest& test, Lobby& lobby) { test.addPopup(lobby, "popup.ok"); }, {kOk}, 0},
        {"a shade the game marks modal over the left half",
         [](UiInspectorTest& test, Lobby& lobby) {
             // The map goes under it too, so that it covers each kind.
             lobby.scene->getChildByName("lobby.map")->setPosition(Vec2(20, 2));
             // The shade spans x 0 to 32, over play (2 to 18), the swatch (24 to 30) and the moved
             // map (20 to 28). The small button (36 to 44) and the unnamed item (40 to 48) lie
             // clear of it, hence one name and a count of 1; the shade itself is not counted.
             Node* shade = test.claimingNode("", Rect(0, 0, 32, 32));
             inspector::markModal(shade);
             lobby.scene->addChild(shade);
         },
         {kSmall}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh lobby for each case, so that one case's change does not carry into the next.
        Lobby lobby = makeLobby();
        if (c.change) c.change(*this, lobby);
        show(lobby.scene);

        const inspector::ScreenListing listing = inspector::listScreen();
        EXPECT_EQ(listing.screen, "lobby");
        EXPECT_EQ(listing.windowWidth, kWindow);
        EXPECT_EQ(listing.windowHeight, kWindow);
        EXPECT_EQ(listing.buttons, c.expected);
        EXPECT_EQ(listing.unnamed, c.unnamed);

        // The listing agrees with the event dispatcher: a tap at the centre
        // of each listed button reaches that button and nothing else.
        for (const TapButton& listed : listing.buttons) {
            taps.clear();
            // For the swatch {48, 64, 12, 20} this is pixel (54, 74), design point (27, 11),
            // inside the part the panel leaves visible.
            tapAt(listed.rect.x + listed.rect.width / 2.0f, listed.rect.y + listed.rect.height / 2.0f);
            // Comparing the whole log also catches a second node that got the same tap.
            EXPECT_EQ(taps, std::vector<std::string>{listed.name}) << listed.name;
        }
        // And those it leaves out do not get their tap.
        for (const TapButton& other : {kMap, kSwatch, kSmall, kPlay}) {
            if (std::find(listing.buttons.begin(), listing.buttons.end(), other) != listing.buttons.end()) continue;
            taps.clear();
            tapAt(other.rect.x + other.rect.width / 2.0f, other.rect.y + other.rect.height / 2.0f);
            // Counts the button's own name alone, since something else may rightly take the tap at
            // that place.
            EXPECT_EQ(std::count(taps.begin(), taps.end(), other.name), 0) << other.name;
        }
    }
}

TEST_F(UiInspectorTest, ScreenNameAndHintTheGameSets)
{
    show(makeLobby().scene);
    inspector::setScreenName("lobby.settings");
    inspector::setHint("lobby.play");
    const inspector::ScreenListing listing = inspector::listScreen();
    // The name set by the game wins over the scene's own "lobby", which returns below once the set
    // name is cleared.
    EXPECT_EQ(listing.screen, "lobby.settings");
    EXPECT_EQ(listing.hint, "lobby.play");
    inspector::setScreenName("");
    EXPECT_EQ(inspector::listScreen().screen, "lobby");
}

// The next page of text in the same box lists as the page before; the count
// of noted changes tells them apart.
TEST_F(UiInspectorTest, NotedChangeChangesAnOtherwiseSameListing)
{
    show(makeLobby().scene);
    const inspector::ScreenListing before = inspector::listScreen();
    // Reading the listing twice gives equal results, so the difference found below comes from
    // noteChange and not from the reading.
    EXPECT_EQ(inspector::listScreen(), before);
    inspector::noteChange();
    const inspector::ScreenListing after = inspector::listScreen();
    // Compared with the earlier count rather than a fixed number, as the count may not start from
    // zero here.
    EXPECT_EQ(after.changes, before.changes + 1);
    EXPECT_NE(inspector::toJson(after), inspector::toJson(before));
}

// Unlike the listing, the claims also hold what is out of reach and what merely swallows touches,
// ordered from the topmost down.
TEST_F(UiInspectorTest, ClaimsKeepWholeBoxesShadesAndWhatTheyCover)
{
    Lobby lobby = makeLobby();
    addPopup(lobby, "popup.ok");
    show(lobby.scene);

    const std::vector<inspector::TouchClaim> claims = inspector::listTouchClaims(lobby.scene);
    auto claimOf = [&](const std::string& name) {
        auto found = std::find_if(claims.begin(), claims.end(),
                                  [&](const inspector::TouchClaim& c) { return c.node->getName() == name; });
        // A name that is not found gives a default claim, so the checks on it fail instead of
        // reading past the end of the vector.
        return found == claims.end() ? inspector::TouchClaim{} : *found;
    };
    // Has to stop the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(claims.empty());
    EXPECT_EQ(claims.front().node->getName(), "popup.ok");
    EXPECT_TRUE(claims.front().reachable);
    // The shade: a layer over the whole view, under the pop-up's button.
    ASSERT_GE(claims.size(), 2u);
    EXPECT_EQ(claims[1].kind, "layer");
    // The 64 x 32 design at twice the size, below the 32-pixel upper band.
    EXPECT_EQ(claims[1].shown, (PixelRect{0, 32, 128, 64}));
    // The swatch under it: cut by its panel, whole before the cut, and out of reach.
    const inspector::TouchClaim swatch = claimOf("lobby.swatch");
    EXPECT_EQ(swatch.kind, "widget");
    EXPECT_EQ(swatch.shown, kSwatch.rect);
    // The full 10 points give 20 pixels, against the 12 that remain of x 24 to 30 after the cut.
    EXPECT_EQ(swatch.whole, (PixelRect{48, 64, 20, 20}));
    EXPECT_FALSE(swatch.reachable);

    Node* swatchNode = lobby.scene->getChildByName("lobby.panel")->getChildByName("lobby.swatch");
    // The rectangle is in the swatch's own space: design x 24 to 29 and y 6 to 11, so column 48,
    // row 32 + 2 (32 - 11) = 74, 10 pixels each way.
    EXPECT_EQ(inspector::windowRectOf(swatchNode, Rect(0, 0, 5, 5)), (PixelRect{48, 74, 10, 10}));
    EXPECT_EQ(inspector::viewWindowRect(), (PixelRect{0, 32, 128, 64}));
}

TEST_F(UiInspectorTest, TheViewsWindowRectIsThePixelsItDrawsAlsoBetweenBarsOfHalfPixels)
{
    // 64 x 30.5 points twice the size: 61 rows between bars of 33.5.
    view->setDesignResolutionSize(kDesignWidth, 30.5f, ResolutionPolicy::SHOW_ALL);
    // A white layer over the whole design makes the drawn rows stand out from the bars. With bars
    // of 33.5 the first row could be rounded either way, so the test takes it from the pixels.
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), kDesignWidth, 30.5f));
    show(scene);
    // The rows the view drew, counted from the window's top.
    const std::vector<uint8_t> column = view->readPixels(kWindow / 2, 0, 1, kWindow);
    // Four bytes a pixel: 128 rows make 512 bytes. The loop below indexes up to that size
    // unchecked, so a short read has to end the test here.
    ASSERT_EQ(column.size(), size_t{kWindow} * 4);
    int first = kWindow, last = -1;
    for (int row = 0; row < kWindow; ++row) {
        // The pixels come with the bottom row first, so window row 0 is read at 127 x 4 = 508. The
        // first byte of the pixel tells the white layer from a dark bar.
        if (column[static_cast<size_t>(kWindow - 1 - row) * 4] < 128) continue;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    // If no row were bright, first and last would keep their starting values and give -1 - 128 + 1
    // = -128, which fails here too.
    ASSERT_EQ(last - first + 1, 61);
    EXPECT_EQ(inspector::viewWindowRect(), (PixelRect{0, first, kWindow, 61}));
}

TEST_F(UiInspectorTest, NothingIsReachableWhileTheDispatcherIsOff)
{
    show(makeLobby().scene);
    director->getEventDispatcher()->setEnabled(false);
    // An EXPECT lets the test go on after a failure, so the dispatcher is switched on again either
    // way.
    EXPECT_TRUE(inspector::listScreen().buttons.empty());
    director->getEventDispatcher()->setEnabled(true);
}

TEST_F(UiInspectorTest, JsonHasEveryField)
{
    // Filled by hand, so the text does not depend on a scene. Hint, drop and busy are left unset
    // and must come out as null, and the quotes in the screen name must be escaped.
    inspector::ScreenListing listing;
    listing.screen = "title \"one\"";
    listing.windowWidth = 960;
    listing.windowHeight = 640;
    listing.buttons = {{"title.start", {10, 20, 30, 40}, "widget"}};
    listing.unnamed = 2;
    EXPECT_EQ(inspector::toJson(listing),
              R"({"screen":"title \"one\"","hint":null,"drop":null,"busy":null,"typing":false,"changes":0,)"
              R"("window":{"width":960,"height":640},)"
              R"("buttons":[{"name":"title.start","kind":"widget","x":10,"y":20,"width":30,"height":40}],)"
              R"("unnamed":2})");
    listing.hint = "title.start";
    listing.drop = "title.tile";
    listing.busy = "animation";
    listing.typing = true;
    listing.changes = 3;
    const std::string json = inspector::toJson(listing);
    EXPECT_NE(json.find(R"("hint":"title.start","drop":"title.tile","busy":"animation","typing":true,"changes":3,)"),
              std::string::npos)
        << json;
}

// A field that takes the keyboard, as a text box does.
class KeyboardField : public IMEDelegate
{
public:
    // Both answers are yes, so the test can insist that attaching and detaching succeed.
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
};

TEST_F(UiInspectorTest, SaysWhatKeepsTheScreenChanging)
{
    Lobby lobby = makeLobby();
    show(lobby.scene);
    // The test steps the actions itself, with no frames in between, so the times below are exact.
    ActionManager* actions = director->getActionManager();
    EXPECT_EQ(inspector::listScreen().busy, "");

    // A finite action on a shown node, until it is done; nested in a
    // sequence too.
    lobby.group->runAction(Sequence::create(DelayTime::create(0.5f), FadeOut::create(0.5f)));
    EXPECT_EQ(inspector::listScreen().busy, "animation");
    // The first update after an action starts sets its clock to zero, whatever time is passed.
    // After that 0.6 s lies inside the sequence's second half, and 1.2 s is past its full length
    // of 1 s.
    actions->update(0.0f);
    actions->update(0.6f);
    EXPECT_EQ(inspector::listScreen().busy, "animation");
    actions->update(0.6f);
    EXPECT_EQ(inspector::listScreen().busy, "");

    // An endless one never ends: the screen is as settled as it gets.
    lobby.group->runAction(RepeatForever::create(FadeIn::create(0.5f)));
    EXPECT_EQ(inspector::listScreen().busy, "");
    // A finite one on a hidden node or on a node off the screen shows nothing.
    Node* hidden = Node::create();
    hidden->setVisible(false);
    lobby.scene->addChild(hidden);
    hidden->runAction(FadeIn::create(1.0f));
    Node* offScreen = Node::create();
    offScreen->runAction(FadeIn::create(1.0f));
    EXPECT_EQ(inspector::listScreen().busy, "");
    // No scene holds this node, so its action is stopped by hand rather than left with the action
    // manager.
    offScreen->stopAllActions();

    // The game's own mark, while the node is shown.
    inspector::markBusy(lobby.group);
    EXPECT_EQ(inspector::listScreen().busy, "busy");
    lobby.group->setVisible(false);
    EXPECT_EQ(inspector::listScreen().busy, "");
    // Shown again before the mark is cleared; otherwise the empty result would come from the
    // hidden node and say nothing about clearBusy.
    lobby.group->setVisible(true);
    inspector::clearBusy(lobby.group);
    EXPECT_EQ(inspector::listScreen().busy, "");

    // A scene on its way in, then the transition that brings it.
    director->replaceScene(TransitionFade::create(1.0f, makeLobby().scene));
    // Read before a frame has run, while the replacement is still waiting; after the frame below
    // the one-second fade is under way and gives the same answer.
    EXPECT_EQ(inspector::listScreen().busy, "transition");
    director->mainLoop();
    EXPECT_EQ(inspector::listScreen().busy, "transition");
}

TEST_F(UiInspectorTest, SaysWhenAFieldHasTheKeyboard)
{
    show(makeLobby().scene);
    EXPECT_FALSE(inspector::listScreen().typing);
    KeyboardField field;
    ASSERT_TRUE(field.attachWithIME());
    // The answer changes as soon as the field attaches, without a frame in between.
    EXPECT_TRUE(inspector::listScreen().typing);
    ASSERT_TRUE(field.detachWithIME());
    EXPECT_FALSE(inspector::listScreen().typing);
}

TEST_F(UiInspectorTest, FileIsRewrittenOnlyWhenTheListingChanges)
{
    Lobby lobby = makeLobby();
    show(lobby.scene);
    test::TempDir folder;
    inspector::ListingFile file(folder.file("buttons.json"));
    // True means that the file was written. False stands both for an unchanged listing and, as
    // with the missing folder below, for a file that could not be written.
    EXPECT_TRUE(file.update());
    EXPECT_EQ(test::readFile(file.path()), inspector::toJson(inspector::listScreen()) + "\n");
    EXPECT_FALSE(file.update());
    lobby.group->setVisible(false);
    EXPECT_TRUE(file.update());
    EXPECT_EQ(test::readFile(file.path()).find("lobby.small"), std::string::npos);

    inspector::ListingFile nowhere(folder.file("missing/buttons.json"));
    EXPECT_FALSE(nowhere.update());
}

TEST_F(UiInspectorTest, SwitchedOnTheFileFollowsEveryFrame)
{
    Lobby lobby = makeLobby();
    show(lobby.scene);
    test::TempDir folder;
    ASSERT_TRUE(inspector::enableListingFile(folder.file("buttons.json")));
    // Switching the file on registers the console command as well.
    EXPECT_NE(director->getConsoleCommands()->getCommand("buttons"), nullptr);
    director->mainLoop();
    EXPECT_EQ(test::readFile(folder.file("buttons.json")), inspector::toJson(inspector::listScreen()) + "\n");
    // Screens clear every listener as they leave; the listing goes on.
    director->getEventDispatcher()->removeAllEventListeners();
    // The file last held lobby.play, so its absence after the next frame shows that the file was
    // written again after the listeners were gone.
    lobby.menu->setVisible(false);
    director->mainLoop();
    EXPECT_EQ(test::readFile(folder.file("buttons.json")).find("lobby.play"), std::string::npos);
}

TEST_F(UiInspectorTest, ConsoleCommandPrintsTheListing)
{
    show(makeLobby().scene);
    inspector::registerConsoleCommand(*director->getConsoleCommands());
    const ConsoleCommands::Command* command = director->getConsoleCommands()->getCommand("buttons");
    ASSERT_NE(command, nullptr);
    int fds[2] = {-1, -1};
    // The pair stands in for a console connection: the command writes to one end and the test
    // reads from the other.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    command->callback(fds[0], "");
    director->mainLoop();  // the reply is made on the main thread's next frame
    std::string reply(8192, '\0');
    // Does not wait, so a missing reply fails the comparison instead of hanging the test.
    const ssize_t count = ::recv(fds[1], reply.data(), reply.size(), MSG_DONTWAIT);
    // A failed read gives -1, which as a size would be enormous; it is turned into an empty reply.
    reply.resize(count > 0 ? static_cast<size_t>(count) : 0);
    ::close(fds[0]);
    ::close(fds[1]);
    // The prompt follows the listing's line, as part of the same reply.
    EXPECT_EQ(reply, inspector::toJson(inspector::listScreen()) + "\n" + console::kPrompt);
}

} // namespace
} // namespace ember
