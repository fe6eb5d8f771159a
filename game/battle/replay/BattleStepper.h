// Runs a battle without a display or a frame driver: one seed, one fixed
// frame length, the engine's scheduler stepped frame by frame (actions,
// per-frame updates, then timers, as in a drawn frame) and nothing drawn.
// A battle stepped twice from the same seed, from the same game settings
// and save slot, gives the same state hash.
//
// The save slot can hold a battle in progress (the map shift between waves
// stores one), and a board built over it continues that battle: its fallen
// stay down, its survivors keep their hit points. So the caller says which
// battle it opens; a new one refuses to open over a battle in progress, and
// a continued one refuses to open without one.
//
// The stepper holds the scene it enters; tests and tools change the battle
// between steps the way input would (speed, drag, potions).
#pragma once

#include <cstdint>
#include <functional>

#include "game/ui/BoardArt.h"

namespace ember {
class Node;
class Scene;
}

class BattleBoard;
class BattleScene;

// Which battle `BattleStepper::openBattle` opens.
enum class BattleStart
{
    // The stage and wave GameData names, with an empty battle record.
    New,
    // The battle in progress the save slot holds.
    Continued,
};

class BattleStepper
{
public:
    // Seeds the game's random source; build the battle after this.
    explicit BattleStepper(std::uint32_t seed, float frameSeconds = 1.0f / 60.0f);
    ~BattleStepper();

    BattleStepper(const BattleStepper&) = delete;
    BattleStepper& operator=(const BattleStepper&) = delete;

    // Opens the battle screen from GameData and the save slot, as the
    // loading screen would, and enters it; null when it cannot be built or
    // the slot does not hold what `start` asks for (logged).
    BattleScene* openBattle(BattleStart start, BoardArt::Mode artMode = BoardArt::Mode::StandIn);
    // Puts the node into the stepper's scene and enters it, so its
    // schedules and actions run. The board is the node itself or its first
    // child that is a board.
    void enter(ember::Node* node);

    // One frame at the fixed length, then the frame's autorelease pool.
    // False (and nothing runs) while the director is paused.
    bool step();
    // Up to `frames` frames; the number that ran.
    int step(int frames);
    // Steps until `done` holds or `maxFrames` ran; the frames run.
    int runUntil(const std::function<bool()>& done, int maxFrames);

    BattleBoard* board() const { return _board; }
    BattleScene* battleScene() const { return _battleScene; }
    ember::Scene* scene() const { return _scene; }
    int frames() const { return _frames; }
    float frameSeconds() const { return _frameSeconds; }
    std::uint64_t hash() const;

private:
    float _frameSeconds;
    ember::Scene* _scene = nullptr;
    BattleBoard* _board = nullptr;
    BattleScene* _battleScene = nullptr;
    int _frames = 0;
};
