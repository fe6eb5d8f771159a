// The title screen's cloud copy of the save slot, apart from its pop-ups:
// the screen starts a copy, then (after its progress pop-up has had a frame
// to show) calls pollCloudCopy every frame, and hears the outcome through
// CloudCopyScreen. Main thread only.
#pragma once

#include <cstdint>

enum class CloudCopyDirection
{
    kSave,
    kLoad
};

// The toasts of a failed copy.
inline constexpr std::int32_t kCloudSaveFailedText = 21338;
inline constexpr std::int32_t kCloudLoadFailedText = 21339;

// What the title screen does when a copy ends. Each call comes from inside
// pollCloudCopy, once per copy.
class CloudCopyScreen
{
public:
    virtual ~CloudCopyScreen() = default;
    // The copy is done: stop the poll, remove the event listeners and
    // replace the scene with a new title screen (0.5 s fade), which shows
    // the title sequence again. After a load the old UserData is gone: the
    // screen must not use its pointer to it again.
    virtual void cloudCopyDone() = 0;
    // Nothing was copied: stop the poll, clear the busy flag, close the
    // progress pop-up and show the toast of the text for 3 s (orange
    // (255, 180, 0), at the centre, z-order 1000). The screen stays usable.
    virtual void cloudCopyFailed(std::int32_t toastTextId) = 0;
};

// A copy is asked for. A save first drops the battle in progress (the copy
// is then the whole of the player's progress); a load leaves the slot in
// memory alone until the new file is written.
void startCloudCopy(CloudCopyDirection direction);

// One frame of the poll, by GameData::cloudState: a requested copy runs
// (it finishes inside this call); on the next frame a done copy tells the
// screen (state idle, current scene the title), and so does a failed one.
// Under way and idle: nothing.
void pollCloudCopy(CloudCopyDirection direction, CloudCopyScreen& screen);
