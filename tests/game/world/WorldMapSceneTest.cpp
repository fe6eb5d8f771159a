// The world map screen run by the director on a headless view at 960 x 640
// and 1136 x 640, on a fixed clock, over fixture save slots, with touches
// sent through the view: a new game's first visit and its tutorial, the
// map's drag, glide, pinch and wheel, the region map, the back key, the
// rank promotion with its pop-ups, the review prompt and the ways off the
// screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "WorldTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/TransitionScene.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/text/Label.h"
#include "ember/math/AffineTransform.h"
#include "ember/platform/UserDefault.h"
#include "ember/renderer/TextureCache.h"
#include "game/ListeningScreen.h"
#include "game/model/Stages.h"
#include "game/platform/StorePage.h"
#include "game/router/ScreenArt.h"
#include "game/ui/BattleText.h"
#include "game/ui/GoldDisplay.h"
#include "game/ui/OptionLayer.h"
#include "game/ui/PopupLayer.h"
#include "game/world/StateMapLayer.h"
#include "game/world/TutorialLayer.h"
#include "game/world/WorldMapBlur.h"
#include "game/world/WorldMapLayer.h"
#include "game/world/WorldMapScene.h"

namespace {

using ember::Vec2;
using worldtest::ScreenSize;
using Calls = std::vector<std::string>;

// Open map, away from every button, and far enough from the screen's edges.
Vec2 openMap(const ScreenSize& size)
{
    // At 960 x 640 this is (580, 200), at 1136 x 640 (668, 200). The tests start their drags and
    // pinches here, so a button laid over either point would take the touch away from the map.
    return Vec2(static_cast<float>(size.width) / 2 + 100, static_cast<float>(size.height) / 2 - 120);
}

// Touch points go through the view's pixels and back: equal within a
// hundredth of a point.
void expectNear(const Vec2& actual, const Vec2& expected, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

// Bounds of the node's own content, without its children, in world coordinates. The node-to-world
// transform brings in the position, anchor and scale of the node and of its ancestors, so the box
// follows the map as it moves and zooms. The node must not be null.
ember::Rect worldBox(const ember::Node* node)
{
    const ember::Size size = node->getContentSize();
    return ember::RectApplyAffineTransform(ember::Rect(0, 0, size.width, size.height),
                                           node->getNodeToWorldAffineTransform());
}

// The sprites under `root` that show the named frame.
std::vector<ember::Sprite*> spritesShowing(ember::Node* root, const std::string& frameName)
{
    // Walks depth first, a parent before its children, so the result is in tree order. A null root
    // or a frame name the cache does not know gives an empty list, the same answer as a tree
    // without the picture.
    std::vector<ember::Sprite*> found;
    ember::SpriteFrame* frame = ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!root || !frame) return found;
    auto* sprite = dynamic_cast<ember::Sprite*>(root);
    if (sprite && sprite->isFrameDisplayed(frame)) found.push_back(sprite);
    for (ember::Node* child : root->getChildren()) {
        const std::vector<ember::Sprite*> more = spritesShowing(child, frameName);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

// Depth first, the root included; the first match wins and a null root gives null. Some results go
// unchecked into the layout table, where its loop stops on a null node.
ember::Node* namedNode(ember::Node* root, const std::string& name)
{
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (ember::Node* child : root->getChildren()) {
        if (ember::Node* found = namedNode(child, name)) return found;
    }
    return nullptr;
}

float midX(const ember::Rect& box) { return (box.getMinX() + box.getMaxX()) / 2; }
float midY(const ember::Rect& box) { return (box.getMinY() + box.getMaxY()) / 2; }

// Where the map's picture lies on the screen.
ember::Rect mapBox(WorldMapScene* screen)
{
    // The first match stands for the map. When the picture is not found the result is an empty box
    // at the origin, whose left edge reads as 0.
    const std::vector<ember::Sprite*> maps = spritesShowing(screen->worldMap, "worldMap.png");
    return maps.empty() ? ember::Rect() : worldBox(maps.front());
}

// Moves the map so that its left edge lies at `x` on the screen and the
// layer at `y`.
void placeLeftEdge(WorldMapScene* screen, float x, float y)
{
    // The layer moves by the gap between the wanted and the present left edge: with the edge at
    // -400 and x = 480 it goes 880 to the right. The y is different, since it is set as the
    // layer's own position and not as the picture's edge.
    WorldMapLayer* layer = screen->worldMap;
    layer->setPosition(layer->getPosition().x + x - mapBox(screen).getMinX(), y);
}

bool contains(const ember::Rect& outer, const ember::Rect& inner)
{
    constexpr float slack = 0.5f;
    return inner.getMinX() >= outer.getMinX() - slack && inner.getMaxX() <= outer.getMaxX() + slack
        && inner.getMinY() >= outer.getMinY() - slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

// Each test gets the screen size as its parameter. The usual order is to set the save slot through
// `user`, open the map with one of the open helpers, send touches, run frames and then look at the
// screen, the game state and the recorded calls.
class WorldMapSceneTest : public worldtest::WorldTest, public ::testing::WithParamInterface<ScreenSize>
{
protected:
    void SetUp() override
    {
        openWorld(GetParam());
        // openWorld can end without a view, and then there is nothing to set up tables or screens
        // for.
        if (!view) return;
        gametest::FixtureTables tables = saveTables();
        // These rows join the fixture's own texts and must be in place before the tables are
        // written and loaded below. The tests compare with the filled-in wording: row 30122
        // becomes "Capacity 8 to 10" and row 30173 "Ether capacity: 600".
        tables.texts.insert(tables.texts.end(), {{10002, "Yes", "", ""},
                                                 {10003, "Would you review the game?", "", ""},
                                                 {10004, "Later", "", ""},
                                                 {10005, "Review", "", ""},
                                                 {21260, "Greenmarch", "", ""},
                                                 {30121, "Back to the title?", "", ""},
                                                 {30122, "Capacity %d to %d", "", ""},
                                                 {30130, "Skip the tutorial?", "", ""},
                                                 {30173, "Ether capacity: %d", "", ""},
                                                 {33001, "Welcome, commander.", "", ""},
                                                 {33002, "Open the formation.", "", ""}});
        writeTables(tables);
        game()->loadDataTables();
        // The screens it leads to stay named stand-ins.
        registerWorldMapScreen();
        // Addresses are recorded instead of being opened, and true tells the caller that it
        // worked. The lambda holds this fixture, so TearDown has to take it out again.
        setUrlOpener([this](const std::string& url) {
            openedUrls.push_back(url);
            return true;
        });
    }

    void TearDown() override
    {
        // The opener set in SetUp points into this test object, so it is cleared before the object
        // goes away.
        setUrlOpener({});
        WorldTest::TearDown();
    }

    // The world map as the title's continue opens it, in its first frame.
    WorldMapScene* openMapScreen()
    {
        // A test may call this several times: the first call starts the director, later ones
        // replace the running scene. One frame is run before screen() searches the running scene,
        // so the pointer returned belongs to the new map. Pointers from an earlier call must not
        // be followed after that.
        ember::Scene* scene = createScreen(ScreenId::WorldMap);
        if (!scene) {
            ADD_FAILURE() << "no world map";
            return nullptr;
        }
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frames(1);
        return screen();
    }

    // Looks at the direct children of the running scene, so it gives null while another screen is
    // running. Going through the director each time keeps heldPopup() and popupMessage() right
    // after the map has been replaced.
    WorldMapScene* screen() const
    {
        ember::Scene* running = director->getRunningScene();
        if (!running) return nullptr;
        for (ember::Node* child : running->getChildren()) {
            if (auto* found = dynamic_cast<WorldMapScene*>(child)) return found;
        }
        return nullptr;
    }

    // A finished tutorial and the rank given.
    WorldMapScene* openRanked(std::int32_t level, std::int32_t points)
    {
        // The slot is filled before the screen is created, because the rank is checked as the map
        // opens. Unlike openFinished() this neither waits nor empties the recorded calls, so a
        // promotion's pop-up is still opening on return and its sound can still be read.
        user->tutorialProgress = kTutorialFinished;
        user->rankLevel = level;
        user->rankPoints = points;
        return openMapScreen();
    }

    // A finished tutorial, the screen settled (clouds gone, buttons in).
    WorldMapScene* openFinished()
    {
        // Must come before the screen is created, since an unfinished tutorial would start again
        // from 0 and lock the map.
        user->tutorialProgress = kTutorialFinished;
        WorldMapScene* opened = openMapScreen();
        frames(120);
        // Drops what the opening recorded, so a later takeCalls() can be compared exactly with
        // what the test itself caused.
        takeCalls();
        return opened;
    }

    // Sends `steps` evenly spaced moves, the last at the full distance: (60, 0) in 3 steps moves
    // to 20, 40 and 60. The finger is lifted where the last move left it. `steps` must be at least
    // 1, or the finger comes up without having moved.
    void drag(const Vec2& from, const Vec2& by, int steps = 1)
    {
        finger().down(from);
        for (int i = 1; i <= steps; ++i) finger().move(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
        finger().up(from + by);
    }

    // A borrowed pointer, null when no map is running or no pop-up is held. Ask again after a tap
    // or a key, since either may close the pop-up or put another in its place.
    PopupLayer* heldPopup() { return screen() ? screen()->popup.get() : nullptr; }

    std::string popupMessage()
    {
        // An empty string stands for no pop-up as well as for one without a label, so a test can
        // compare the text without checking pointers first.
        PopupLayer* popup = heldPopup();
        return popup && popup->popLabel ? popup->popLabel->getString() : "";
    }

    // In the order they were opened; a test compares the whole list, so a page opened twice would
    // show.
    std::vector<std::string> openedUrls;
};

TEST_P(WorldMapSceneTest, ANewGamesFirstVisit)
{
    // Set against the expected result, so the check below shows that opening the map clears the
    // flag.
    game()->isArenaBattle = true;
    WorldMapScene* map = openMapScreen();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(game()->isArenaBattle);
    EXPECT_EQ(runningSceneName(), "World Map Scene");
    // Only the screen's entry is searched for here, because the opening may record other calls
    // around it.
    const Calls opening = takeCalls();
    EXPECT_NE(std::find(opening.begin(), opening.end(), "screen World Map Scene"), opening.end());
    EXPECT_EQ(game()->sceneId, kSceneWorldMap);
    EXPECT_EQ(game()->formationReturnScene, kSceneWorldMap);
    EXPECT_EQ(game()->worldMapScene, map);
    // Points held over the points needed for the next rank. The 100 is the same threshold that
    // promotes a level 0 player in the tests further down.
    EXPECT_EQ(labelText(map->rankPointLabel), "0 / 100");
    EXPECT_EQ(labelText(map->etherLabel), "500");
    EXPECT_EQ(labelText(map->goldDisplay->amountLabel()), "0");
    ASSERT_NE(map->tutorialLayer, nullptr);
    EXPECT_EQ(user->tutorialProgress, 0);
    // The menu exists just for a region that can be entered, so a null menu is how region 2 shows
    // as closed in a new game.
    EXPECT_NE(map->worldMap->getRegionMenu(1), nullptr);
    EXPECT_EQ(map->worldMap->getRegionMenu(2), nullptr);
    // The map sits with region 1's button at the screen's centre.
    EXPECT_EQ(map->worldMap->getPosition(), map->screenCentre - Vec2(611, 511));

    // Time for the arena's button to reach its resting place, which is then compared exactly.
    frames(60);
    EXPECT_EQ(map->arenaMenu->getPosition(), Vec2(static_cast<float>(design.width) - 170, -14));
    // The map does not move or zoom, the region, the arena and the
    // formation do nothing yet.
    const Vec2 home = map->worldMap->getPosition();
    // Three moves rather than one, so a map that let go of the lock after the first move would
    // still be caught.
    drag(openMap(design), Vec2(60, 0), 3);
    worldtest::turnWheel(2);
    EXPECT_EQ(map->worldMap->getPosition(), home);
    EXPECT_FLOAT_EQ(map->worldMap->getScale(), 1.0f);
    // Called directly with the button as sender, so the refusal is known to come from the handler
    // and not from a menu that failed to pass on a tap.
    map->worldMap->selectStateCallBack(map->worldMap->getRegionMenu(1)->getChildren().front());
    EXPECT_EQ(map->currentStateMap, nullptr);
    // True says that the button was found and tapped, not that anything came of it. That nothing
    // did is shown by the scene still running 50 frames later.
    ASSERT_TRUE(tapButton("worldmap.arena"));
    ASSERT_TRUE(tapButton("worldmap.formation"));
    frames(50);
    EXPECT_EQ(runningSceneName(), "World Map Scene");
    EXPECT_EQ(map->getChildByName("cloud"), nullptr) << "the clouds have parted after 1.7 s";

    // The tutorial: taps anywhere on the map complete and advance it.
    const int waited = [&] {
        // The wait is bounded: a text that never finishes leaves the count at 120 and fails the
        // check below instead of hanging the run.
        int ran = 0;
        while (ran < 120 && !map->tutorialLayer->waitingForTap) {
            frames(1);
            ++ran;
        }
        return ran;
    }();
    EXPECT_LT(waited, 120);
    EXPECT_TRUE(listsButton("tutorial.next"));
    // Four taps bring the progress from 0 to 2, two taps a step: one completes a text and another
    // moves on.
    for (int tap = 0; tap < 4; ++tap) finger().tap(openMap(design));
    EXPECT_EQ(user->tutorialProgress, 2);
    EXPECT_EQ(map->tutorialLayer->typingState, kTutorialStopped);
    // From here the tutorial waits for the formation's button: the hint names it, and the
    // tap-anywhere button is no longer listed.
    EXPECT_EQ(ember::ui::inspector::getHint(), "worldmap.formation");
    EXPECT_FALSE(listsButton("tutorial.next"));

    takeCalls();
    ASSERT_TRUE(tapButton("worldmap.formation"));
    // The exact list shows that the formation starts no music of its own, unlike the arena and the
    // gate, which add a track.
    EXPECT_EQ(takeCalls(), Calls{"effect sound/se_click1.wav"});
    // The scene id changes with the tap, while the running scene follows some frames later. Code
    // that reads the id during the change already sees the next screen.
    EXPECT_EQ(game()->sceneId, kSceneFormation);
    frames(40);
    EXPECT_EQ(runningSceneName(), "Formation Scene");
    // The game keeps a plain pointer to the map, which has to be cleared when the map goes or it
    // would point at a destroyed screen.
    EXPECT_EQ(game()->worldMapScene, nullptr) << "the screen left";
}

TEST_P(WorldMapSceneTest, AnUnfinishedTutorialStartsAgain)
{
    // A progress somewhere between the start and the end: the map does not resume there but goes
    // back to 0. The second opening below shows that a finished tutorial is left alone.
    user->tutorialProgress = 19;
    WorldMapScene* map = openMapScreen();
    ASSERT_NE(map->tutorialLayer, nullptr);
    EXPECT_EQ(user->tutorialProgress, 0);
    user->tutorialProgress = kTutorialFinished;
    EXPECT_EQ(openMapScreen()->tutorialLayer, nullptr);
}

TEST_P(WorldMapSceneTest, ACancelledDragKeepsNoSpeedAndAnEdgeInsideSpringsBack)
{
    WorldMapScene* map = openFinished();
    WorldMapLayer* layer = map->worldMap;
    const Vec2 at = openMap(design);
    const float w = static_cast<float>(design.width);
    // The left edge stands half a screen inside, at 480 on a 960 wide screen, so there is
    // something to spring back from. The layer's y of -300 is the start for the vertical check at
    // the end.
    placeLeftEdge(map, w / 2, -300);
    finger().down(at);
    finger().move(at + Vec2(0, 30));
    // As the window layer does when the window loses the focus.
    view->cancelAllTouches();
    // The move had given the map a speed, and a cancel has to drop it. The state still becomes
    // gliding, because the same state carries the spring that brings the edge back.
    EXPECT_EQ(layer->glideVelocity, Vec2::ZERO);
    EXPECT_EQ(layer->scrollState, kMapGliding);
    frames(300);
    // The spring comes to rest just short of the side, so a remainder of up to 1.25 points is
    // accepted. Below 0 it would have overshot.
    EXPECT_LE(mapBox(map).getMinX(), 1.25f) << "the left edge is back at the side";
    EXPECT_GE(mapBox(map).getMinX(), 0.0f);
    // -300 plus the finger's 30 is -270. Any speed left from the drag would have carried the layer
    // past that.
    EXPECT_NEAR(layer->getPosition().y, -270.0f, 0.01f) << "no glide";
    EXPECT_EQ(layer->scrollState, kMapIdle);
}

TEST_P(WorldMapSceneTest, DragGlideAndEdges)
{
    WorldMapScene* map = openFinished();
    WorldMapLayer* layer = map->worldMap;
    const Vec2 home = layer->getPosition();
    const Vec2 at = openMap(design);

    finger().down(at);
    finger().move(at + Vec2(40, -20));
    expectNear(layer->getPosition(), home + Vec2(40, -20), "one to one while the map covers the screen");
    // The speed has the opposite sign to the finger's move: (40, -20) gives (-40, 20). The glide
    // therefore subtracts it, and the map runs on to the right, as the check after the release
    // shows.
    expectNear(layer->glideVelocity, Vec2(-40, 20));
    // The blur layer is a node of its own, kept at the map's position. It is checked under the
    // finger and again after the glide, since both ways of moving the map have to bring it along.
    EXPECT_EQ(map->worldMap->blurLayer->getPosition(), layer->getPosition());
    finger().up(at + Vec2(40, -20));
    EXPECT_EQ(layer->scrollState, kMapGliding);
    frames(1);
    EXPECT_GT(layer->getPosition().x, home.x + 40) << "it glides on";
    frames(240);
    EXPECT_EQ(layer->scrollState, kMapIdle);
    EXPECT_EQ(map->worldMap->blurLayer->getPosition(), layer->getPosition());

    // Left edge a full screen inside: no horizontal move at all.
    const float w = static_cast<float>(design.width);
    // The far end of the drag's resistance: of a move by (50, 10) the sideways 50 is lost
    // entirely, while the vertical 10 still counts in full.
    placeLeftEdge(map, w, -300);
    const Vec2 held = layer->getPosition();
    finger().down(at);
    finger().move(at + Vec2(50, 10));
    expectNear(layer->getPosition(), held + Vec2(0, 10));
    finger().up(at + Vec2(50, 10));
    // It springs back until its edge meets the screen's, resting once the
    // pull is a tenth of a point a frame.
    frames(300);
    // The release alone starts the spring here too, though the sideways drag moved nothing. As
    // after the cancelled drag, the edge may rest slightly inside the side.
    EXPECT_LE(mapBox(map).getMinX(), 1.25f);
    EXPECT_GE(mapBox(map).getMinX(), 0.0f);
    EXPECT_EQ(layer->scrollState, kMapIdle);

    // A drag that starts on a button belongs to the button.
    const Vec2 rested = layer->getPosition();
    // This point lies on the settings button, whose top left corner is at (30, height - 170): 30
    // to the right of it and 30 below. The finger then leaves the button by 200 points, and the
    // map must still not take over the drag.
    finger().down(Vec2(60, static_cast<float>(design.height) - 200));
    finger().move(Vec2(260, static_cast<float>(design.height) - 200));
    finger().up(Vec2(260, static_cast<float>(design.height) - 200));
    EXPECT_EQ(layer->getPosition(), rested);
}

TEST_P(WorldMapSceneTest, PinchAndWheelZoomInSteps)
{
    WorldMapScene* map = openFinished();
    WorldMapLayer* layer = map->worldMap;
    const Vec2 at = openMap(design);
    fingers(&ember::GLView::handleTouchesBegin, {at, at + Vec2(100, 0)});
    // The fingers go from 100 to 102 points apart. The amount is ignored and only the direction
    // counts, so this gives 0.03, as does the jump to 280 points that follows.
    fingers(&ember::GLView::handleTouchesMove, {at - Vec2(1, 0), at + Vec2(101, 0)});
    EXPECT_FLOAT_EQ(layer->getScale(), 1.03f) << "one step whatever the widening";
    fingers(&ember::GLView::handleTouchesMove, {at - Vec2(90, 0), at + Vec2(190, 0)});
    EXPECT_FLOAT_EQ(layer->getScale(), 1.06f);
    EXPECT_FLOAT_EQ(layer->blurLayer->getScale(), 1.06f);
    // Ten more widenings of at least 2 points each. From 1.06 the fifth would reach 1.21, so it
    // stops at 1.2 and the other five change nothing.
    for (int i = 2; i < 12; ++i) {
        fingers(&ember::GLView::handleTouchesMove, {at - Vec2(90 + i, 0), at + Vec2(190 + i, 0)});
    }
    EXPECT_FLOAT_EQ(layer->getScale(), 1.2f) << "never above 1.2";
    // The distance runs from 100 down to 42 points, each event narrower than the one before, and
    // the first is already narrower than the 302 points the widening ended at. Going from 1.2 to
    // 0.7 takes 17 steps of 0.03, so the other 13 push against the limit.
    for (int i = 0; i < 30; ++i) {
        fingers(&ember::GLView::handleTouchesMove, {at - Vec2(50 - i, 0), at + Vec2(50 - i, 0)});
    }
    EXPECT_FLOAT_EQ(layer->getScale(), 0.7f) << "never below 0.7";
    fingers(&ember::GLView::handleTouchesEnd, {at, at + Vec2(20, 0)});

    // Three fingers do nothing.
    const Vec2 before = layer->getPosition();
    fingers(&ember::GLView::handleTouchesBegin, {at, at + Vec2(50, 0), at + Vec2(100, 0)});
    // The outer fingers spread by 80 points and all three rise by 9, so a wrongly read pinch would
    // show in the scale and a wrongly read drag in the position.
    fingers(&ember::GLView::handleTouchesMove, {at + Vec2(-40, 9), at + Vec2(50, 9), at + Vec2(140, 9)});
    EXPECT_FLOAT_EQ(layer->getScale(), 0.7f);
    EXPECT_EQ(layer->getPosition(), before);
    fingers(&ember::GLView::handleTouchesEnd, {at, at + Vec2(50, 0), at + Vec2(100, 0)});

    // The wheel: a pinch step per notch.
    worldtest::turnWheel(2);
    // Two notches of 0.03 on top of 0.7; a turn the other way takes one off again. Thirty notches
    // would lead to 1.63, so the wheel is held by the same limit as the pinch.
    EXPECT_FLOAT_EQ(layer->getScale(), 0.76f);
    worldtest::turnWheel(-1);
    EXPECT_FLOAT_EQ(layer->getScale(), 0.73f);
    worldtest::turnWheel(30);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.2f);
}

// As the window layer sends them: each finger lands in an event of its own,
// and a move event holds only the fingers that moved.
TEST_P(WorldMapSceneTest, APinchOfFingersSentOneByOneZoomsByTheirDistance)
{
    WorldMapScene* map = openFinished();
    WorldMapLayer* layer = map->worldMap;
    const Vec2 at = openMap(design);
    const Vec2 rested = layer->getPosition();
    // The two numbers are the touch ids. Through them the map can tell which finger moved when an
    // event holds just one of them.
    ember::test::Finger one = finger(1);
    ember::test::Finger two = finger(2);
    one.down(at);
    two.down(at + Vec2(100, 0));
    // The second finger alone comes closer: out, and no pan.
    two.move(at + Vec2(80, 0));
    // The distance fell from 100 to 80 points. It has to be worked out from the remembered place
    // of the finger that is not in the event.
    EXPECT_FLOAT_EQ(layer->getScale(), 0.97f);
    // The first alone moves away: in.
    one.move(at - Vec2(30, 0));
    EXPECT_FLOAT_EQ(layer->getScale(), 1.0f);
    // Each of those events held a single finger, which looks like a drag. The position shows that
    // a finger is not taken for a pan while another is down.
    EXPECT_EQ(layer->getPosition(), rested);
    one.up(at - Vec2(30, 0));
    two.up(at + Vec2(80, 0));

    // A pinch that starts narrower than the last one ended and widens: in.
    one.down(at);
    two.down(at + Vec2(40, 0));
    // 40 points grow to 50, so the scale goes up. Measured against the last pinch, which ended at
    // 110 points, the same move would count as narrowing and give 0.97, so the distance has to be
    // taken afresh when the fingers land.
    two.move(at + Vec2(50, 0));
    EXPECT_FLOAT_EQ(layer->getScale(), 1.03f);
    two.up(at + Vec2(50, 0));
    // The finger left down pans again, from where it is.
    one.move(at + Vec2(0, -20));
    // With one finger left the move is a pan again, and the scale must stay at 1.03.
    EXPECT_FLOAT_EQ(layer->getScale(), 1.03f);
    EXPECT_NE(layer->getPosition(), rested);
    one.up(at + Vec2(0, -20));

    // Cancelled fingers are forgotten: the next two make a pinch of their own.
    one.down(at);
    two.down(at + Vec2(60, 0));
    // If the cancelled pair were still remembered, the next two fingers would make four, and a
    // touch by more than two does nothing. Forgotten, they go from 60 to 40 points apart and take
    // one step off 1.03.
    view->cancelAllTouches();
    one.down(at);
    two.down(at + Vec2(60, 0));
    two.move(at + Vec2(40, 0));
    EXPECT_FLOAT_EQ(layer->getScale(), 1.0f);
    one.up(at);
    two.up(at + Vec2(40, 0));
}

TEST_P(WorldMapSceneTest, TheRegionMapOpensClosesAndLeadsToTheGate)
{
    user->stageBestWave[0] = 10;
    WorldMapScene* map = openFinished();
    // A drag that starts on a region button moves the map, and opens nothing.
    const Vec2 home = map->worldMap->getPosition();
    // Where region 1's button lies once the map is at home: the map's offset cancels out and the
    // layout's shift from 1024 x 768 remains. At 960 x 640 that is (480 - 32, 320 - 64) = (448,
    // 256), at 1136 x 640 (568 + 56, 256) = (624, 256).
    const Vec2 button = map->screenCentre - Vec2((1024.0f - static_cast<float>(design.width)) / 2,
                                                 (768.0f - static_cast<float>(design.height)) / 2);
    finger().down(button);
    finger().move(button + Vec2(30, 0));
    finger().move(button + Vec2(60, 0));
    EXPECT_NEAR(map->worldMap->getPosition().x, home.x + 60, 0.05f);
    finger().up(button + Vec2(60, 0));
    EXPECT_EQ(map->currentStateMap, nullptr);
    // Lets the glide from the drag run out, so the next tap finds the button at rest.
    frames(300);

    ASSERT_TRUE(tapButton("worldmap.region.1"));
    ASSERT_NE(map->currentStateMap, nullptr);
    worldtest::turnWheel(1);
    EXPECT_FLOAT_EQ(map->worldMap->getScale(), 1.0f) << "the region map covers the map";
    // The chosen region is kept twice, in the running game and in the user defaults, and the two
    // have to agree.
    EXPECT_EQ(game()->currentMapIndex, 1);
    EXPECT_EQ(ember::UserDefault::getInstance()->getIntegerForKey("currentMapIndex", 0), 1);
    // Gives the region map time to open before it is asked to close.
    frames(30);
    // A tap outside the panel closes it; the map is gone 0.5 s later.
    finger().tap(Vec2(8, 8));
    // 20 frames fall short of the half second and 40 go past it, so the layer must first be there
    // and then be gone. The pointer is cleared with it, which is what lets the region be opened
    // again below.
    frames(20);
    EXPECT_NE(map->currentStateMap, nullptr);
    frames(20);
    EXPECT_EQ(map->currentStateMap, nullptr);

    ASSERT_TRUE(tapButton("worldmap.region.1"));
    frames(30);
    ASSERT_TRUE(tapButton("worldmap.stage.2"));
    // The stage and its first wave are set by the tap itself, before the gate's scene runs, so the
    // gate can read them as it opens.
    EXPECT_EQ(game()->currentStage, 2);
    EXPECT_EQ(game()->currentWave, 1);
    frames(40);
    EXPECT_EQ(runningSceneName(), "Dungeon Gate Scene");
}

TEST_P(WorldMapSceneTest, TheScreenStandsAsLaidOut)
{
    // Index 0 is stage 1. A best wave of 10 makes it count as cleared, which turns exactly one
    // star white further down.
    user->stageBestWave[0] = 10;
    WorldMapScene* map = openMapScreen();
    ASSERT_NE(map, nullptr);
    const float w = static_cast<float>(design.width);
    const float h = static_cast<float>(design.height);

    // The clouds as the screen opens: one in from each side, scaled over
    // the screen, anchored by their bottom right corner.
    std::vector<ember::Node*> clouds;
    // Read in the first frame, before the clouds have moved. The order among the children matters:
    // the first found is the one on the right.
    for (ember::Node* child : map->getChildren()) {
        if (child->getName() == "cloud") clouds.push_back(child);
    }
    ASSERT_EQ(clouds.size(), 2u);
    const ember::Size cloudImage = clouds[0]->getContentSize();
    for (ember::Node* cloud : clouds) {
        EXPECT_EQ(cloud->getAnchorPoint(), Vec2(1, 0));
        EXPECT_EQ(cloud->getLocalZOrder(), 10);
        // (Scaled over the screen from the picture's size, when there is one.)
        if (cloudImage.width <= 0) continue;
        // With a picture 480 wide, a 960 wide screen gives 960 / 480 * 1.3 = 2.6. The scaled cloud
        // is thus 1.3 screens wide and 1.5 high whatever the picture's size.
        EXPECT_FLOAT_EQ(cloud->getScaleX(), w / cloudImage.width * 1.3f);
        EXPECT_FLOAT_EQ(cloud->getScaleY(), h / cloudImage.height * 1.5f);
    }
    // At 960 x 640 this cloud hangs from (1160, 100) and reaches 1248 to the left and 960 up, so
    // it covers all above y 100. The other, turned half round about its corner at (-200, 540),
    // reaches right and down and covers the rest. Together they hide the whole screen.
    EXPECT_EQ(clouds[0]->getPosition(), Vec2(w + 200, 100));
    EXPECT_EQ(clouds[0]->getRotation(), 0.0f);
    EXPECT_EQ(clouds[1]->getPosition(), Vec2(-200, h - 100));
    EXPECT_EQ(clouds[1]->getRotation(), 180.0f);

    frames(120);
    const std::vector<ember::Sprite*> bars = spritesShowing(map, "titleBG_top.png");
    ASSERT_EQ(bars.size(), 2u);
    // Both bars show the same picture and the bottom one is flipped, so they are told apart by the
    // flip and not by the order they were added in.
    ember::Sprite* top = bars[0]->isFlippedY() ? bars[1] : bars[0];
    ember::Sprite* bottom = bars[0]->isFlippedY() ? bars[0] : bars[1];
    // A wrong count is reported with the frame's name but does not stop the test; the first match
    // or null goes into the table, and a null ends the test there.
    auto only = [&](ember::Node* root, const char* frame) -> ember::Node* {
        const std::vector<ember::Sprite*> found = spritesShowing(root, frame);
        EXPECT_EQ(found.size(), 1u) << frame;
        return found.empty() ? nullptr : found.front();
    };
    auto itemOf = [](ember::Node* menu) -> ember::Node* {
        return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
    };
    ember::Node* rankPoints = only(map, "rankPoint.png");
    ember::Node* ether = only(map, "maxEtherSpr.png");
    ember::Node* formation = namedNode(map, "worldmap.formation");
    ember::Node* service = namedNode(map, "worldmap.service");
    ember::Node* settings = namedNode(map, "worldmap.settings");
    // One row a node. The position is in the coordinates of the node's parent, which is why items
    // inside a menu stand at (0, 0). A scale of 0 leaves the scale unchecked.
    struct Placed
    {
        const char* what;
        ember::Node* node;
        Vec2 anchor, position;
        int z;
        float scale;
    };
    const Vec2 centre(w / 2, h / 2);
    // An anchor that no row expects, used as the mark for one that is not compared.
    const Vec2 kAnyAnchor(-1, -1);
    const Placed placed[] = {
        {"particles", namedNode(map, "worldmap.particles"), kAnyAnchor, centre, 2, 1},
        {"map", map->worldMap, Vec2(0.5f, 0.5f), centre - Vec2(611, 511), 7, 1},
        {"blur", map->worldMap->blurLayer, Vec2(0.5f, 0.5f), centre - Vec2(611, 511), 9, 1},
        {"top bar", top, Vec2(0.5f, 1), Vec2(w / 2, h), 11, 0},
        {"bottom bar", bottom, Vec2(0.5f, 0), Vec2(w / 2, 0), 11, 0},
        {"game-service panel", map->servicePanel, Vec2(1, 0.5f), Vec2(w + 300, 220), 12, 1},
        {"rank badge", map->rankBadge, Vec2(0, 1), Vec2(16, h - 32), 15, 1},
        {"rank points", rankPoints, Vec2(0, 0.1f), Vec2(130, h - 70), 15, 1},
        {"rank point label", map->rankPointLabel, Vec2(0, 1), Vec2(34, -6), 16, 0.75f},
        {"ether capacity", ether, Vec2(0, 1), Vec2(16, h - 120), 15, 1},
        {"ether capacity label", map->etherLabel, Vec2(1, 1), Vec2(230, 35), 16, 0.5f},
        {"formation button", map->formationMenu, Vec2(0.5f, 0.5f), Vec2(20, 12), 16, 1},
        {"formation item", formation, Vec2(0, 0), Vec2(0, 0), 0, 1},
        {"formation caption", only(formation, "local_formation.png"), Vec2(0, 0), Vec2(0, 0), 0, 1},
        {"screen title", only(map, "title_worldMap.png"), Vec2(0, 1), Vec2(0, h - 6), 17, 1},
        {"gold display", map->goldDisplay, Vec2(0, 0), Vec2(0, 0), 17, 1},
        {"arena glow", namedNode(map, "arenaGlow"), Vec2(0.5f, 0), Vec2(w - 250, -14), 19, 1},
        {"arena button", map->arenaMenu, Vec2(0.5f, 0.5f), Vec2(w - 170, -14), 20, 1},
        {"arena item", itemOf(map->arenaMenu), Vec2(1, 0), Vec2(0, 0), 0, 1},
        {"game-service button", service ? service->getParent() : nullptr, Vec2(0.5f, 0.5f), Vec2(w - 20, 14), 20, 1},
        {"game-service item", service, Vec2(1, 0), Vec2(0, 0), 0, 1},
        {"achievements", namedNode(map, "worldmap.achievements"), Vec2(1, 0), Vec2(0, 0), 0, 1},
        {"leaderboard", namedNode(map, "worldmap.leaderboard"), Vec2(1, 1), Vec2(0, 0), 1, 1},
        {"settings button", settings ? settings->getParent() : nullptr, Vec2(0.5f, 0.5f), Vec2(30, h - 170), 100, 1},
        {"settings item", settings, Vec2(0, 1), Vec2(0, 0), 0, 1},
        {"settings panel", map->optionLayer, Vec2(0.5f, 0.5f), centre, 200, 1},
    };
    for (const Placed& p : placed) {
        // Adds the row's name to a failure message, as all rows share the same lines of checks.
        SCOPED_TRACE(p.what);
        ASSERT_NE(p.node, nullptr);
        if (p.anchor != kAnyAnchor) EXPECT_EQ(p.node->getAnchorPoint(), p.anchor);
        EXPECT_EQ(p.node->getPosition(), p.position);
        EXPECT_EQ(p.node->getLocalZOrder(), p.z);
        if (p.scale > 0) EXPECT_EQ(p.node->getScale(), p.scale);
    }
    // The bars are stretched sideways alone, so they have no single scale to compare. Their rows
    // hold 0 and the width is checked here.
    EXPECT_EQ(top->getScaleX(), 50.0f);
    EXPECT_EQ(bottom->getScaleX(), 50.0f);
    EXPECT_EQ(map->worldMap->seaLayer->getLocalZOrder(), 1) << "under the particles";
    auto* glow = dynamic_cast<ember::Sprite*>(namedNode(map, "arenaGlow"));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->getBlendFunc(), ember::BlendFunc::ADDITIVE);
    // The glow pulses between 120 and 250.
    std::uint8_t least = 255, most = 0;
    // The bounds start at the wrong ends, so the first frame sets both. The 60 frames have to take
    // in a low and a high point of the pulse; the tolerance of 5 is for frames that fall just
    // beside one.
    for (int frame = 0; frame < 60; ++frame) {
        frames(1);
        least = std::min(least, glow->getOpacity());
        most = std::max(most, glow->getOpacity());
    }
    EXPECT_NEAR(least, 120, 5);
    EXPECT_NEAR(most, 250, 5);

    // Region 1's button: its name from x 60, one star a stage from x 60,
    // black where the stage is not cleared.
    ember::Node* button = namedNode(map->worldMap, "worldmap.region.1");
    ASSERT_NE(button, nullptr);
    // At 960 x 640 this is (611 - 32, 511 - 64) = (579, 447), at 1136 x 640 (611 + 56, 511 - 64) =
    // (667, 447). It is the same shift that the region map's test uses to find the button on the
    // screen.
    EXPECT_EQ(button->getParent()->getPosition(), Vec2(611, 511) - Vec2((1024 - w) / 2, (768 - h) / 2));
    EXPECT_EQ(button->getParent()->getLocalZOrder(), 301);
    const std::vector<ember::Sprite*> stars = spritesShowing(button, "stageStarSpr.png");
    ASSERT_EQ(stars.size(), static_cast<std::size_t>(getRegionStageCount(1)));
    for (std::size_t j = 0; j < stars.size(); ++j) {
        // The stars stand 22 points apart: x 60, 82, 104 and so on.
        EXPECT_EQ(stars[j]->getPosition(), Vec2(60 + 22.0f * static_cast<float>(j), 20));
        EXPECT_EQ(stars[j]->getLocalZOrder(), 2);
        EXPECT_EQ(stars[j]->getColor(), j == 0 ? ember::Color3B::WHITE : ember::Color3B::BLACK) << j;
    }
    // One cleared stage is not enough for the region's cleared mark.
    EXPECT_TRUE(spritesShowing(button, "clearedSpr.png").empty());
    ember::Node* name = nullptr;
    for (ember::Node* child : button->getChildren()) {
        // The button's children carry no names, so the label is recognised by having text; sprites
        // give an empty string.
        if (!labelText(child).empty()) name = child;
    }
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(labelText(name), "Greenmarch");
    EXPECT_EQ(name->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(name->getPosition(), Vec2(60, 46));
    EXPECT_EQ(name->getLocalZOrder(), 2);
    // The others are darkened, without a button.
    const ember::Node* part1 = nullptr;
    const ember::Node* part2 = nullptr;
    for (ember::Node* child : map->worldMap->getChildren()) {
        // The pictures of regions 1 and 2 are found by their order among the map's children, 99
        // and 98. A change to those orders has to be made here too.
        if (child->getLocalZOrder() == 99) part1 = child;
        if (child->getLocalZOrder() == 98) part2 = child;
    }
    ASSERT_TRUE(part1 && part2);
    EXPECT_EQ(part1->getColor(), ember::Color3B::WHITE);
    EXPECT_EQ(part2->getColor(), ember::Color3B(120, 120, 120));
}

TEST_P(WorldMapSceneTest, TheBackKeyDuringTheTutorialOffersTheSkip)
{
    WorldMapScene* map = openMapScreen();
    frames(60);
    pressBack();
    EXPECT_EQ(popupMessage(), "Skip the tutorial?");
    // The pop-up takes no answer while it is opening, so the tests give it 40 frames before they
    // press a button.
    frames(40);
    takeCalls();
    ASSERT_TRUE(tapButton("popup.yes"));
    EXPECT_EQ(user->tutorialProgress, kTutorialFinished);
    // Read back from the stored slot, so the skip would survive the game being closed at this
    // moment.
    EXPECT_EQ(savedSlot().tutorialProgress, kTutorialFinished) << "saved";
    const Calls calls = takeCalls();
    EXPECT_EQ(calls.back(), "music loop sound/bgm_world.mp3");
    frames(30);
    ASSERT_NE(screen(), nullptr);
    // The skip builds a new map in place of the old one. From here `map` is good for comparing and
    // no more, as the old screen may be gone.
    EXPECT_NE(screen(), map);
    EXPECT_EQ(screen()->tutorialLayer, nullptr);
    // The new screen listens: its back key asks for the title.
    frames(30);
    pressBack();
    EXPECT_EQ(popupMessage(), "Back to the title?");
}

TEST_P(WorldMapSceneTest, TheBackKeyClosesThenAsksForTheTitle)
{
    WorldMapScene* map = openFinished();
    ASSERT_TRUE(tapButton("worldmap.settings"));
    EXPECT_TRUE(map->optionLayer->isShown());
    frames(40);
    pressBack();
    EXPECT_FALSE(map->optionLayer->isShown());
    // One press does one thing: it closed the settings and did not also ask for the title.
    EXPECT_EQ(heldPopup(), nullptr);

    pressBack();
    EXPECT_EQ(popupMessage(), "Back to the title?");
    // Not ready yet: the key leaves it; once it is, the key closes it.
    pressBack();
    EXPECT_NE(heldPopup(), nullptr);
    frames(40);
    pressBack();
    EXPECT_EQ(heldPopup(), nullptr);

    pressBack();
    frames(40);
    // Answering no must leave the map fully usable, which the next press shows by bringing the
    // question up again.
    ASSERT_TRUE(tapButton("popup.no"));
    EXPECT_EQ(heldPopup(), nullptr);
    frames(40);
    pressBack();
    frames(40);
    takeCalls();
    ASSERT_TRUE(tapButton("popup.yes"));
    // The title's music starts with the answer, before the title's scene is running.
    EXPECT_EQ(takeCalls(), (Calls{"effect sound/se_click1.wav", "music loop sound/bgm_title.mp3"}));
    frames(40);
    EXPECT_EQ(runningSceneName(), "Title Scene");
}

TEST_P(WorldMapSceneTest, APromotionShowsThePopupThenTheEtherNotice)
{
    // From level 3 the 900 points lead straight to level 5, two ranks at once. The pop-up still
    // shows a single step, from level 4's capacity to level 5's.
    WorldMapScene* map = openRanked(3, 900);
    ASSERT_NE(heldPopup(), nullptr);
    EXPECT_EQ(popupMessage(), "Capacity 24 to 30") << "levels 4 and 5, whatever the stored level";
    EXPECT_EQ(user->rankLevel, 5);
    EXPECT_EQ(savedSlot().rankLevel, 5) << "saved";
    EXPECT_TRUE(map->rankBadge->isFrameDisplayed(
        ember::SpriteFrameCache::getInstance()->getSpriteFrameByName("grade_bronze03.png")));
    // The capacity is 500 at level 0, 600 at level 1 and 1000 here at level 5, which fits a
    // hundred a level.
    EXPECT_EQ(labelText(map->etherLabel), "1000");
    EXPECT_TRUE(map->worldMap->inputLocked);
    // The handler is called directly, so the refusal is the map's own and does not rest on the
    // pop-up covering the button.
    map->worldMap->selectStateCallBack(map->worldMap->getRegionMenu(1)->getChildren().front());
    EXPECT_EQ(map->currentStateMap, nullptr) << "the regions wait for the notice";
    const Calls calls = takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "effect sound/se_win.mp3"), calls.end());

    // Locked: the map, the regions and the formation ignore input.
    frames(120);
    ASSERT_TRUE(tapButton("popup.ok"));
    EXPECT_EQ(popupMessage(), "Ether capacity: 1000");
    // The lock ends as the first pop-up is answered, while the ether notice is still showing, so
    // nothing depends on how the notice is closed.
    EXPECT_FALSE(map->worldMap->inputLocked);
    frames(40);
    ASSERT_TRUE(tapButton("popup.ok"));
    frames(40);
    EXPECT_EQ(heldPopup(), nullptr);
}

TEST_P(WorldMapSceneTest, TheBackKeyOnTheRankUpPopupActsAsItsButton)
{
    // Exactly the threshold: 100 points of 100 are enough for the promotion.
    WorldMapScene* map = openRanked(0, 100);
    ASSERT_NE(heldPopup(), nullptr);
    pressBack();
    EXPECT_EQ(popupMessage(), "Capacity 8 to 10") << "still opening: the key waits";
    frames(40);
    pressBack();
    EXPECT_EQ(popupMessage(), "Ether capacity: 600");
    // The back key has to go the same way as the button, lock included. Closing the pop-up by
    // itself would leave the map deaf.
    EXPECT_FALSE(map->worldMap->inputLocked) << "the map is never left locked";
}

TEST_P(WorldMapSceneTest, RankPointsAreCappedAtTheTopThreshold)
{
    // The 104000 points above the last threshold are cut off in the slot itself, not just in the
    // label. No pop-up is expected, since there is no rank left to reach.
    WorldMapScene* map = openRanked(18, 600000);
    EXPECT_EQ(heldPopup(), nullptr);
    EXPECT_EQ(user->rankPoints, 496000);
    EXPECT_EQ(labelText(map->rankPointLabel), "496000 / 496000");
}

TEST_P(WorldMapSceneTest, TheReviewPromptComesOnceAndNeverWithAPromotion)
{
    user->tutorialProgress = kTutorialFinished;
    user->stageBestWave[6] = 0;
    // Enough for a promotion, so the first opening has both a rank to give and a review to ask
    // for. The promotion goes first.
    user->rankPoints = 100;
    ember::UserDefault::getInstance()->setStringForKey(kSettingStorePage, "https://store.example/ostrevan");
    openMapScreen();
    EXPECT_EQ(popupMessage(), "Capacity 8 to 10");
    // The prompt put off by the promotion must not be marked as asked, or it would be lost.
    EXPECT_FALSE(ember::UserDefault::getInstance()->getBoolForKey(kSettingReviewAsked, false));

    // The new rank is now stored, so nothing stands in the prompt's way at this opening.
    openMapScreen();
    frames(1);
    EXPECT_EQ(popupMessage(), "Would you review the game?");
    // Marked when the prompt is shown and not when it is answered, so a player who closes the game
    // here is not asked again.
    EXPECT_TRUE(ember::UserDefault::getInstance()->getBoolForKey(kSettingReviewAsked, false));
    frames(40);
    ASSERT_TRUE(tapButton("popup.yes"));
    EXPECT_EQ(openedUrls, (std::vector<std::string>{"https://store.example/ostrevan"}));

    openMapScreen();
    frames(1);
    EXPECT_EQ(heldPopup(), nullptr);
}

TEST_P(WorldMapSceneTest, TheServicePanelSlidesAndReverses)
{
    WorldMapScene* map = openFinished();
    const float w = static_cast<float>(design.width);
    ASSERT_TRUE(tapButton("worldmap.service"));
    EXPECT_TRUE(map->servicePanelShown);
    // Few enough frames to catch the panel on its way in from width + 300. The second tap then has
    // to turn it round in the middle of its slide.
    frames(3);
    const float midway = map->servicePanel->getPosition().x;
    EXPECT_LT(midway, w + 300);
    EXPECT_GT(midway, w - 20);
    ASSERT_TRUE(tapButton("worldmap.service"));
    // The flag follows the tap at once and the panel catches up; it ends exactly at its hidden
    // place although it never got all the way in.
    EXPECT_FALSE(map->servicePanelShown);
    frames(10);
    EXPECT_EQ(map->servicePanel->getPosition(), Vec2(w + 300, 220));
    // Either view puts the panel away at once.
    ASSERT_TRUE(tapButton("worldmap.service"));
    frames(10);
    ASSERT_TRUE(tapButton("worldmap.achievements"));
    EXPECT_FALSE(map->servicePanelShown);
    EXPECT_EQ(map->servicePanel->getPosition(), Vec2(w + 300, 220));

    // The gold display counts up to new gold in a few frames.
    user->addGold(12345);
    frames(1);
    // From 0 the first frame shows 10000, the worth of the leading digit, and not the full amount
    // at once.
    EXPECT_EQ(labelText(map->goldDisplay->amountLabel()), "10000");
    frames(30);
    EXPECT_EQ(labelText(map->goldDisplay->amountLabel()), "12345");
}

TEST_P(WorldMapSceneTest, AScreenThatCannotBeBuiltKeepsTheMap)
{
    // A factory that gives no scene stands in for a screen that fails to build. It has to be
    // replaced again before the second press can succeed.
    registerScreen(ScreenId::Formation, [] { return static_cast<ember::Scene*>(nullptr); });
    WorldMapScene* map = openFinished();
    ASSERT_TRUE(tapButton("worldmap.formation"));
    frames(40);
    EXPECT_EQ(screen(), map);
    // The id is set at once when a screen change succeeds, so here it shows that the failed one
    // left no trace.
    EXPECT_EQ(game()->sceneId, kSceneWorldMap);
    EXPECT_TRUE(listsButton("worldmap.formation")) << "and its button works again";

    // Its button takes the next press, which leaves once the screen can be
    // built, and that screen listens.
    const auto touches = gametest::registerListeningScreen(ScreenId::Formation);
    takeCalls();
    ASSERT_TRUE(tapButton("worldmap.formation"));
    EXPECT_EQ(takeCalls(), Calls{"effect sound/se_click1.wav"});
    EXPECT_EQ(game()->sceneId, kSceneFormation);
    frames(40);
    EXPECT_EQ(runningSceneName(), screenSceneName(ScreenId::Formation));
    // The tap has to be counted, which shows that input is on again after the change of screens.
    finger().tap(Vec2(480, 320));
    EXPECT_EQ(*touches, 1);
}

// The next screens' pictures, loaded as the map opens, come a row a frame:
// a way off the map tapped meanwhile waits for them with the player's input
// off, then leaves, and the next screen takes input again.
class NextScreensArtTest : public WorldMapSceneTest
{
protected:
    void SetUp() override
    {
        WorldMapSceneTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is asked for again
        // here. `textures` then stays null, which TearDown relies on.
        if (IsSkipped()) return;
        for (const char* picture : {kFormationPicture, kGatePicture}) {
            // The pictures must be on disk and registered before the map opens, because the map
            // starts loading them then.
            ASSERT_TRUE(ember::test::writeSolidPNG(dir.file(picture), 16, kRows, 90, 90, 90));
        }
        registerScreenArt(ScreenId::Formation, [] { return std::vector<ArtFile>{{kFormationPicture}}; });
        registerScreenArt(ScreenId::DungeonGate, [] { return std::vector<ArtFile>{{kGatePicture}}; });
        textures = director->getTextureCache();
        budget = textures->getUploadBytesPerFrame();
        // With a budget of one byte a frame the upload goes at its slowest, one row a frame, so a
        // picture of 240 rows takes 240 frames.
        textures->setUploadBytesPerFrame(1);
    }
    void TearDown() override
    {
        // The budget belongs to the director's cache and not to this test, so the old value is put
        // back. A null means that SetUp ended before changing it.
        if (textures) textures->setUploadBytesPerFrame(budget);
        WorldMapSceneTest::TearDown();
    }

    // After the tap that leaves for `screen`: the map stays, deaf to the
    // back key and to the arena's button, until both pictures are in.
    void expectWaitThenLeaveFor(ScreenId screen, const std::shared_ptr<int>& nextScreenTouches)
    {
        frames(30);
        EXPECT_EQ(runningSceneName(), "World Map Scene");
        EXPECT_EQ(game()->sceneId, kSceneWorldMap);
        // openFinished() ran 121 frames and the wait above 30, which makes 151, or 181 with the
        // region map's 30: still fewer than the picture's 240 rows. A shorter picture would be in
        // before the wait could be seen.
        EXPECT_EQ(textures->getTextureForKey(kFormationPicture), nullptr) << "the pictures came too soon to test";
        pressBack();
        EXPECT_EQ(heldPopup(), nullptr) << "the back key reached the map";
        // The tap may or may not find the button; what counts is that it does not lead to the
        // arena.
        EXPECT_FALSE(tapButton("worldmap.arena") && game()->sceneId == kSceneArena) << "the arena overtook the tap";

        // A row a frame once decoded: the loader thread is waited for, so a
        // busy machine only makes the frames slower.
        for (int frame = 0; frame < 4 * kRows && runningSceneName() != screenSceneName(screen); ++frame) {
            textures->waitUntilDecoded();
            frames(1);
        }
        EXPECT_EQ(runningSceneName(), screenSceneName(screen));
        // Both pictures must be in, though the player is going to just one of the screens: the way
        // off waits for all that the map started loading.
        EXPECT_NE(textures->getTextureForKey(kFormationPicture), nullptr);
        EXPECT_NE(textures->getTextureForKey(kGatePicture), nullptr);
        finger().tap(Vec2(480, 320));
        EXPECT_EQ(*nextScreenTouches, 1) << "the next screen does not hear the player";
    }

    static constexpr const char* kFormationPicture = "formationPage.png";
    static constexpr const char* kGatePicture = "gatePage.png";
    // Also sets the limit of the wait: two pictures need 480 frames at a row each, and the loop
    // gives up after 4 * 240 = 960.
    static constexpr int kRows = 240;
    // Borrowed from the director and null until SetUp has got as far as the pictures.
    ember::TextureCache* textures = nullptr;
    std::size_t budget = 0;
};

TEST_P(NextScreensArtTest, TheFormationWaitsForItsPictures)
{
    const auto touches = gametest::registerListeningScreen(ScreenId::Formation);
    openFinished();
    ASSERT_TRUE(tapButton("worldmap.formation"));
    // The click is heard at once, though the screen will not change for a while yet.
    EXPECT_EQ(takeCalls(), Calls{"effect sound/se_click1.wav"});
    expectWaitThenLeaveFor(ScreenId::Formation, touches);
    EXPECT_EQ(game()->sceneId, kSceneFormation);
}

TEST_P(NextScreensArtTest, TheGateWaitsForItsPictures)
{
    const auto touches = gametest::registerListeningScreen(ScreenId::DungeonGate);
    openFinished();
    ASSERT_TRUE(tapButton("worldmap.region.1"));
    // The stage's button can be tapped once the region map has opened.
    frames(30);
    takeCalls();
    ASSERT_TRUE(tapButton("worldmap.stage.1"));
    EXPECT_EQ(takeCalls(), Calls{"effect sound/se_click1.wav"});
    EXPECT_EQ(game()->currentStage, 1);
    expectWaitThenLeaveFor(ScreenId::DungeonGate, touches);
    // The gate's music waits for the pictures along with the screen: the tap gave only the click,
    // and the track was recorded after it. With nothing to wait for, as in the arena's test, both
    // come with the tap.
    EXPECT_EQ(takeCalls(), Calls{"music loop sound/bgm_gate.mp3"});
}

// A derived fixture is a suite of its own, so the tests written for the base fixture are not run
// again here; just the two above are.
INSTANTIATE_TEST_SUITE_P(ScreenSizes, NextScreensArtTest, ::testing::Values(ScreenSize{960, 640}),
                         worldtest::sizeName);

TEST_P(WorldMapSceneTest, TheArenaOpensOnceTheTutorialIsDone)
{
    WorldMapScene* map = openFinished();
    EXPECT_NE(map, nullptr);
    ASSERT_TRUE(tapButton("worldmap.arena"));
    EXPECT_EQ(game()->sceneId, kSceneArena);
    // With no picture left to load the music follows the click within the same tap, in this order.
    EXPECT_EQ(takeCalls(), (Calls{"effect sound/se_click1.wav", "music loop sound/bgm_gate.mp3"}));
    frames(40);
    EXPECT_EQ(runningSceneName(), "Arena Scene");
}

// Runs each test of the base suite once per size. Expected positions are therefore written in
// terms of the design size and not as fixed numbers for one screen.
INSTANTIATE_TEST_SUITE_P(ScreenSizes, WorldMapSceneTest,
                         ::testing::Values(ScreenSize{960, 640}, ScreenSize{1136, 640}), worldtest::sizeName);

} // namespace
