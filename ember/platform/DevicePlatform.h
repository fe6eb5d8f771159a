// What Device needs from the platform layer.
#pragma once

namespace ember::device_platform {

// The screen density to report before the window layer knows better.
int defaultDPI();

} // namespace ember::device_platform
