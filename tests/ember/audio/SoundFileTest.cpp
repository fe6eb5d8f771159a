/*
 * Checks sound loading at two levels. The WaveReader tests hand in-memory RIFF images to
 * readLinearPcmWave, so sizes and headers can be made to lie byte by byte. The SoundFileTest cases
 * write real files and send them through loadSoundFileForOpenAL, which picks a reader by extension
 * and reports failures on standard output. Both levels are table driven: a row names the input and
 * gives either the expected format, rate and size or a fragment of the reason for refusal.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "AudioTestSupport.h"
#include "ember/audio/AuSoundFile.h"
#include "ember/audio/AuWaveReader.h"

namespace ember::audio {
namespace {

using test::fmtBody;
using test::riffImage;
using test::WaveChunk;
using ember::test::writeFile;

// One row of the reader table. A format of 0 decides which half of the row counts: then only error
// is compared, otherwise format, frequency and bytes are and error is ignored.
struct WaveCase
{
    const char* name;
    std::string image;
    ALenum format;     // 0: refused
    int frequency;
    size_t bytes;
    const char* error; // part of the reason when refused
};

const std::string k16 = std::string(8, '\x10'); // two stereo 16-bit frames, or four mono ones

std::vector<WaveCase> waveCases()
{
    std::string extensible = fmtBody(0xFFFE, 2, 22050, 16);
    // The explicit lengths here and on the next append matter: both literals contain zero bytes,
    // and without a length std::string would stop at the first one and leave the fmt chunk too
    // short.
    extensible += std::string("\x16\x00\x10\x00\x03\x00\x00\x00", 8);
    extensible += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16);
    // A third value in a chunk is the size its header claims, in place of the real one: {"data",
    // k16, 4000} holds 8 bytes but claims 4000. In "partial frame cut" the data is 8 + 3 = 11
    // bytes; a stereo 16-bit frame takes 4, so two whole frames, 8 bytes, remain. "block size
    // lies" passes 3 where two 16-bit channels need 4. The "LIST" chunk has an odd length of 3, so
    // the reader finds the next chunk only if it steps over the pad byte.
    return {
        {"mono16", riffImage({{"fmt ", fmtBody(1, 1, 44100, 16)}, {"data", k16}}), AL_FORMAT_MONO16, 44100, 8, ""},
        {"stereo16", riffImage({{"fmt ", fmtBody(1, 2, 22050, 16)}, {"data", k16}}), AL_FORMAT_STEREO16, 22050, 8, ""},
        {"mono8", riffImage({{"fmt ", fmtBody(1, 1, 8000, 8)}, {"data", "abc"}}), AL_FORMAT_MONO8, 8000, 3, ""},
        {"stereo8", riffImage({{"fmt ", fmtBody(1, 2, 8000, 8)}, {"data", "abcd"}}), AL_FORMAT_STEREO8, 8000, 4, ""},
        {"extensible pcm", riffImage({{"fmt ", extensible}, {"data", k16}}), AL_FORMAT_STEREO16, 22050, 8, ""},
        {"other chunks skipped, odd one padded",
         riffImage({{"LIST", "odd"}, {"fmt ", fmtBody(1, 1, 44100, 16)}, {"fact", "1234"}, {"data", k16}}),
         AL_FORMAT_MONO16, 44100, 8, ""},
        {"partial frame cut", riffImage({{"fmt ", fmtBody(1, 2, 44100, 16)}, {"data", k16 + "xyz"}}),
         AL_FORMAT_STEREO16, 44100, 8, ""},
        {"24-bit", riffImage({{"fmt ", fmtBody(1, 1, 44100, 24)}, {"data", "abcdef"}}), 0, 0, 0, "24-bit"},
        {"float", riffImage({{"fmt ", fmtBody(3, 1, 44100, 32)}, {"data", k16}}), 0, 0, 0, "format 3"},
        {"three channels", riffImage({{"fmt ", fmtBody(1, 3, 44100, 16)}, {"data", "abcdef"}}), 0, 0, 0,
         "3 channels"},
        {"big-endian", riffImage({{"fmt ", fmtBody(1, 1, 44100, 16)}, {"data", k16}}, "RIFX"), 0, 0, 0,
         "big-endian"},
        {"data size lies", riffImage({{"fmt ", fmtBody(1, 1, 44100, 16)}, {"data", k16, 4000}}), 0, 0, 0,
         "claims 4000 bytes"},
        {"fmt size lies", riffImage({{"fmt ", fmtBody(1, 1, 44100, 16), 0x7FFFFFF0}}), 0, 0, 0, "\"fmt \" chunk"},
        {"fmt too short", riffImage({{"fmt ", "abcd"}, {"data", k16}}), 0, 0, 0, "too short"},
        {"no data", riffImage({{"fmt ", fmtBody(1, 1, 44100, 16)}}), 0, 0, 0, "no data chunk"},
        {"no fmt", riffImage({{"data", k16}}), 0, 0, 0, "no fmt chunk"},
        {"block size lies", riffImage({{"fmt ", fmtBody(1, 2, 44100, 16, 3)}, {"data", k16}}), 0, 0, 0,
         "block size 3"},
        {"zero rate", riffImage({{"fmt ", fmtBody(1, 1, 0, 16)}, {"data", k16}}), 0, 0, 0, "sample rate 0"},
        {"not a wave", "this is a text file, not sound", 0, 0, 0, "not a RIFF WAVE"},
        {"empty", "", 0, 0, 0, "not a RIFF WAVE"},
    };
}

TEST(WaveReader, ReadsWhatOpenALTakesAndRefusesTheRest)
{
    for (const WaveCase& c : waveCases()) {
        // Puts the row's name into each failure message, since all rows share the same
        // expectations.
        SCOPED_TRACE(c.name);
        // An exact-size copy, so that reading past its end is caught.
        const std::vector<unsigned char> bytes(c.image.begin(), c.image.end());
        AuPcmData pcm;
        std::string error;
        const bool read = readLinearPcmWave(bytes.data(), bytes.size(), pcm, error);
        EXPECT_EQ(read, c.format != 0) << error;
        if (c.format == 0) {
            // Looks for a fragment only, so the wording around it can change, but the offending
            // value, such as "block size 3", has to stay in the message.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // The expectations on pcm below hold for accepted images only; a refused row ends
            // here.
            continue;
        }
        EXPECT_EQ(pcm.format, c.format);
        EXPECT_EQ(pcm.frequency, c.frequency);
        EXPECT_EQ(pcm.bytes.size(), c.bytes);
    }
}

TEST(WaveReader, KeepsTheSampleBytes)
{
    // Two stereo 16-bit frames whose bytes include a zero and values above 0x7F. The length 8
    // keeps the string from ending at the zero, and the mix would show a swapped, cut or
    // sign-changed sample.
    const std::string samples("\x01\x02\x03\x04\xfe\xff\x00\x80", 8);
    const std::string image = riffImage({{"fmt ", fmtBody(1, 2, 44100, 16)}, {"data", samples}});
    AuPcmData pcm;
    std::string error;
    ASSERT_TRUE(readLinearPcmWave(reinterpret_cast<const unsigned char*>(image.data()), image.size(), pcm, error));
    EXPECT_EQ(std::string(pcm.bytes.begin(), pcm.bytes.end()), samples);
}

// TEST_F uses the fixture's class name as the suite name, so this empty class only gives
// test::AudioTest the name SoundFileTest.
class SoundFileTest : public test::AudioTest
{
};

TEST_F(SoundFileTest, TheExtensionPicksTheReader)
{
    // 4410 frames at 44100 Hz last a tenth of a second, and so do the 2205 stereo frames at 22050
    // Hz below.
    const std::vector<short> mono = test::sineFrames(4410, 44100, 440.0, 8000.0);
    const std::vector<short> stereo = test::constantFrames(2205, {1000, -1000});
    // A WAV named in capitals is still read by the RIFF reader; the others
    // are decoded to 16 bits at their own rate.
    ASSERT_TRUE(test::writeSound(file("upper.WAV"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 44100, mono));
    ASSERT_TRUE(test::writeSound(file("tone.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100, mono));
    ASSERT_TRUE(test::writeSound(file("wide.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, stereo));
    ASSERT_TRUE(test::writeSound(file("wave.caf"), SF_FORMAT_CAF | SF_FORMAT_PCM_16, 2, 22050, stereo));

    struct Case
    {
        // The sizes follow from the frame counts. "upper.WAV" keeps its 8-bit samples, so 4410
        // mono frames give 4410 bytes; the two stereo files come out as 16-bit, so 2205 frames
        // times 4 bytes give 8820.
        const char* name;
        ALenum format;
        int frequency;
        size_t bytes; // 0: not checked (lossy codecs pad)
    } cases[] = {
        {"upper.WAV", AL_FORMAT_MONO8, 44100, 4410},
        {"tone.mp3", AL_FORMAT_MONO16, 44100, 0},
        {"wide.ogg", AL_FORMAT_STEREO16, 22050, 2205 * 4},
        {"wave.caf", AL_FORMAT_STEREO16, 22050, 2205 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AuPcmData> pcm = loadSoundFileForOpenAL(file(c.name));
        // Has to be an ASSERT: the lines below dereference the optional.
        ASSERT_TRUE(pcm.has_value());
        EXPECT_EQ(pcm->format, c.format);
        EXPECT_EQ(pcm->frequency, c.frequency);
        if (c.bytes) {
            EXPECT_EQ(pcm->bytes.size(), c.bytes);
        }
        else EXPECT_GE(pcm->bytes.size(), 4410u * 2);
    }
}

TEST_F(SoundFileTest, BadFilesAreSaidInTheLogAndGiveNothing)
{
    // Two seconds of sound, so that half of the encoded file still starts with plenty of decodable
    // audio and the loader has to notice the missing end rather than reject the file outright.
    const std::vector<short> mono = test::sineFrames(88200, 44100, 440.0, 8000.0);
    ASSERT_TRUE(test::writeSound(file("whole.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100, mono));
    const std::string mp3 = ember::test::readFile(file("whole.mp3"));
    writeFile(file("cut.mp3"), mp3.substr(0, mp3.size() / 2));
    writeFile(file("text.mp3"), "hello, not a sound\n");
    writeFile(file("text.wav"), "hello, not a sound\n");
    // The data chunk claims 1 << 20 = 1048576 bytes but holds 8; the same number is expected in
    // the message.
    writeFile(file("lying.wav"), riffImage({{"fmt ", fmtBody(1, 1, 44100, 16)}, {"data", k16, 1 << 20}}));
    ASSERT_TRUE(test::writeSound(file("six.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 6, 22050,
                                 test::constantFrames(100, {1, 2, 3, 4, 5, 6})));
    // A read of a FIFO would wait for a writer for ever.
    for (const char* name : {"pipe.wav", "pipe.ogg"}) ASSERT_EQ(::mkfifo(file(name).c_str(), 0600), 0);

    struct Case
    {
        const char* name;
        // A fragment of the reason, looked up in what the loader prints.
        const char* said;
    } cases[] = {
        {"cut.mp3", "ends early"},
        {"text.mp3", "not a sound file that can be decoded"},
        {"text.wav", "not a RIFF WAVE"},
        {"lying.wav", "claims 1048576 bytes"},
        {"six.ogg", "6 channels"},
        {"missing.wav", "cannot be opened"},
        {"pipe.wav", "cannot be opened"},
        {"pipe.ogg", "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reason is printed, not returned, so the capture must start before the load. It is
        // collected before any expectation runs, which also ends it in time for the next row:
        // GoogleTest allows one stdout capture at a time.
        testing::internal::CaptureStdout();
        const std::optional<AuPcmData> pcm = loadSoundFileForOpenAL(file(c.name));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(pcm.has_value());
        // The message must carry the full path as passed in, not just the file name.
        EXPECT_NE(output.find(std::string("audio: cannot load \"") + file(c.name)), std::string::npos) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
}

} // namespace
} // namespace ember::audio
