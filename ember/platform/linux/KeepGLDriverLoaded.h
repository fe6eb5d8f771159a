#pragma once

#include <string>
#include <vector>

namespace ember {

// The GL drivers mapped into this process (Mesa's "dri/*_dri.so"), by path.
std::vector<std::string> loadedGLDrivers();

// Keeps the GL drivers now mapped into the process loaded until it exits.
// Closing a window's display unloads the driver while it still holds blocks
// in its own globals; the leak check at exit then finds them unreachable
// and reports them (with Mesa 22.3.6-1+deb12u2, two blocks of 56 bytes,
// charged to the program for want of a module to name), so every sanitized
// program quit by hand would end in a leak report and exit status 1. Kept
// loaded, the driver's globals still hold them. It costs nothing else: the
// driver is needed until the window closes, and the window closes as the
// program ends.
void keepGLDriverLoaded();

} // namespace ember
