/*
 * Opens and owns one OpenAL device, either the system's or a loopback one that mixes on request.
 * open() picks by the process-wide kind and registers the result with the audio session, which
 * from then on pauses and resumes it until the destructor unregisters it. Contexts made here share
 * the attribute list built in the constructor.
 */
#include "ember/audio/linux/AuOutputDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <algorithm>
#include <atomic>

#include "ember/audio/linux/AuAudioSession.h"
#include "ember/base/Log.h"

namespace ember::audio {

namespace {

// Atomic, so the kind can be set on one thread while another opens a device.
std::atomic<AuOutputDevice::Kind> g_kind{AuOutputDevice::Kind::System};
std::atomic<bool> g_missingDeviceLogged{false};

} // namespace

void AuOutputDevice::setKind(Kind kind)
{
    g_kind.store(kind);
    // Lets the next failed open write its log line again.
    g_missingDeviceLogged.store(false);
}

AuOutputDevice::Kind AuOutputDevice::kind()
{
    return g_kind.load();
}

std::shared_ptr<AuOutputDevice> AuOutputDevice::open(int frequency)
{
    const Kind chosen = kind();
    const bool loopback = chosen == Kind::Loopback;
    // Stays null for Kind::None, which then takes the same path as a machine without sound.
    ALCdevice* device = nullptr;
    if (loopback) device = alcLoopbackOpenDeviceSOFT(nullptr);
    else if (chosen == Kind::System) device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        // Servers and CI have no sound device; the game must run on regardless.
        if (!g_missingDeviceLogged.exchange(true))
            log("audio: no sound device could be opened; sound stays silent");
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not call.
    std::shared_ptr<AuOutputDevice> output(new AuOutputDevice(device, loopback, frequency));
    AuAudioSession::sharedInstance().addOutput(output.get());
    return output;
}

AuOutputDevice::AuOutputDevice(ALCdevice* device, bool loopback, int frequency)
    : _device(device)
    , _loopback(loopback)
    , _frequency(frequency)
{
    _attributes = {ALC_FREQUENCY, frequency};
    if (loopback) {
        // A loopback device has no format of its own: the renderer's is given.
        _attributes.insert(_attributes.end(),
                           {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
    }
    // OpenAL reads the attributes as key and value pairs up to a terminating 0.
    _attributes.push_back(0);
}

AuOutputDevice::~AuOutputDevice()
{
    // Unregistered before closing, so the session cannot pause or resume a closed device.
    AuAudioSession::sharedInstance().removeOutput(this);
    alcCloseDevice(_device);
}

ALCcontext* AuOutputDevice::createContext() const
{
    return alcCreateContext(_device, _attributes.data());
}

bool AuOutputDevice::render(int16_t* samples, int frames)
{
    // A frame is two 16-bit samples, so 512 frames need room for 1024 values in samples.
    if (!_loopback || frames <= 0) return false;
    // A paused device mixes nothing and its sources do not move on.
    if (_paused) std::fill_n(samples, std::size_t(frames) * 2, int16_t(0));
    else alcRenderSamplesSOFT(_device, samples, frames);
    return true;
}

void AuOutputDevice::pause()
{
    _paused = true;
    // A loopback device mixes only inside render(), so there the flag alone is enough.
    if (!_loopback) alcDevicePauseSOFT(_device);
}

void AuOutputDevice::resume()
{
    _paused = false;
    if (!_loopback) alcDeviceResumeSOFT(_device);
}

} // namespace ember::audio
