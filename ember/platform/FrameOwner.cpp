/*
 * Holds the one installed owner pointer without owning it; null until install runs.
 */
#include "ember/platform/FrameOwner.h"

namespace ember {

namespace {

FrameOwner* s_owner = nullptr;

} // namespace

FrameOwner* FrameOwner::get()
{
    return s_owner;
}

void FrameOwner::install(FrameOwner* owner)
{
    s_owner = owner;
}

} // namespace ember
