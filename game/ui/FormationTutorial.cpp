/*
 * Keeps the one registered factory in a function-local static, which is built on first use,
 * however early that comes.
 */
#include "game/ui/FormationTutorial.h"

namespace {

FormationTutorialFactory& factory()
{
    static FormationTutorialFactory registered;
    return registered;
}

} // namespace

void setFormationTutorialFactory(FormationTutorialFactory made)
{
    factory() = std::move(made);
}

FormationTutorial* createFormationTutorial()
{
    return factory() ? factory()() : nullptr;
}
