/*
 * Turns a sound file into one in-memory block of PCM with its OpenAL format and rate. The
 * extension alone decides the route, and the contents are not probed first. One route reads the
 * whole file and hands the image to the WAVE parser; the other decodes block by block through
 * libsndfile and appends the samples. Both routes end every failure in the same logging helper, so
 * a caller gets either a complete sound or nothing.
 */
#include "ember/audio/AuSoundFile.h"

#include <sndfile.h>

#include <cctype>
#include <climits>
#include <memory>
#include <vector>

#include "ember/base/Log.h"
#include "ember/platform/RegularFile.h"

namespace ember::audio {

namespace {

// Frames decoded per read; the whole sound is gathered from these.
constexpr sf_count_t kDecodeFrames = 4096;

// A dot before the last slash belongs to a directory, so "/a.b/c" gives "", while "/a/Hit.WAV"
// gives "wav". The cast to unsigned char is needed because tolower is undefined for negative char
// values.
std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::optional<AuPcmData> refuse(const std::string& path, const std::string& reason)
{
    log("audio: cannot load \"%s\": %s", path.c_str(), reason.c_str());
    return std::nullopt;
}

struct SndfileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

std::optional<AuPcmData> loadSoundFileForOpenAL(const std::string& path)
{
    const std::string extension = lowerExtension(path);
    if (extension.empty() || extension == "wav") return loadLinearPcmFile(path);
    return loadConvertedPcmFile(path);
}

std::optional<AuPcmData> loadLinearPcmFile(const std::string& path)
{
    RegularFile file = RegularFile::open(path);
    if (!file.isOpen()) return refuse(path, "the file cannot be opened");
    std::vector<unsigned char> bytes(file.size());
    // The parser needs the whole image, so a short read is refused here.
    if (file.read(bytes.data(), bytes.size()) < bytes.size()) return refuse(path, "the file cannot be read");

    AuPcmData pcm;
    std::string error;
    if (!readLinearPcmWave(bytes.data(), bytes.size(), pcm, error)) return refuse(path, error);
    return pcm;
}

std::optional<AuPcmData> loadConvertedPcmFile(const std::string& path)
{
    RegularFile opened = RegularFile::open(path);
    if (!opened.isOpen()) return refuse(path, "the file cannot be opened");
    SF_INFO info{};
    // The decoder closes the descriptor with the file.
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_fd(opened.release(), SFM_READ, &info, SF_TRUE));
    // With no handle to ask, sf_strerror(nullptr) gives the reason the open failed.
    if (!file) return refuse(path, std::string("not a sound file that can be decoded (") + sf_strerror(nullptr) + ")");
    if (info.channels < 1 || info.channels > 2)
        return refuse(path, std::to_string(info.channels) + " channels (one or two are supported)");
    if (info.samplerate <= 0) return refuse(path, "no sample rate");

    // Gathered read by read rather than sized from the header, whose frame
    // count a damaged file may overstate.
    AuPcmData pcm;
    const size_t frameBytes = static_cast<size_t>(info.channels) * sizeof(short);
    // Holds interleaved samples, so stereo needs 4096 * 2 = 8192 shorts.
    std::vector<short> block(static_cast<size_t>(kDecodeFrames) * static_cast<size_t>(info.channels));
    sf_count_t frames = 0;
    for (;;) {
        const sf_count_t read = sf_readf_short(file.get(), block.data(), kDecodeFrames);
        // Zero or less can mean the end or an error; the sf_error check after the loop tells them
        // apart.
        if (read <= 0) break;
        const size_t bytes = static_cast<size_t>(read) * frameBytes;
        // Tested before the append, because OpenAL takes a buffer's size as a signed int.
        if (pcm.bytes.size() + bytes > INT_MAX) return refuse(path, "the sound is too long for one buffer");
        const auto* first = reinterpret_cast<const unsigned char*>(block.data());
        pcm.bytes.insert(pcm.bytes.end(), first, first + bytes);
        frames += read;
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return refuse(path, std::string("decoding failed (") + sf_strerror(file.get()) + ")");
    // A file cut short decodes to less than its header promised.
    if (info.frames > 0 && info.frames != SF_COUNT_MAX && frames < info.frames)
        return refuse(path, "the file ends early (" + std::to_string(frames) + " of " + std::to_string(info.frames) +
                                " frames)");

    // The depth is always 16 because sf_readf_short delivers shorts whatever the file stores.
    pcm.format = openALFormat(info.channels, 16);
    pcm.frequency = info.samplerate;
    return pcm;
}

} // namespace ember::audio
