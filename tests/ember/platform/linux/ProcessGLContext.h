#pragma once

#include <cstdlib>
#include <string>

#include "ember/platform/linux/HeadlessGLContext.h"

namespace ember::test {

// One offscreen GL ES context, 96 × 64 pixels, for the whole test process:
// tearing the display down unloads Mesa's driver, whose last few
// allocations the leak checker would then report. Null when there is none.
inline HeadlessGLContext* processGLContext(std::string* error)
{
    static std::string reason;
    static HeadlessGLContext* context = [] {
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        return HeadlessGLContext::create(96, 64, &reason).release();
    }();
    if (!context && error) *error = reason;
    return context;
}

} // namespace ember::test
