// The row-by-row upload of the texture cache given pixels of every length
// around the picture's: only pixels holding every row reach GL.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "ember/base/Console.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCacheUpload.h"
#include "support/HeadlessGL.h"

using namespace ember;

namespace {

// The fixture adds nothing of its own; deriving it from test::GLTest gives these tests a suite
// name of their own.
class TextureCacheUploadTest : public test::GLTest
{
};

TEST_F(TextureCacheUploadTest, PixelsShorterThanThePicturesRowsNeverReachGL)
{
    const int width = 5, height = 7;
    // Four bytes a pixel, so 5 x 7 makes 140 bytes with rows of 20; "a row short" is then 120
    // bytes and "a byte short" 139.
    const std::size_t whole = std::size_t(width) * height * 4;
    test::Pixels pixels(whole);
    // 13 is odd, so i * 13 takes a different value modulo 256 for each of the 140 bytes; a row
    // shifted or repeated by the upload would fail the comparison at the end.
    for (std::size_t i = 0; i < whole; ++i) pixels[i] = std::uint8_t(i * 13);
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), ssize_t(whole), width, height, 8));

    struct Case
    {
        const char* what;
        std::size_t length;
        TextureCacheUpload::Progress progress;
    };
    const Case cases[] = {
        {"one byte", 1, TextureCacheUpload::Progress::Failed},
        {"a row short", whole - width * 4, TextureCacheUpload::Progress::Failed},
        {"a byte short", whole - 1, TextureCacheUpload::Progress::Failed},
        {"every row", whole, TextureCacheUpload::Progress::Whole},
    };
    Console console;
    console.setSendDebugStrings(true);
    Console::setLogConsole(&console);
    for (const Case& given : cases) {
        SCOPED_TRACE(given.what);
        // Exactly as long as said, so that a read past the end shows.
        const test::Pixels bytes(pixels.begin(), pixels.begin() + std::ptrdiff_t(given.length));
        TextureCacheUpload upload;
        upload.usePixels(bytes.data(), bytes.size(), PixelFormat::RGBA8888);
        // With the largest possible budget the upload cannot stop for lack of it, so the result
        // depends on the length alone.
        std::size_t budget = std::numeric_limits<std::size_t>::max();
        // Made anew for each case and before advance, so the counts cover this upload only.
        test::GLCallRecorder recorder;
        EXPECT_EQ(upload.advance(image, &budget, true), given.progress);
        Texture2D* texture = upload.takeTexture();
        // Taken in each round, whatever the outcome, so that the check for exactly one line below
        // counts this case's log alone.
        const std::vector<std::string> logged = console.takePendingStrings();
        if (given.progress == TextureCacheUpload::Progress::Failed) {
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(recorder.count("texImage2D") + recorder.count("texSubImage2D"), 0);
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_NE(logged[0].find("needed"), std::string::npos) << logged[0];
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_GT(recorder.count("texImage2D"), 0) << "the recorder sees the upload";
        // Every byte is compared, and before the release below, since the read-back needs the
        // texture's GL name.
        EXPECT_EQ(test::readTexture(texture->getName(), width, height), pixels);
        texture->release();
    }
    // The console is a local of this test, so the log lets go of it before it is destroyed.
    Console::setLogConsole(nullptr);
}

} // namespace
