/*
 * Keeps the screen density and the wish to stay awake in file-level variables shared by the whole
 * process, and forwards accelerometer calls to the current AccelerometerSource when there is one.
 */
#include "ember/platform/Device.h"

#include "ember/platform/AccelerometerSource.h"
#include "ember/platform/DevicePlatform.h"

namespace ember {

namespace {
constexpr int kDPIUnknown = -1;
int s_dpi = kDPIUnknown;
bool s_keepScreenOn = false;
Device::KeepScreenOnHandler s_keepScreenOnHandler;
} // namespace

int Device::getDPI()
{
    if (s_dpi == kDPIUnknown) s_dpi = device_platform::defaultDPI();
    return s_dpi;
}

void Device::setDPI(int dpi)
{
    // Storing the unknown marker makes the next getDPI ask the platform again.
    s_dpi = dpi > 0 ? dpi : kDPIUnknown;
}

void Device::setAccelerometerEnabled(bool enabled)
{
    // Without a source the call is dropped, not kept for later.
    if (AccelerometerSource* source = AccelerometerSource::getInstance()) source->setEnabled(enabled);
}

void Device::setAccelerometerInterval(float interval)
{
    if (AccelerometerSource* source = AccelerometerSource::getInstance()) source->setInterval(interval);
}

void Device::setKeepScreenOn(bool keepScreenOn)
{
    // Stored first, so a handler that calls getKeepScreenOn sees the new value.
    s_keepScreenOn = keepScreenOn;
    if (s_keepScreenOnHandler) s_keepScreenOnHandler(s_keepScreenOn);
}

bool Device::getKeepScreenOn()
{
    return s_keepScreenOn;
}

void Device::setKeepScreenOnHandler(KeepScreenOnHandler handler)
{
    s_keepScreenOnHandler = std::move(handler);
    if (s_keepScreenOnHandler) s_keepScreenOnHandler(s_keepScreenOn);
}

} // namespace ember
