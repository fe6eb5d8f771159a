#include "Generator.h"
namespace artgen {

void addImageGroups(std::vector<Group>&) {}
void addEffectGroups(std::vector<Group>&) {}
void addParticleGroups(std::vector<Group>&) {}
void addSoundGroups(std::vector<Group>&) {}
}
