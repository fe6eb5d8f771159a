/*
 * Both functions leave the group list they are given unchanged.
 */
#include "Generator.h"
namespace artgen {



void addParticleGroups(std::vector<Group>&) {}
void addSoundGroups(std::vector<Group>&) {}
}
