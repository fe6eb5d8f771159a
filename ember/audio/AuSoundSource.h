// A handle on one source of the mixer, reserved for the handle's whole life:
// the source group skips it until the handle is destroyed. For sounds whose
// pitch, pan or gain change while they play.
#pragma once

#include <AL/al.h>

#include "ember/audio/AuAudioInterrupt.h"

namespace ember::audio {

class AuSoundEngine;

class AuSoundSource : public AuAudioInterruptProtocol, public AuAudioTransportProtocol
{
public:
    ~AuSoundSource() override;

    float pitch() const;
    void setPitch(float pitch);
    // While muted, the gain that unmuting restores.
    float gain() const;
    void setGain(float gain);
    // The x position on the listener's axis, 0 in the centre.
    float pan() const;
    void setPan(float pan);
    bool looping() const;
    void setLooping(bool looping);
    bool isPlaying() const;

    // The buffer id attached; setting one attaches that buffer.
    int soundId() const { return _soundId; }
    void setSoundId(int soundId);
    float durationInSeconds() const;

    // Plays only while enabled; false on an OpenAL error.
    bool play() override;
    bool pause() override;
    bool stop() override;
    // Back to the initial, stopped state.
    bool rewind() override;

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling stops the sound.
    void setEnabled(bool enabled) override;

    // The OpenAL error of the last operation.
    int lastError() const { return _lastError; }
    ALuint sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }

private:
    friend class AuSoundEngine;

    // Made by the mixer only; retains it, so it outlives every handle.
    AuSoundSource(ALuint sourceId, int sourceIndex, AuSoundEngine* engine);
    bool recordError() const;

    mutable int _lastError = AL_NO_ERROR;
    ALuint _sourceId;
    int _sourceIndex;
    AuSoundEngine* _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;
};

} // namespace ember::audio
