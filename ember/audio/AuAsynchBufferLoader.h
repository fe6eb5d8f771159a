// Loads a list of files into the mixer's buffer table on a background
// thread, advancing the mixer's load progress from 0 to 1, and posts
// kAuN_AsynchLoadComplete (on that thread) when every load has been tried.
#pragma once

#include <vector>

#include "ember/audio/AuSoundEngine.h"

namespace ember::audio {

class AuAsynchBufferLoader
{
public:
    // The mixer waits for the loader before it is destroyed, so a plain
    // pointer is enough.
    AuAsynchBufferLoader(std::vector<AuBufferLoadRequest> loadRequests, AuSoundEngine* soundEngine);

    void main();

private:
    std::vector<AuBufferLoadRequest> _loadRequests;
    AuSoundEngine* _soundEngine;
};

} // namespace ember::audio
