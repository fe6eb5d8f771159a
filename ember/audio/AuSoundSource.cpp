/*
 * Wraps one OpenAL source: pitch, pan, looping and playback go straight to AL, and each
 * operation's error lands in _lastError. Attaching a buffer and finding its length go through the
 * engine, which is retained from construction to destruction. Mute is built from gain: the real
 * gain drops to zero while _preMuteGain holds the value to put back.
 */
#include "ember/audio/AuSoundSource.h"

#include <AL/alc.h>

#include "ember/audio/AuConstants.h"
#include "ember/audio/AuNotificationCenter.h"
#include "ember/audio/AuSoundEngine.h"

namespace ember::audio {

AuSoundSource::AuSoundSource(ALuint sourceId, int sourceIndex, AuSoundEngine* engine)
    : _sourceId(sourceId)
    , _sourceIndex(sourceIndex)
    , _engine(engine)
{
    _engine->retain();
    // _mute is still false here, so this reads the source's real gain.
    _preMuteGain = gain();
}

AuSoundSource::~AuSoundSource()
{
    // The engine is told before its reference is dropped, since that release could be the last
    // one.
    _engine->_soundSourcePreRelease(this);
    _engine->release();
}

bool AuSoundSource::recordError() const
{
    // alGetError clears the flag as it reads it, so it is fetched once and the stored copy is
    // compared.
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

float AuSoundSource::pitch() const
{
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    recordError();
    return value;
}

void AuSoundSource::setPitch(float pitch)
{
    alSourcef(_sourceId, AL_PITCH, pitch);
    recordError();
}

float AuSoundSource::gain() const
{
    if (_mute) return _preMuteGain;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    recordError();
    return value;
}

void AuSoundSource::setGain(float gain)
{
    // A muted source stays at zero in OpenAL; the new value waits for setMute(false).
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    recordError();
}

float AuSoundSource::pan() const
{
    ALfloat position[3] = {0.0f, 0.0f, 0.0f};
    alGetSourcefv(_sourceId, AL_POSITION, position);
    recordError();
    return position[0];
}

void AuSoundSource::setPan(float pan)
{
    const ALfloat position[3] = {pan, 0.0f, 0.0f};
    alSourcefv(_sourceId, AL_POSITION, position);
    recordError();
}

bool AuSoundSource::looping() const
{
    ALint value = AL_FALSE;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    recordError();
    return value != AL_FALSE;
}

void AuSoundSource::setLooping(bool looping)
{
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    recordError();
}

bool AuSoundSource::isPlaying() const
{
    ALint state = AL_INITIAL;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    recordError();
    return state == AL_PLAYING;
}

void AuSoundSource::setSoundId(int soundId)
{
    _engine->_soundSourceAttachToBuffer(this, soundId);
}

float AuSoundSource::durationInSeconds() const
{
    return _engine->bufferDurationInSeconds(_soundId);
}

bool AuSoundSource::play()
{
    if (!_enabled) return false;
    alSourcePlay(_sourceId);
    if (recordError()) return true;
    if (alcGetCurrentContext() == nullptr) AuNotificationCenter::defaultCenter().post(kAuN_BadAlContext);
    return false;
}

bool AuSoundSource::pause()
{
    alSourcePause(_sourceId);
    return recordError();
}

bool AuSoundSource::stop()
{
    alSourceStop(_sourceId);
    return recordError();
}

bool AuSoundSource::rewind()
{
    alSourceRewind(_sourceId);
    return recordError();
}

void AuSoundSource::setMute(bool mute)
{
    // Without this, muting twice would send the 0 below into _preMuteGain and lose the saved gain.
    if (mute == _mute) return;
    if (mute) {
        _preMuteGain = gain();
        // Must come before _mute is set, because setGain() on a muted source changes only
        // _preMuteGain.
        setGain(0.0f);
        _mute = true;
    } else {
        // Cleared first, so that setGain() reaches OpenAL again.
        _mute = false;
        setGain(_preMuteGain);
    }
}

void AuSoundSource::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Enabling again does not restart the sound.
    if (!enabled) stop();
}

} // namespace ember::audio
