// The dungeon gate's hire board: three candidates drawn when the gate is
// built, each on a board with a bubble of name, class and hire cost below
// it and a speech bubble above. A tap selects one (a pulsing cursor and a
// glow, the unit comes alive); the gate's hire button or a tap on the
// cursor asks the gate to confirm, and a hired candidate leaves the board.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "ember/2d/Layer.h"
#include "ember/base/Vector.h"
#include "game/model/GameRandom.h"
#include "game/model/Unit.h"
#include "game/ui/BoardArt.h"

namespace ember {
class MenuItem;
class Sprite;
}

class DungeonGateScene;
class GameData;
class UserData;

inline constexpr int kHireCandidates = 3;

class HireUnitLayer : public ember::Layer
{
public:
    // Candidates drawn from the game's random source, or from `draw`.
    static HireUnitLayer* create();
    static HireUnitLayer* create(const UniformDraw& draw);
    ~HireUnitLayer() override;
    bool init() override;

    // A tap at a point of the panel; always taken.
    bool onTouch(const ember::Vec2& location);
    void resetSelection();
    // After a hire: the selected candidate leaves the board.
    void removeHiredCandidate();
    // Asks the gate to confirm the hire of the selected candidate.
    void onHireButton(ember::Ref* sender);

    // What the selected candidate costs to hire.
    std::int32_t selectedHireCost() const;

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    DungeonGateScene* gate = nullptr;
    ember::MenuItem* cursor = nullptr;
    ember::Sprite* glow = nullptr;
    std::array<ember::Node*, kHireCandidates> speechLabels{};
    std::array<ember::Node*, kHireCandidates> classLabels{};
    std::array<ember::Node*, kHireCandidates> nameLabels{};
    std::array<ember::Node*, kHireCandidates> costLabels{};
    std::array<ember::Sprite*, kHireCandidates> speechBubbles{};
    std::array<ember::Sprite*, kHireCandidates> infoBubbles{};
    // The candidates still on the board; each one's unit id is its slot.
    ember::Vector<Unit*> candidates;
    Unit* selected = nullptr;

private:
    explicit HireUnitLayer(UniformDraw draw) : _draw(std::move(draw)) {}

    void buildCursor();
    void addCandidate(int slot);
    void hideCursor();
    void standAll();

    UniformDraw _draw;
    BoardArt _art{BoardArt::Mode::Full, "hire board"};
};
