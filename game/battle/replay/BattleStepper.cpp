/*
 * Stands in for the engine's main loop around one scene that it retains. The constructor seeds the
 * shared random source, openBattle checks the save slot before it builds a screen, and enter
 * attaches that screen and finds the board inside it. After that each step advances the director's
 * scheduler by the fixed frame length, and hash reads the board that enter found. Random source,
 * scheduler and autorelease pool are shared, so two steppers alive at once would disturb each
 * other's battles.
 */
#include "game/battle/replay/BattleStepper.h"

#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Log.h"
#include "ember/base/Scheduler.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/replay/BattleStateHash.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameRandom.h"
#include "game/save/UserData.h"

namespace {

// Searches depth first and tests a node before its children, so of several boards the first in
// tree order wins.
BattleBoard* findBoard(ember::Node* node)
{
    if (auto* board = dynamic_cast<BattleBoard*>(node)) return board;
    for (ember::Node* child : node->getChildren()) {
        if (BattleBoard* board = findBoard(child)) return board;
    }
    return nullptr;
}

} // namespace

BattleStepper::BattleStepper(std::uint32_t seed, float frameSeconds) : _frameSeconds(frameSeconds)
{
    GameRandom::shared().seed(seed);
    _scene = ember::Scene::create();
    _scene->retain();
}

BattleStepper::~BattleStepper()
{
    if (_scene->isRunning()) _scene->onExit();
    _scene->cleanup();
    _scene->removeAllChildren();
    _scene->release();
    // What the battle left to the frame's pool goes with it.
    ember::PoolManager::getInstance()->getCurrentPool()->clear();
}

BattleScene* BattleStepper::openBattle(BattleStart start, BoardArt::Mode artMode)
{
    const UserData* user = UserData::getInstance();
    if (start == BattleStart::New && user->hasBattleProgress()) {
        const TempData& saved = *user->tempData;
        ember::log("battle stepper: the save slot holds a battle in progress (region %d, stage %d, wave %d); "
                   "open it as continued, or clear the slot for a new battle",
                   saved.region, saved.stage, saved.wave);
        return nullptr;
    }
    if (start == BattleStart::Continued && !user->hasBattleProgress()) {
        ember::log("battle stepper: no battle in progress in the save slot to continue");
        return nullptr;
    }
    BattleScene* screen = BattleScene::create(artMode);
    if (!screen) return nullptr;
    _battleScene = screen;
    enter(screen);
    return screen;
}

void BattleStepper::enter(ember::Node* node)
{
    _scene->addChild(node);
    // The scene is entered once, with its first node already in place; later calls find it running
    // and only add their node.
    if (!_scene->isRunning()) {
        _scene->onEnter();
        _scene->onEnterTransitionDidFinish();
    }
    // The first board found stays the stepper's board, even when a later node brings another.
    if (!_board) _board = findBoard(node);
}

bool BattleStepper::step()
{
    ember::Director* director = ember::Director::getInstance();
    if (director->isPaused()) return false;
    director->getScheduler()->update(_frameSeconds);
    ember::PoolManager::getInstance()->getCurrentPool()->clear();
    ++_frames;
    return true;
}

int BattleStepper::step(int frames)
{
    int ran = 0;
    while (ran < frames && step()) ++ran;
    return ran;
}

int BattleStepper::runUntil(const std::function<bool()>& done, int maxFrames)
{
    // The condition is asked before each frame, so one that already holds runs none. It is not
    // asked again after the last allowed frame, so a result of maxFrames does not tell whether it
    // held.
    int ran = 0;
    while (ran < maxFrames && !done() && step()) ++ran;
    return ran;
}

std::uint64_t BattleStepper::hash() const
{
    return _board ? hashBattleState(*_board) : 0;
}
