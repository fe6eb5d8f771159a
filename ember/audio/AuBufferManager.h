// Which buffer of the mixer holds which sound file: loads a file on first
// use and hands out buffer ids, reusing freed ones (most recently freed
// first).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace ember::audio {

class AuSoundEngine;

class AuBufferManager
{
public:
    // The mixer must outlive the manager.
    explicit AuBufferManager(AuSoundEngine* soundEngine);

    // The file's buffer id, keyed by the path text exactly as given; when
    // `create` is true a file not yet loaded is loaded first. kAuBufferNone
    // when there is no buffer.
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer and frees its id.
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    AuSoundEngine* _soundEngine;
    int _nextBufferId = 0;
};

} // namespace ember::audio
