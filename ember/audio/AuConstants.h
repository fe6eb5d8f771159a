// Values shared by the sound engine's parts: the ids a play can return in
// place of a source, the "no buffer" id, and the names of its notifications.
#pragma once

#include <cstdint>

namespace ember::audio {

// A play that sounded returns the OpenAL source name it plays on; these two
// values (never handed out as source names) say why nothing plays.
inline constexpr uint32_t kAuSoundNotPlayed = 0x0FEEDBAB;    // not loaded, not working, or blocked
inline constexpr uint32_t kAuSourceUnavailable = 0x0FEEDFAC; // no free source, or OpenAL refused

// A buffer id (an index into the mixer's buffer table) that names nothing.
inline constexpr int kAuBufferNone = -1;

// Notifications, posted by name with no object.
inline constexpr const char* kAuN_AudioManagerInitialised = "kAuN_AudioManagerInitialised";
inline constexpr const char* kAuN_BadAlContext = "kAuN_BadAlContext";
inline constexpr const char* kAuN_AsynchLoadComplete = "kAuN_AsynchLoadComplete";


} // namespace ember::audio
