// Particles on the board and their budget (see the header).
#include "game/battle/board/Particles.h"

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ParticleSystem.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"

// A counted particle enters countedParticles as the count goes up; that entry is what later
// entitles it to give the place back.
ember::Node* BattleBoard::startParticle(const std::string& fileName, const ember::Vec2& position,
                                        std::int32_t zOrder, bool counted)
{
    ember::Node* particle = art.particle(fileName);
    particle->setPosition(position);
    addChild(particle, zOrder);
    particles.pushBack(particle);
    if (counted) {
        ++liveParticleCount;
        countedParticles.pushBack(particle);
    }
    return particle;
}

void BattleBoard::removeParticle(ember::Node* node)
{
    if (!node) return;
    if (auto* system = dynamic_cast<ember::ParticleSystem*>(node)) system->stopSystem();
    // The node stays on the board for another second, so what it has already emitted can die away.
    // Its place in the budget and in the list is freed at once, without waiting for that.
    node->runAction(ember::Sequence::create(ember::DelayTime::create(1.0f),
                                            ember::CallFunc::create([node] { node->removeFromParent(); })));
    releaseParticlePlace(node);
    particles.eraseObject(node);
}

void BattleBoard::releaseParticlePlace(ember::Node* node)
{
    // A particle gives its place back once, and only one that took a place.
    if (!node || !countedParticles.contains(node)) return;
    countedParticles.eraseObject(node);
    // Stops at zero, so the count cannot go negative.
    if (liveParticleCount > 0) --liveParticleCount;
}

ember::Node* spawnParticle(BattleBoard& board, const std::string& file, const ember::Vec2& at, int zOrder,
                           ParticleBudget budget)
{
    // Only capped particles are refused. Uncapped ones can push the count past the budget, and
    // capped ones then wait until it has fallen below again.
    if (budget == ParticleBudget::Capped && board.liveParticleCount >= kParticleBudget) return nullptr;
    return board.startParticle(file, at, zOrder, budget != ParticleBudget::Uncounted);
}

ember::FiniteTimeAction* particleFinish(BattleBoard& board)
{
    // The callback gets the node whose sequence it ends, so no particle has to be captured. The
    // board is held by reference and must outlive the action.
    return ember::CallFuncN::create([&board](ember::Node* node) { board.removeParticle(node); });
}

ember::Node* particleFor(BattleBoard& board, const std::string& file, const ember::Vec2& at, int zOrder,
                         ParticleBudget budget, float seconds)
{
    ember::Node* particle = spawnParticle(board, file, at, zOrder, budget);
    if (particle)
        particle->runAction(
            ember::Sequence::create(ember::DelayTime::create(seconds), particleFinish(board)));
    return particle;
}

ember::Node* particleFading(BattleBoard& board, const std::string& file, const ember::Vec2& at, int zOrder,
                            ParticleBudget budget, float seconds)
{
    ember::Node* particle = spawnParticle(board, file, at, zOrder, budget);
    // The place stays taken for the whole fade; removeParticle frees it only at the end.
    if (particle)
        particle->runAction(ember::Sequence::create(ember::FadeOut::create(seconds), particleFinish(board)));
    return particle;
}
