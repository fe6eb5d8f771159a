/*
 * Turns a progress value into a property value and writes it to a retained target through hooks
 * the subclass supplies. The interpolator shapes the values below progress 1; from there on the
 * modifier writes the end value itself and may stop the target.
 */
#include "ember/audio/AuPropertyModifier.h"

#include <cmath>

namespace ember::audio {

AuFloatInterpolator::AuFloatInterpolator(int interpolationType, float start, float end)
    : start(start)
    , end(end)
    , interpolationType(interpolationType)
{
}

float AuFloatInterpolator::interpolate(float progress) const
{
    if (!(progress < 1.0f)) return end;
    const float range = end - start;
    switch (interpolationType) {
    case kAuInterpolationLinear: return start + range * progress;
    case kAuInterpolationSCurve: {
        const double t = progress;
        // A quarter of the way in, this gives 0.0625 * 2.5 = 0.156 of the range.
        return start + static_cast<float>(t * t * (3.0 - 2.0 * t) * range);
    }
    case kAuInterpolationExponential:
        if (end > start) {
            // Progress 0 is handled apart because 2^-10 - 0.001 is slightly negative, which would
            // begin the fade just below its start value.
            const float rise = progress == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (progress - 1.0f)) - 0.001f;
            return start + range * rise;
        }
        // Halfway, 1 - 2^-5 = 0.969 of the drop is already done.
        return start + range * (1.0f - std::pow(2.0f, -10.0f * progress));
    default: return 0.0f;
    }
}

AuPropertyModifier::AuPropertyModifier(Ref* target, int interpolationType, float startValue, float endValue)
    : _interpolator(interpolationType, startValue, endValue)
    , _startValue(startValue)
    , _endValue(endValue)
    , _target(target)
{
    _target->retain();
}

AuPropertyModifier::~AuPropertyModifier()
{
    _target->release();
}

void AuPropertyModifier::setStartValue(float value)
{
    _startValue = value;
    _interpolator.start = value;
}

void AuPropertyModifier::setEndValue(float value)
{
    // Both copies must change together: the curve reads the interpolator's, completion writes this
    // one.
    _endValue = value;
    _interpolator.end = value;
}

void AuPropertyModifier::modify(float progress)
{
    if (progress < 1.0f) {
        _setTargetProperty(_interpolator.interpolate(progress));
        return;
    }
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) _stopTarget();
}

} // namespace ember::audio
