// The tours of the gallery: every screen and pop-up, reached as a player
// reaches it from a save slot. A screen between others opens through the
// router with the hand-over its caller would leave (the stage chosen on
// the region map, the battle's end); everything on a screen is reached by
// its buttons.
#include <algorithm>

#include "GalleryTour.h"
#include "ember/2d/Director.h"
#include "ember/platform/GLView.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/save/UserData.h"

namespace {

// Long enough for a screen's opening slides and fades.
constexpr float kOpening = 2.5f;
// A pop-up's box or a panel sliding in.
constexpr float kSlide = 1.0f;
// The screen inspector's name of the arena's versus screen.
constexpr const char* kVersusScreen = "Arena Versus";
// A board let go after a drag comes to rest within this, in game seconds,
// also when a wave change holds its glide for a while.
constexpr float kBoardToRest = 30.0f;
// A battle fought to its end at the fastest speed, in game seconds.
constexpr float kWholeBattle = 900.0f;

// The epilogue's closing words have faded in.
constexpr float kEpilogueText = 12.5f;

// The player's name typed into the arena's registration.
constexpr const char* kNickname = "Traveller";

// The tutorial's dialog panel, listed while it waits for the tap that
// turns its page.
constexpr const char* kTutorialPage = "tutorial.next";

// Some label of the screen as drawn now shows words at full strength, all
// of them inside the window (a text rising into it, say).
bool wordsShown(GalleryView& view)
{
    view.redraw();
    const ScreenSurvey survey = surveyScreen(view.runningScene());
    return std::any_of(survey.labels.begin(), survey.labels.end(), [&](const SurveyedLabel& label) {
        return label.alpha >= 1.0 && liesWithin(label.textBox, survey.view);
    });
}

// The running battle's board, or null.
const BattleBoard* battleBoard()
{
    const auto* screen = dynamic_cast<const BattleScene*>(GameData::getInstance()->getBattleScene());
    return screen ? screen->board : nullptr;
}

bool boardIn(std::int32_t state)
{
    const BattleBoard* board = battleBoard();
    return board && board->state == state;
}

// The board came to rest after a drag while fighting: its glide and spring
// are over.
bool boardAtRest()
{
    const BattleBoard* board = battleBoard();
    return board && board->state == kBoardFighting && board->glideMode == 0;
}

// A finger on the board, drawn until the window's lower right meets the
// lower right of the bounds the camera springs back into, held there and
// let go: the farthest the board rests from where the battle opened it.
bool dragBoardToFarCorner(Tour& t)
{
    const BattleBoard* board = battleBoard();
    const ember::GLView* view = ember::Director::getInstance()->getOpenGLView();
    if (!board || !view) return false;
    const ember::Vec2 goal(board->getContentSize().width - kCameraBoundsWidth, 0.0f);
    const ember::Vec2 move = (goal - board->getPosition()) * view->getScaleX();
    const float w = static_cast<float>(t.view().width()), h = static_cast<float>(t.view().height());
    // From the side the board moves away from, clear of the buttons.
    const float fromX = move.x < 0 ? 0.92f : 0.08f, fromY = 0.75f;
    return t.dragAcross(fromX, fromY, fromX + move.x / w, fromY - move.y / h);
}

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
        t.open(ScreenId::Epilogue) && t.settle(kEpilogueText) && t.take("epilogue") && t.open(ScreenId::Credits) &&
        t.waitUntil("the first credit rising in", [&t] { return wordsShown(t.view()); }, kOpening * 6) &&
        t.takeLive("credits");
}

// The tutorial's pages from `first` to `last` on one screen, read as a new
// player reads them: each typed out to its end, taken, then tapped on. The
// dialog then stops and waits for what its last page asked for, its arrow
// pointing there: taken as the last page's ".arrow".
std::string tutorialPage(const char* screen, int page)
{
    return std::string("tutorial.") + screen + "." + std::to_string(page);
}

std::string tutorialArrow(const char* screen, int page)
{
    return tutorialPage(screen, page) + ".arrow";
}

bool readTutorialPages(Tour& t, const char* screen, int first, int last)
{
    for (int page = first; page <= last; ++page)
        if (!(t.waitFor(kTutorialPage) && t.take(tutorialPage(screen, page)) && t.tap(kTutorialPage))) return false;
    return t.waitGone(kTutorialPage, kSlide) && t.take(tutorialArrow(screen, last));
}

// Where each page of the tutorial shows: the world map, the formation
// board, the unit's detail page and its class change page. The last page
// (19) shows on the board as the tutorial ends: see tutorial.end.formation.
struct TutorialPages
{
    const char* screen;
    int first;
    int last;
};
constexpr TutorialPages kWorldMapPages{"worldmap", 1, 2};
constexpr TutorialPages kPlacingPages{"formation", 3, 3};
constexpr TutorialPages kBoardPages{"formation", 4, 5};
constexpr TutorialPages kDetailPages{"detail", 6, 12};
constexpr TutorialPages kEquippedPages{"detail", 13, 15};
constexpr TutorialPages kClassChangePages{"classchange", 16, 18};

bool readTutorialPages(Tour& t, const TutorialPages& pages)
{
    return readTutorialPages(t, pages.screen, pages.first, pages.last);
}

// The formation screen's pages from its board: a unit's detail page with
// its macro picker, skill list, folders and inventory, the questions on the
// unit and the class change; states named with `prefix`.
std::vector<std::string> formationPageStates(const std::string& prefix)
{
    std::vector<std::string> states;
    for (const char* page : {"formation", "formation.detail", "formation.macropicker", "formation.skills",
                             "formation.folders", "formation.inventory", "formation.discharge", "formation.rename",
                             "formation.classchange"})
        states.push_back(prefix + page);
    return states;
}

void formationPages(Tour& t, const std::string& prefix)
{
    t.take(prefix + "formation") && t.tap("formation.detail") && t.settle(kSlide) &&
        t.take(prefix + "formation.detail") && t.tap("macro.slot.1.action") && t.settle(kSlide) &&
        t.take(prefix + "formation.macropicker") && t.tap("macro.close") && t.settle(kSlide) &&
        t.press("formation.skill") && t.settle(kSlide) && t.take(prefix + "formation.skills") &&
        t.tap("skills.close") && t.settle(kSlide) && t.press("formation.folder") && t.settle(kSlide) &&
        t.take(prefix + "formation.folders") && t.press("formation.folder") && t.settle(kSlide) &&
        t.tap("formation.saletoggle") && t.settle(kSlide) && t.take(prefix + "formation.inventory") &&
        t.tap("formation.saletoggle") && t.settle(kSlide) && t.tap("formation.discharge") &&
        t.waitFor("popup.yes") && t.settle(kSlide) && t.take(prefix + "formation.discharge", true) &&
        t.tap("popup.no") && t.waitGone("popup.no") && t.tap("formation.rename") && t.waitFor("popup.yes") &&
        t.settle(kSlide) && t.take(prefix + "formation.rename", true) && t.tap("popup.no") &&
        t.waitGone("popup.no") && t.tap("formation.classchange") && t.settle(kSlide) &&
        t.take(prefix + "formation.classchange");
}

constexpr const char* kTutorialEnd = "tutorial.end.";

std::vector<std::string> tutorialStates()
{
    std::vector<std::string> states;
    for (const TutorialPages& pages :
         {kWorldMapPages, kPlacingPages, kBoardPages, kDetailPages, kEquippedPages, kClassChangePages}) {
        for (int page = pages.first; page <= pages.last; ++page) states.push_back(tutorialPage(pages.screen, page));
        states.push_back(tutorialArrow(pages.screen, pages.last));
    }
    for (std::string& state : formationPageStates(kTutorialEnd)) states.push_back(std::move(state));
    return states;
}

// A new game from the title, its tutorial followed as its arrow leads, page
// by page: the world map's, the formation board's, the detail page's and
// the class change's; then the formation screen and its pages right after
// the tutorial has ended.
void tutorialTour(Tour& t)
{
    const bool started = t.open(ScreenId::Title) && t.tap("title.start") &&
                         t.waitScreen(screenSceneName(ScreenId::Prologue), 30.0f) && t.tap("prologue.screen") &&
                         t.settle(kSlide) && t.tap("prologue.screen") &&
                         t.waitScreen(screenSceneName(ScreenId::WorldMap), 30.0f);
    const bool placed = started && readTutorialPages(t, kWorldMapPages) && t.tapHint() &&
                        t.waitScreen(screenSceneName(ScreenId::Formation)) && readTutorialPages(t, kPlacingPages) &&
                        t.drag("formation.roster.0", "formation.tile.1.1") &&
                        t.drag("formation.roster.1", "formation.tile.0.1") &&
                        t.drag("formation.roster.2", "formation.tile.2.1") &&
                        t.drag("formation.roster.3", "formation.tile.1.2");
    const bool ended = placed && readTutorialPages(t, kBoardPages) && t.tapHint() &&
                       readTutorialPages(t, kDetailPages) &&
                       t.drag("formation.items.cell.0", "formation.items.weapon") &&
                       readTutorialPages(t, kEquippedPages) && t.tapHint() &&
                       readTutorialPages(t, kClassChangePages) && t.tapHint() && t.tapHint();
    if (ended) formationPages(t, kTutorialEnd);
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

// The dungeon gate of stage 1-1 and its four panels; the macro shop first
// with the codes a new game lacks, then with every code owned.
void gateTour(Tour& t)
{
    UserData* user = UserData::getInstance();
    const std::vector<std::int32_t> everyCode = user->ownedMacroCodes;
    user->ownedMacroCodes = {0, 1101, 1102, 1103, 1104, 1105};
    t.open(ScreenId::DungeonGate) && t.settle(kOpening) && t.take("gate") &&
        t.tap("gate.dialog") && t.settle(kSlide) && t.take("gate.messages") && t.tap("gate.back") &&
        t.settle(kSlide) && t.tap("gate.itemshop") && t.settle(kSlide) && t.take("gate.itemshop") &&
        t.tap("itemshop.item.0") && t.settle(0.5f) && t.take("gate.itemshop.selected") && t.tap("gate.buy") &&
        t.waitFor("popup.yes") && t.settle(kSlide) && t.take("gate.itemshop.question", true) &&
        t.tap("popup.no") && t.waitGone("popup.no") && t.tap("gate.back") && t.settle(kSlide) &&
        t.tap("gate.macroshop") && t.settle(kSlide) && t.take("gate.macroshop") && t.tap("gate.back") &&
        t.settle(kSlide) && t.tap("gate.hire") && t.settle(kSlide) && t.take("gate.hire") &&
        [&] {
            user->ownedMacroCodes = everyCode;
            return true;
        }() && t.open(ScreenId::DungeonGate) && t.settle(kOpening) && t.tap("gate.macroshop") &&
        t.settle(kSlide) && t.take("gate.macroshop.empty");
}

// The formation screen of a grown party and its pages.
void partyTour(Tour& t)
{
    if (t.open(ScreenId::Formation) && t.settle(kOpening)) formationPages(t, "");
}

// A battle the grown party wins at stage 1-1, and its result: on the way,
// the scroll to the second wave as the camera starts its pan. A battle never settles
// while it is fought: it is taken as it stands.
void victoryTour(Tour& t)
{
    t.open(ScreenId::Battle) && t.settle(1.0f) && t.takeLive("battle.start") &&
        // The first wave change; its pan lasts a few frames: looked for at
        // every tick.
        t.waitUntil("the scroll to the next wave", [] { return boardIn(kBoardPanning); }, kWholeBattle,
                    GalleryView::kTick) &&
        t.takeLive("battle.scroll") && t.settle(3.0f) && t.takeLive("battle.fight") && t.tap("battle.pause") &&
        t.settle(0.5f) && t.takeLive("battle.pause") && t.tap("battle.pause") &&
        t.waitFor("battle.next", kWholeBattle) && t.settle(1.0f) && t.take("battle.won") &&
        t.tap("battle.next") && t.waitScreen(screenSceneName(ScreenId::Result), 30.0f) && t.settle(kOpening) &&
        t.tapWhile("result.screen") && t.waitFor("result.worldmap", 30.0f) && t.settle(kSlide) && t.take("result.won");
}

// The tutorial's party far beyond its depth, and the result of its loss:
// first, while its one long wave is fought, the board dragged toward its
// far corner and come to rest.
void defeatTour(Tour& t)
{
    t.open(ScreenId::Battle) &&
        t.waitUntil("the fight", [] { return boardIn(kBoardFighting); }, kWholeBattle) &&
        dragBoardToFarCorner(t) && t.waitUntil("the board at rest", boardAtRest, kBoardToRest) &&
        t.takeLive("battle.dragged") && t.waitFor("battle.next", kWholeBattle) && t.settle(1.0f) && t.take("battle.lost") &&
        t.tap("battle.next") && t.waitScreen(screenSceneName(ScreenId::Result), 30.0f) && t.settle(kOpening) &&
        t.tapWhile("result.screen") && t.waitFor("result.worldmap", 30.0f) && t.settle(kSlide) && t.take("result.lost");
}

// The ranking match from the versus screen to its end (the points it
// brought shown), then the hub and the history with it.
bool arenaMatchPages(Tour& t)
{
    return t.waitScreen(screenSceneName(ScreenId::Battle), 30.0f) && t.waitFor("battle.next", kWholeBattle) &&
           t.settle(1.0f) && t.take("arena.match.end") && t.tap("battle.next") &&
           t.waitScreen(screenSceneName(ScreenId::Arena), 30.0f) && t.waitFor("arena.best.0", 30.0f) &&
           t.settle(kOpening) && t.take("arena.hub.ranked") && t.tap("arena.history") && t.settle(kOpening) &&
           t.take("arena.history.match");
}

// The arena from the first visit: the name typed into the registration,
// the welcome, the hub with the best list, the full ranking, the history,
// another player's details, the versus screen of a ranking match and the
// match's end.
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
        t.settle(1.5f) && t.take("arena.versus") && arenaMatchPages(t);
}

} // namespace

const std::vector<TourPlan>& galleryTours()
{
    static const std::vector<TourPlan> tours = {
        {"title", SaveSetup::None, false, {"title", "title.achievements", "title.leaderboard"}, titleTour},
        {"story", SaveSetup::Settled, false, {"prologue", "epilogue", "credits"}, storyTour},
        {"tutorial", SaveSetup::None, false, tutorialStates(), tutorialTour},
        {"world", SaveSetup::Settled, false, {"worldmap", "options", "regionmap", "worldmap.leave"}, worldTour},
        {"gate",
         SaveSetup::Veteran,
         false,
         {"gate", "gate.messages", "gate.itemshop", "gate.itemshop.selected", "gate.itemshop.question",
          "gate.macroshop", "gate.hire", "gate.macroshop.empty"},
         gateTour},
        {"party", SaveSetup::Veteran, false, formationPageStates(""), partyTour},
        {"victory",
         SaveSetup::Veteran,
         false,
         {"battle.start", "battle.scroll", "battle.fight", "battle.pause", "battle.won", "result.won"},
         victoryTour},
        {"defeat", SaveSetup::Hopeless, false, {"battle.dragged", "battle.lost", "result.lost"}, defeatTour},
        {"arena",
         SaveSetup::Veteran,
         true,
         {"arena.nameentry", "arena.welcome", "arena.hub", "arena.ranking", "arena.history", "arena.details",
          "arena.versus", "arena.match.end", "arena.hub.ranked", "arena.history.match"},
         arenaTour},
    };
    return tours;
}
