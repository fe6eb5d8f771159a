// What sound objects share: mute and enable switches that a group can fan
// out (AuAudioInterruptProtocol), and the transport of one playing sound
// (AuAudioTransportProtocol).
#pragma once

#include <vector>

#include "ember/base/Ref.h"

namespace ember::audio {

// Reference counted, so that groups and fades can hold what they drive.
class AuAudioInterruptProtocol : public Ref
{
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

class AuAudioTransportProtocol
{
public:
    virtual ~AuAudioTransportProtocol() = default;
    // Each returns whether it worked.
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

// Passes mute and enable changes on to every target it holds (retained).
class AuAudioInterruptTargetGroup : public AuAudioInterruptProtocol
{
public:
    static AuAudioInterruptTargetGroup* create();
    ~AuAudioInterruptTargetGroup() override;

    // The target takes the group's current mute and enabled values.
    void addAudioInterruptTarget(AuAudioInterruptProtocol* target);
    // Removes that very object.
    void removeAudioInterruptTarget(AuAudioInterruptProtocol* target);

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

private:
    AuAudioInterruptTargetGroup();

    bool _mute = false;
    bool _enabled = true;
    std::vector<AuAudioInterruptProtocol*> _children;
};

} // namespace ember::audio
