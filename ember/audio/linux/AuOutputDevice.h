// The OpenAL device the sound engine mixes into. The effect mixer opens it and
// each music player adds a context of its own on it, so that the effects'
// master gain (the mixer's listener gain) leaves the music alone. The system
// device plays through the machine's sound server; the loopback device mixes
// only when asked, so tests and tools can read exactly what was mixed.
#pragma once

#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace ember::audio {

class AuOutputDevice
{
public:
    enum class Kind
    {
        System,
        Loopback,
        None // no output at all, as on a machine without sound
    };

    // Applies to devices opened afterwards; a new choice is said anew in the
    // log when it finds no device.
    static void setKind(Kind kind);
    static Kind kind();

    // Opens a device mixing at `frequency` Hz; null when there is none (said
    // once per run in the log: the engine then stays silent).
    static std::shared_ptr<AuOutputDevice> open(int frequency);

    ~AuOutputDevice();
    AuOutputDevice(const AuOutputDevice&) = delete;
    AuOutputDevice& operator=(const AuOutputDevice&) = delete;

    ALCdevice* device() const { return _device; }
    int frequency() const { return _frequency; }
    bool isLoopback() const { return _loopback; }

    // A new context on this device; null when OpenAL refuses one. The caller
    // destroys it before letting go of the device.
    ALCcontext* createContext() const;

    // Loopback devices only: mixes `frames` frames of interleaved stereo
    // 16-bit samples into `samples`. False for a system device.
    bool render(int16_t* samples, int frames);

    // Output stops while the audio session is inactive, as it does on a
    // device whose session was deactivated.
    void pause();
    void resume();

private:
    AuOutputDevice(ALCdevice* device, bool loopback, int frequency);

    ALCdevice* _device;
    bool _loopback;
    int _frequency;
    std::atomic<bool> _paused{false};
    std::vector<ALCint> _attributes;
};

} // namespace ember::audio
