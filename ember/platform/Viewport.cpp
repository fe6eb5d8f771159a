/*
 * Holds one process-wide default viewport; getDefault returns a reference, so later setDefault
 * calls show through.
 */
#include "ember/platform/Viewport.h"

namespace ember {

namespace {

Viewport s_defaultViewport;

} // namespace

const Viewport& Viewport::getDefault()
{
    return s_defaultViewport;
}

void Viewport::setDefault(const Viewport& viewport)
{
    s_defaultViewport = viewport;
}

} // namespace ember
