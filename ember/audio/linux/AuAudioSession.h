// Stand-in for the phone's audio session: a category, an active state, the
// question whether other audio is playing, the output route, and
// interruptions (a call, an alarm). Nothing on Linux interrupts by itself:
// the game reports its window's minimise and restore as an interruption's
// begin and end, and tests drive every part of it directly.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ember::audio {

class AuOutputDevice;

enum class AuSessionCategory
{
    Ambient,     // mixes with other audio
    SoloAmbient, // silences other audio
    Playback,
    PlayAndRecord
};

class AuAudioSession
{
public:
    // Told of interruptions; the audio manager is the session's delegate.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void beginInterruption() = 0;
        virtual void endInterruption() = 0;
    };
    using InterruptionListener = std::function<void(bool began)>;

    static AuAudioSession& sharedInstance();

    void setDelegate(Delegate* delegate);
    Delegate* delegate() const { return _delegate; }

    bool setCategory(AuSessionCategory category);
    AuSessionCategory category() const { return _category; }

    // An inactive session has no output: every open device is paused. False
    // (and no change) while a refusal set by refuseActivation is pending.
    bool setActive(bool active);
    bool isActive() const { return _active; }

    bool isOtherAudioPlaying() const { return _otherAudioPlaying; }
    // The name of the output route; empty when there is none.
    const std::string& currentRoute() const { return _route; }

    // An interruption tells the delegate, then every listener (the music
    // players); a begin while interrupted, or an end without a begin, is
    // ignored.
    void beginInterruption();
    void endInterruption();
    bool isInterrupted() const { return _interrupted; }
    int addInterruptionListener(InterruptionListener listener);
    void removeInterruptionListener(int token);

    // Facts only the platform knows; Linux has none, so they are set here.
    void setOtherAudioPlaying(bool playing) { _otherAudioPlaying = playing; }
    void setCurrentRoute(const std::string& route) { _route = route; }
    // The next `times` activations fail, as a busy session's do.
    void refuseActivation(int times) { _refusedActivations = times; }

    // Devices register themselves so that deactivation can silence them.
    void addOutput(AuOutputDevice* output);
    void removeOutput(AuOutputDevice* output);

    // Back to the state at start-up (for tests): active, ambient, not
    // interrupted, no other audio, the default route, no refusals. The
    // delegate, listeners and outputs stay.
    void reset();

private:
    AuAudioSession() = default;

    struct Listener
    {
        int token;
        InterruptionListener callback;
    };

    Delegate* _delegate = nullptr;
    AuSessionCategory _category = AuSessionCategory::SoloAmbient;
    bool _active = true;
    bool _interrupted = false;
    bool _otherAudioPlaying = false;
    int _refusedActivations = 0;
    std::string _route = "Speaker";
    std::vector<Listener> _listeners;
    int _nextToken = 1;

    std::mutex _outputsMutex;
    std::vector<AuOutputDevice*> _outputs;
};

} // namespace ember::audio
