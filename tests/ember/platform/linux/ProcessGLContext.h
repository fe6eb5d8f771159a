#pragma once

#include <string>

#include "support/HeadlessGL.h"

namespace ember::test {

// The offscreen GL ES context of the view tests, 96 × 64 pixels.
inline HeadlessGLContext* processGLContext(std::string* error)
{
    return headlessGLContext(96, 64, error);
}

} // namespace ember::test
