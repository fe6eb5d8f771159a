// Sound files into whole PCM sounds for the effect mixer. The file's
// extension picks the reader: "wav" in any letter case (or no extension) the
// RIFF reader, anything else (MP3, Ogg and the rest) libsndfile's decoder,
// converted to signed 16-bit at the file's own rate and channel count.
#pragma once

#include <optional>
#include <string>

#include "ember/audio/AuWaveReader.h"

namespace ember::audio {

// Each returns the sound, or nothing after a log line that names the file and
// says what is wrong with it. `path` is a full path.
std::optional<AuPcmData> loadSoundFileForOpenAL(const std::string& path);
std::optional<AuPcmData> loadLinearPcmFile(const std::string& path);
std::optional<AuPcmData> loadConvertedPcmFile(const std::string& path);

} // namespace ember::audio
