// The effect mixer: opens OpenAL, keeps a table of sound buffers (whole
// decoded sounds, indexed by buffer id) and up to 32 OpenAL sources handed
// out in turn by source groups, and plays a buffer on a source. By default
// there is one group (0) holding every source, so the 33rd effect that starts
// while 32 still sound cuts the one that started longest ago.
//
// Main thread only, except the buffer loads, which may also run on the
// background loader under the loading lock.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ember/audio/AuAudioInterrupt.h"

namespace ember::audio {

class AuOutputDevice;
class AuSoundSource;

// One file to load into one buffer id in the background.
struct AuBufferLoadRequest
{
    int soundId;
    std::string filePath;
};

class AuSoundEngine : public AuAudioInterruptProtocol
{
public:
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferGrowth = 16;
    // Ids come from the buffer manager one by one; an id far beyond would
    // only ask OpenAL for millions of buffers.
    static constexpr int kMaxBufferTotal = 1 << 16;
    static constexpr float kDefaultMixerSampleRate = 44100.0f;

    // States of a buffer-table entry.
    static constexpr int kAuBufferEmpty = 0;
    static constexpr int kAuBufferLoaded = 1;
    static constexpr int kAuBufferFailed = 2;

    // The mixing rate of mixers created afterwards (44100 Hz until set).
    static void setMixerSampleRate(float hertz);

    // A new mixer with OpenAL set up (autoreleased). Without a sound device it
    // still exists, not functioning: plays return kAuSoundNotPlayed.
    static AuSoundEngine* create();

    // A mixer without a device tries to open one again before a buffer load,
    // but no sooner than this after its last try: each try parses the sound
    // system's configuration and fills the log with the libraries' errors,
    // and a machine without sound would otherwise try at every sound loaded.
    static constexpr std::chrono::seconds kDeviceRetryInterval{120};
    // Where mixers read the time for their tries (the steady clock when
    // empty), so that tests drive it.
    using Clock = std::chrono::steady_clock;
    static void setTimeSource(std::function<Clock::time_point()> source);
    ~AuSoundEngine() override;

    // --- effects ------------------------------------------------------------
    // Plays the buffer on a source of the group; returns the source name, or
    // kAuSoundNotPlayed / kAuSourceUnavailable. Pitch, pan (an x position,
    // 0 in the centre) and gain go to OpenAL as they are.
    uint32_t playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    // An object holding one source of the group for its whole life, with the
    // buffer attached; null when there is none (autoreleased).
    AuSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    // Act on one of this mixer's sources by name; other names do nothing.
    void stopSound(uint32_t sourceId);
    void pauseSound(uint32_t sourceId);
    // Plays the source again only when it is paused.
    void resumeSound(uint32_t sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();

    // --- source groups ------------------------------------------------------
    // Replaces the groups: group i gets the next sizes[i] sources. Sizes that
    // are negative or together exceed the source table are refused (false,
    // groups unchanged).
    bool defineSourceGroups(const std::vector<int>& sizes);
    void stopSourceGroup(int sourceGroupId);
    // A non-interruptible group never cuts a sound that is still playing.
    void setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible);
    // "Enabled" switches the group's block on: true stops the group's sounds
    // and refuses its plays until called with false. sourceGroupEnabled
    // answers whether the block is on (false for a group that does not exist).
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;
    size_t sourceGroupTotal() const { return _sourceGroups.size(); }

    // --- master gain, mute, enable -------------------------------------------
    // The listener gain; while muted, the gain that unmuting restores.
    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling stops every sound; plays return kAuSoundNotPlayed meanwhile.
    void setEnabled(bool enabled) override;

    // --- state -----------------------------------------------------------------
    ALCcontext* openALContext() const { return _context; }
    const std::shared_ptr<AuOutputDevice>& outputDevice() const { return _output; }
    int lastErrorCode() const { return _lastErrorCode.load(); }
    bool functioning() const { return _functioning; }
    bool getGainWorks() const { return _getGainWorks; }
    int sourceTotal() const { return _sourceTotal; }
    float asynchLoadProgress() const { return _asynchLoadProgress.load(); }
    void setAsynchLoadProgress(float progress) { _asynchLoadProgress.store(progress); }

    // --- buffers ------------------------------------------------------------
    // Reads the file and stores its sound under the id; true on success.
    bool loadBuffer(int soundId, const std::string& filePath);
    // Stores PCM data (OpenAL keeps its own copy) under the id; the table
    // grows to fit the id. Null data marks the entry failed.
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, int sizeInBytes, int frequency);
    // Detaches the buffer from every source and gives the entry a fresh,
    // empty OpenAL buffer.
    bool unloadBuffer(int soundId);
    // Loads the files on a background thread, then posts
    // kAuN_AsynchLoadComplete there. A load started while another runs waits
    // for it first.
    void loadBuffersAsynchronously(std::vector<AuBufferLoadRequest> requests);
    // True for an id of the table whose buffer is loaded.
    bool validateBufferId(int soundId) const;
    // Of a loaded buffer; -1 (or -1.0) otherwise.
    float bufferDurationInSeconds(int soundId) const;
    int bufferSizeInBytes(int soundId) const;
    int bufferFrequencyInHertz(int soundId) const;
    int bufferTotal() const;
    int bufferLoadState(int soundId) const;

private:
    friend class AuSoundSource;

    struct BufferInfo
    {
        ALuint bufferId = 0;
        int loadState = kAuBufferEmpty;
        ALenum format = 0;
        int sizeInBytes = 0;
        int frequency = 0;
    };
    struct SourceInfo
    {
        bool usable = false;
        ALuint sourceId = 0;
        ALuint attachedBufferId = 0;
    };
    struct SourceGroup
    {
        int startIndex = 0;
        int currentIndex = 0;
        bool playBlocked = false;
        bool nonInterruptible = false;
        // Source index << 1, bit 0 set while an AuSoundSource holds it.
        std::vector<int> sourceStatuses;
    };

    AuSoundEngine();

    bool _initOpenAL();
    void _lazyInitOpenAL();
    void _generateSources();
    void _generateBuffers(int first, int last);
    bool _resizeBuffers(int count);
    void _testGetGain();
    bool _setUpSourceGroups(const std::vector<int>& sizes);
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    void _lockSource(int sourceIndex, bool lock);
    bool _soundSourceAttachToBuffer(AuSoundSource* source, int soundId);
    void _soundSourcePreRelease(AuSoundSource* source);
    void _postBadContextIfNoneCurrent();
    bool _isOwnSource(ALuint sourceId) const;

    std::vector<BufferInfo> _buffers;
    std::array<SourceInfo, kMaxSources> _sources{};
    std::vector<SourceGroup> _sourceGroups;
    std::shared_ptr<AuOutputDevice> _output;
    ALCcontext* _context = nullptr;
    float _preMuteGain = 1.0f;
    // Buffer loads (and table reads) from the main thread and the background
    // loader; recursive because a load unloads the entry it replaces.
    mutable std::recursive_mutex _mutexBufferLoad;
    bool _mute = false;
    bool _enabled = true;
    std::atomic<int> _lastErrorCode{AL_NO_ERROR};
    bool _functioning = false;
    // The last try at opening a device, while none is open.
    bool _deviceTried = false;
    Clock::time_point _lastDeviceTry;
    std::atomic<float> _asynchLoadProgress{0.0f};
    bool _getGainWorks = false;
    int _sourceTotal = 0;
    std::thread _asynchLoader;
};

} // namespace ember::audio
