/*
 * Keeps one process-wide host pointer, which install replaces and get hands out.
 */
#include "ember/renderer/RenderHost.h"

namespace ember {

namespace {

RenderHost* s_host = nullptr;

} // namespace

RenderHost* RenderHost::get()
{
    return s_host;
}

void RenderHost::install(RenderHost* host)
{
    s_host = host;
}

} // namespace ember
