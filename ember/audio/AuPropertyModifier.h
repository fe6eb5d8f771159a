// Fades, pans and pitch bends: a float property of a sound object stepped
// from a start to an end value along a curve. Whoever animates one calls
// modify() with a growing progress (for example once a frame, elapsed time
// over duration); progress 1 or more lands on the end value.
#pragma once

#include <new>

#include "ember/audio/AuLongAudioSource.h"
#include "ember/audio/AuSoundEngine.h"
#include "ember/audio/AuSoundSource.h"
#include "ember/base/Ref.h"

namespace ember::audio {

class AuFloatInterpolator
{
public:
    static constexpr int kAuInterpolationLinear = 0;
    static constexpr int kAuInterpolationSCurve = 1;
    // Rising values start slowly and rush to the end; falling ones drop fast
    // and settle slowly.
    static constexpr int kAuInterpolationExponential = 2;

    AuFloatInterpolator(int interpolationType, float start, float end);

    // The end value from progress 1 on (and for NaN); below 0 the curve goes
    // on unclamped; 0 for an unknown type.
    float interpolate(float progress) const;

    float start = 0.0f;
    float end = 0.0f;
    int interpolationType = kAuInterpolationLinear;
};

// Drives one property of a target it retains. The subclasses name the
// property and what stopping the target means.
class AuPropertyModifier : public Ref
{
public:
    ~AuPropertyModifier() override;

    // Progress below 1 writes the curve's value; 1 or more writes the end
    // value and, when asked, stops the target.
    void modify(float progress);

    float startValue() const { return _startValue; }
    void setStartValue(float value);
    float endValue() const { return _endValue; }
    void setEndValue(float value);
    int interpolationType() const { return _interpolator.interpolationType; }
    void setInterpolationType(int type) { _interpolator.interpolationType = type; }
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }
    const AuFloatInterpolator& interpolator() const { return _interpolator; }

protected:
    AuPropertyModifier(Ref* target, int interpolationType, float startValue, float endValue);

    virtual void _setTargetProperty(float value) = 0;
    virtual float _getTargetProperty() const = 0;
    virtual void _stopTarget() = 0;

private:
    AuFloatInterpolator _interpolator;
    float _startValue;
    float _endValue;
    Ref* _target;
    bool _stopTargetWhenComplete = false;
};

// One modifier per kind of target and property.
template <class Target, auto Setter, auto Getter, auto Stopper>
class AuTargetPropertyModifier : public AuPropertyModifier
{
public:
    // Autoreleased.
    static AuTargetPropertyModifier* create(Target* target, int interpolationType, float startValue, float endValue)
    {
        if (!target) return nullptr;
        auto* modifier = new (std::nothrow) AuTargetPropertyModifier(target, interpolationType, startValue, endValue);
        if (modifier) modifier->autorelease();
        return modifier;
    }

    Target* target() const { return _typedTarget; }
    float targetProperty() const { return _getTargetProperty(); }

protected:
    AuTargetPropertyModifier(Target* target, int interpolationType, float startValue, float endValue)
        : AuPropertyModifier(target, interpolationType, startValue, endValue)
        , _typedTarget(target)
    {
    }

    void _setTargetProperty(float value) override { (_typedTarget->*Setter)(value); }
    float _getTargetProperty() const override { return (_typedTarget->*Getter)(); }
    void _stopTarget() override { (_typedTarget->*Stopper)(); }

private:
    Target* _typedTarget; // retained by the base
};

using AuSoundSourceFader =
    AuTargetPropertyModifier<AuSoundSource, &AuSoundSource::setGain, &AuSoundSource::gain, &AuSoundSource::stop>;
using AuSoundSourcePanner =
    AuTargetPropertyModifier<AuSoundSource, &AuSoundSource::setPan, &AuSoundSource::pan, &AuSoundSource::stop>;
using AuSoundSourcePitchBender =
    AuTargetPropertyModifier<AuSoundSource, &AuSoundSource::setPitch, &AuSoundSource::pitch, &AuSoundSource::stop>;
using AuSoundEngineFader = AuTargetPropertyModifier<AuSoundEngine, &AuSoundEngine::setMasterGain,
                                                    &AuSoundEngine::masterGain, &AuSoundEngine::stopAllSounds>;
// Completing a music fade pauses the music: it can be resumed.
using AuLongAudioSourceFader = AuTargetPropertyModifier<AuLongAudioSource, &AuLongAudioSource::setVolume,
                                                        &AuLongAudioSource::volume, &AuLongAudioSource::pause>;

} // namespace ember::audio
