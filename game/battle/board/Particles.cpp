// Particle effects on the board and the budget of counted ones.
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ParticleSystem.h"
#include "game/battle/board/BattleBoard.h"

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
    node->runAction(ember::Sequence::create(ember::DelayTime::create(1.0f),
                                            ember::CallFunc::create([node] { node->removeFromParent(); })));
    // A particle gives its place back once, and only one that took a place.
    if (countedParticles.contains(node)) {
        countedParticles.eraseObject(node);
        if (liveParticleCount > 0) --liveParticleCount;
    }
    particles.eraseObject(node);
}
