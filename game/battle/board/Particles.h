// Particles on the board and the budget of kParticleBudget live ones that
// counted particles share. A particle ends through the board's
// removeParticle: it stops emitting, goes a second later, and gives its
// place in the budget back once.
#pragma once

#include <string>

#include "ember/math/Vec2.h"

namespace ember {
class FiniteTimeAction;
class Node;
} // namespace ember

class BattleBoard;

// How a particle stands to the budget: a capped one is made only below the
// budget and takes a place; an uncapped one is always made and takes a
// place; an uncounted one is always made and takes none (so its finish
// gives none back).
enum class ParticleBudget
{
    Capped,
    Uncapped,
    Uncounted,
};

// A particle on the board and in its particle list; null only for a capped
// one over budget. The caller runs its sequence, ending in particleFinish.
ember::Node* spawnParticle(BattleBoard& board, const std::string& file, const ember::Vec2& at, int zOrder,
                           ParticleBudget budget);
// The last step of every particle's sequence.
ember::FiniteTimeAction* particleFinish(BattleBoard& board);
// A particle that waits (or fades out) for fixed seconds and then finishes;
// null when a capped one found the budget full.
ember::Node* particleFor(BattleBoard& board, const std::string& file, const ember::Vec2& at, int zOrder,
                         ParticleBudget budget, float seconds);
ember::Node* particleFading(BattleBoard& board, const std::string& file, const ember::Vec2& at, int zOrder,
                            ParticleBudget budget, float seconds);
