// The tours of the gallery: every screen and pop-up, reached as a player
// reaches it from a save slot. A screen between others opens through the
// router with the hand-over its caller would leave (the stage chosen on
// the region map, the battle's end); everything on a screen is reached by
// its buttons.
#include "GalleryTour.h"

namespace {

// Long enough for a screen's opening slides and fades.
constexpr float kOpening = 2.5f;
// A pop-up's box or a panel sliding in.
constexpr float kSlide = 1.0f;
// The screen inspector's name of the arena's versus screen.
constexpr const char* kVersusScreen = "Arena Versus";
// A battle fought to its end at the fastest speed, in game seconds.
constexpr float kWholeBattle = 900.0f;

// The epilogue's closing words have faded in.
constexpr float kEpilogueText = 12.5f;

// The player's name typed into the arena's registration.
constexpr const char* kNickname = "Traveller";

void titleTour(Tour& t)
{
    t.open(ScreenId::Title) && t.settle(kOpening) && t.take("title") &&
        t.tap("title.gamecenter") && t.tap("title.achievements") && t.settle(kSlide) &&
        t.take("title.achievements", true) && t.tap("popup.ok") && t.waitGone("popup.ok") &&
        t.tap("title.gamecenter") && t.tap("title.leaderboard") && t.settle(kSlide) &&
        t.take("title.leaderboard", true);
}

void storyTour(Tour& t)
{
    t.open(ScreenId::Prologue) && t.settle(1) && t.tap("prologue.screen") && t.settle(kSlide) && t.take("prologue") &&
        t.open(ScreenId::Epilogue) && t.settle(kEpilogueText) && t.take("epilogue") && t.open(ScreenId::Credits) && t.settle(kOpening * 2) && t.take("credits");
}

// A new player's first steps: the world map's tutorial, then the formation
// screen it leads to.
void tutorialTour(Tour& t)
{
    t.open(ScreenId::WorldMap) && t.waitFor("tutorial.next") && t.settle(kSlide) && t.take("worldmap.tutorial") &&
        t.tapWhile("tutorial.next") && t.tapHint() && t.waitScreen(screenSceneName(ScreenId::Formation)) &&
        t.waitFor("tutorial.next") && t.settle(kSlide) && t.take("formation.tutorial");
}

void worldTour(Tour& t)
{
    t.open(ScreenId::WorldMap) && t.settle(kOpening) && t.take("worldmap") &&
        t.tap("worldmap.settings") && t.settle(kSlide) && t.take("options", true) &&
        t.tap("option.close") && t.settle(kSlide) &&
        t.tap("worldmap.region.1") && t.waitFor("worldmap.stage.1") && t.settle(kSlide) && t.take("regionmap") &&
        t.tap("worldmap.stagemap.close") && t.settle(kSlide) && t.backKey() && t.waitFor("popup.yes") &&
        t.settle(kSlide) && t.take("worldmap.leave", true);
}

// The dungeon gate of stage 1-1 and its four panels.
void gateTour(Tour& t)
{
    t.open(ScreenId::DungeonGate) && t.settle(kOpening) && t.take("gate") &&
        t.tap("gate.dialog") && t.settle(kSlide) && t.take("gate.messages") && t.tap("gate.back") &&
        t.settle(kSlide) && t.tap("gate.itemshop") && t.settle(kSlide) && t.take("gate.itemshop") &&
        t.tap("itemshop.item.0") && t.settle(0.5f) && t.take("gate.itemshop.selected") && t.tap("gate.buy") &&
        t.waitFor("popup.yes") && t.settle(kSlide) && t.take("gate.itemshop.question", true) &&
        t.tap("popup.no") && t.waitGone("popup.no") && t.tap("gate.back") && t.settle(kSlide) &&
        t.tap("gate.macroshop") && t.settle(kSlide) && t.take("gate.macroshop") && t.tap("gate.back") &&
        t.settle(kSlide) && t.tap("gate.hire") && t.settle(kSlide) && t.take("gate.hire");
}

// The formation screen of a grown party: the board, a unit's detail page
// with its macro picker, skill list, folders and inventory, the class
// change and the questions on the unit.
void partyTour(Tour& t)
{
    t.open(ScreenId::Formation) && t.settle(kOpening) && t.take("formation") &&
        t.tap("formation.detail") && t.settle(kSlide) && t.take("formation.detail") &&
        t.tap("macro.slot.1.action") && t.settle(kSlide) && t.take("formation.macropicker") && t.tap("macro.close") &&
        t.settle(kSlide) && t.press("formation.skill") && t.settle(kSlide) && t.take("formation.skills") &&
        t.tap("skills.close") && t.settle(kSlide) && t.press("formation.folder") && t.settle(kSlide) &&
        t.take("formation.folders") && t.press("formation.folder") && t.settle(kSlide) &&
        t.tap("formation.saletoggle") && t.settle(kSlide) && t.take("formation.inventory") &&
        t.tap("formation.saletoggle") && t.settle(kSlide) &&
        t.tap("formation.discharge") && t.waitFor("popup.yes") && t.settle(kSlide) &&
        t.take("formation.discharge", true) && t.tap("popup.no") && t.waitGone("popup.no") &&
        t.tap("formation.rename") && t.waitFor("popup.yes") && t.settle(kSlide) && t.take("formation.rename", true) &&
        t.tap("popup.no") && t.waitGone("popup.no") &&
        t.tap("formation.classchange") && t.settle(kSlide) && t.take("formation.classchange");
}

// A battle the grown party wins at stage 1-1, and its result.
void victoryTour(Tour& t)
{
    t.open(ScreenId::Battle) && t.settle(1.0f) && t.take("battle.start") && t.settle(4.0f) &&
        t.take("battle.fight") && t.tap("battle.pause") && t.settle(0.5f) && t.take("battle.pause") &&
        t.tap("pause.resume") && t.waitFor("battle.next", kWholeBattle) && t.settle(1.0f) && t.take("battle.won") &&
        t.tap("battle.next") && t.waitScreen(screenSceneName(ScreenId::Result), 30.0f) && t.settle(kOpening) &&
        t.tapWhile("result.screen") && t.waitFor("result.worldmap", 30.0f) && t.settle(kSlide) && t.take("result.won");
}

// The tutorial's party far beyond its depth, and the result of its loss.
void defeatTour(Tour& t)
{
    t.open(ScreenId::Battle) && t.waitFor("battle.next", kWholeBattle) && t.settle(1.0f) && t.take("battle.lost") &&
        t.tap("battle.next") && t.waitScreen(screenSceneName(ScreenId::Result), 30.0f) && t.settle(kOpening) &&
        t.tapWhile("result.screen") && t.waitFor("result.worldmap", 30.0f) && t.settle(kSlide) && t.take("result.lost");
}

// The arena from the first visit: the name typed into the registration,
// the welcome, the hub with the best list, the full ranking, the history,
// another player's details and the versus screen of a ranking match.
void arenaTour(Tour& t)
{
    auto versusShown = [] { return ember::ui::inspector::getScreenName() == kVersusScreen; };
    t.open(ScreenId::Arena) && t.waitFor("popup.text") && t.settle(kSlide) && t.tap("popup.text") &&
        t.settle(0.5f) && t.type(kNickname) && t.settle(0.5f) && t.take("arena.nameentry", true) &&
        t.tap("popup.yes") && t.waitFor("popup.ok") && t.settle(kSlide) && t.take("arena.welcome", true) &&
        t.tap("popup.ok") && t.waitFor("arena.best.0") && t.settle(kOpening) && t.take("arena.hub") &&
        t.tap("arena.ranking") && t.waitFor("arena.row.0") && t.settle(kOpening) && t.take("arena.ranking") &&
        t.tap("arena.back") && t.settle(kSlide) && t.tap("arena.history") && t.settle(kOpening) &&
        t.take("arena.history") && t.tap("arena.back") && t.settle(kSlide) && t.tap("arena.best.0") &&
        t.waitFor("arena.friendly") && t.settle(kSlide) && t.take("arena.details") && t.tap("arena.back") &&
        t.settle(kSlide) && t.tap("arena.match") && t.waitUntil("the versus screen", versusShown, kOpening) &&
        t.settle(1.5f) && t.take("arena.versus");
}

} // namespace

const std::vector<TourPlan>& galleryTours()
{
    static const std::vector<TourPlan> tours = {
        {"title", SaveSetup::None, false, {"title", "title.achievements", "title.leaderboard"}, titleTour},
        {"story", SaveSetup::Settled, false, {"prologue", "epilogue", "credits"}, storyTour},
        {"tutorial", SaveSetup::NewGame, false, {"worldmap.tutorial", "formation.tutorial"}, tutorialTour},
        {"world", SaveSetup::Settled, false, {"worldmap", "options", "regionmap", "worldmap.leave"}, worldTour},
        {"gate",
         SaveSetup::Veteran,
         false,
         {"gate", "gate.messages", "gate.itemshop", "gate.itemshop.selected", "gate.itemshop.question",
          "gate.macroshop", "gate.hire"},
         gateTour},
        {"party",
         SaveSetup::Veteran,
         false,
         {"formation", "formation.detail", "formation.macropicker", "formation.skills", "formation.folders",
          "formation.inventory", "formation.discharge", "formation.rename", "formation.classchange"},
         partyTour},
        {"victory",
         SaveSetup::Veteran,
         false,
         {"battle.start", "battle.fight", "battle.pause", "battle.won", "result.won"},
         victoryTour},
        {"defeat", SaveSetup::Hopeless, false, {"battle.lost", "result.lost"}, defeatTour},
        {"arena",
         SaveSetup::Veteran,
         true,
         {"arena.nameentry", "arena.welcome", "arena.hub", "arena.ranking", "arena.history", "arena.details",
          "arena.versus"},
         arenaTour},
    };
    return tours;
}
