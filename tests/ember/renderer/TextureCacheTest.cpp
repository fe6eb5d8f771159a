#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TextureTestSupport.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/TexturePreloader.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Scheduler.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"
#include "support/HeadlessGL.h"
#include "tests/ember/platform/TempDir.h"

using namespace ember;
using test::Pixels;

namespace {

// A cache over a temp folder that is the only search path, driven by the
// director's scheduler by hand.
class TextureCacheTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_FALSE(dir.path().empty());
        FileUtils* files = FileUtils::getInstance();
        savedSearchPaths = files->getSearchPaths();
        files->setSearchPaths({dir.path()});
        files->purgeCachedEntries();
        // Asynchronous loads finish in the director's scheduler.
        ASSERT_NE(Director::getInstance(), nullptr);
        cache = new TextureCache();
    }

    void TearDown() override
    {
        if (cache) {
            cache->waitForQuit();
            cache->release();
        }
        if (FileUtils* files = FileUtils::getInstance(); files && !IsSkipped()) {
            files->setSearchPaths(savedSearchPaths);
            files->purgeCachedEntries();
        }
        Director::destroyInstance();
        test::GLTest::TearDown();
    }

    std::string writeImage(const std::string& name, int width, int height, std::uint8_t value)
    {
        const Pixels pixels(std::size_t(width) * std::size_t(height) * 4, value);
        EXPECT_TRUE(test::writePNG(dir.file(name), width, height, pixels));
        return dir.file(name);
    }

    // Runs frames until `done` holds. The deadline only guards against a
    // hang; the outcome does not depend on timing.
    static bool runFramesUntil(const std::function<bool()>& done)
    {
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            scheduler->update(1.0f / 60.0f);
            std::this_thread::yield();
        }
        return true;
    }

    test::TempDir dir;
    std::vector<std::string> savedSearchPaths;
    TextureCache* cache = nullptr;
};

bool isStepScheduled(TextureCache* cache)
{
    return Director::getInstance()->getScheduler()->hasTimerEntry(cache);
}

} // namespace

TEST_F(TextureCacheTest, SynchronousLoadsAreCachedByFullPath)
{
    const Pixels pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(test::writePNG(dir.file("a.png"), 2, 2, pixels));
    const std::string fullPath = dir.file("a.png");

    Texture2D* texture = cache->addImage("a.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(texture->getPath(), fullPath);
    EXPECT_EQ(test::readTexture(texture->getName(), 2, 2), pixels);

    // Cached: the file is not read again.
    std::remove(fullPath.c_str());
    EXPECT_EQ(cache->addImage("a.png"), texture);
    EXPECT_EQ(cache->addImage(fullPath), texture);
    EXPECT_EQ(cache->getTextureForKey("a.png"), texture);
    EXPECT_EQ(cache->getTextureForKey(fullPath), texture);
    EXPECT_EQ(cache->getTextureFilePath(texture), fullPath);
    EXPECT_EQ(cache->getTextureCount(), 1u);

    // An image under a cached key is ignored.
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 16, 2, 2, 8));
    EXPECT_EQ(cache->addImage(image, fullPath), texture);
    Texture2D* fromImage = cache->addImage(image, "/em_2x2_white_image");
    ASSERT_NE(fromImage, nullptr);
    EXPECT_NE(fromImage, texture);
    image->release();

    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 2>");
    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("\"" + fullPath + "\" rc=1 id=" + std::to_string(texture->getName()) +
                        " 2 x 2 @ 32 bpp => 0 KB\n"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("TextureCache dumpDebugInfo: 2 textures, for 0 KB (0.00 MB)\n"), std::string::npos) << info;

    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->getTextureForKey(fullPath), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, ListsItsKeysInOrder)
{
    EXPECT_TRUE(cache->getTextureKeys().empty());
    writeImage("b.png", 1, 1, 10);
    writeImage("a.png", 1, 1, 20);
    ASSERT_NE(cache->addImage("b.png"), nullptr);
    ASSERT_NE(cache->addImage("a.png"), nullptr);
    EXPECT_EQ(cache->getTextureKeys(), (std::vector<std::string> {dir.file("a.png"), dir.file("b.png")}));
    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->getTextureKeys(), (std::vector<std::string> {dir.file("b.png")}));
}

TEST_F(TextureCacheTest, FailedLoadsGiveNullAndCacheNothing)
{
    ASSERT_TRUE(test::writeBytes(dir.file("broken.png"), "\x89PNG\r\n\x1a\n not really"));
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(cache->addImage(nullptr, "key"), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 0u);

    // A missing file is answered at once, before any loader or schedule.
    int calls = 0;
    Texture2D* answer = reinterpret_cast<Texture2D*>(1);
    cache->addImageAsync("missing.png", [&](Texture2D* t) { ++calls, answer = t; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, nullptr);
    EXPECT_FALSE(isStepScheduled(cache));

    // A file that does not decode reaches its callback with null.
    calls = 0;
    answer = reinterpret_cast<Texture2D*>(1);
    cache->addImageAsync("broken.png", [&](Texture2D* t) { ++calls, answer = t; });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(runFramesUntil([&] { return calls == 1; }));
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_FALSE(isStepScheduled(cache));
}

TEST_F(TextureCacheTest, RemoveUnusedTexturesKeepsTexturesHeldElsewhere)
{
    writeImage("held.png", 1, 1, 10);
    writeImage("free.png", 1, 1, 20);
    Texture2D* held = cache->addImage("held.png");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(cache->addImage("free.png"), nullptr);
    held->retain(); // as a sprite would

    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("free.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("held.png"), held);
    EXPECT_EQ(held->getReferenceCount(), 2u);

    held->release();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsynchronousLoadsAnswerInOrderOnTheMainThread)
{
    writeImage("a.png", 4, 2, 30);
    writeImage("b.png", 2, 2, 40);
    writeImage("c.png", 1, 1, 50);
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<std::string> order;
    std::vector<Texture2D*> answers;
    auto record = [&](const std::string& name) {
        return [&, name](Texture2D* texture) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            order.push_back(name);
            answers.push_back(texture);
        };
    };
    cache->addImageAsync("a.png", record("a1"));
    cache->addImageAsync("a.png", record("a2"));
    cache->addImageAsync("b.png", record("b"));
    cache->addImageAsync("c.png", record("c"));
    cache->unbindImageAsync("c.png");
    EXPECT_EQ(cache->getPendingAsyncCount(), 4);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(isStepScheduled(cache));

    ASSERT_TRUE(runFramesUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    EXPECT_FALSE(isStepScheduled(cache));
    ASSERT_EQ(order, (std::vector<std::string>{"a1", "a2", "b"}));
    // Both requests for a.png decoded; the second found the first's texture.
    ASSERT_NE(answers[0], nullptr);
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[0]->getPixelsWide(), 4);
    EXPECT_EQ(answers[0], cache->getTextureForKey("a.png"));
    ASSERT_NE(answers[2], nullptr);
    EXPECT_EQ(answers[2]->getPixelsWide(), 2);
    // Unbound, yet loaded and cached.
    EXPECT_NE(cache->getTextureForKey("c.png"), nullptr);

    // Until the frame ends the caller holds a reference too.
    EXPECT_EQ(answers[0]->getReferenceCount(), 2u);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(answers[0]->getReferenceCount(), 1u);

    // A cached file is answered at once.
    Texture2D* immediate = nullptr;
    cache->addImageAsync("b.png", [&](Texture2D* t) { immediate = t; });
    EXPECT_EQ(immediate, answers[2]);

    // After the loader has been stopped, a new request starts another one.
    cache->waitForQuit();
    writeImage("d.png", 1, 1, 60);
    Texture2D* late = nullptr;
    cache->addImageAsync("d.png", [&](Texture2D* t) { late = t; });
    ASSERT_TRUE(runFramesUntil([&] { return late != nullptr; }));

    // Requests still pending when the cache goes are dropped without a call.
    writeImage("e.png", 1, 1, 70);
    bool called = false;
    cache->addImageAsync("e.png", [&](Texture2D*) { called = true; });
    cache->unbindAllImageAsync();
    cache->waitForQuit();
    cache->release();
    cache = nullptr;
    Director::getInstance()->getScheduler()->update(0.0f);
    EXPECT_FALSE(called);
}

namespace {

// Pixels that differ everywhere, alpha included, so that a row out of
// place, a channel swapped or a step of the conversion missed shows.
Pixels gradient(int width, int height)
{
    Pixels pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.insert(pixels.end(), {std::uint8_t(x * 7 + y), std::uint8_t(y * 11), std::uint8_t(255 - x * 5),
                                         std::uint8_t(40 + (x * 3 + y * 5) % 216)});
        }
    }
    return pixels;
}

} // namespace

TEST_F(TextureCacheTest, TheLoaderThreadGivesTheSynchronousPixelsInEveryFormat)
{
    const int width = 37, height = 23;
    const Pixels pixels = gradient(width, height);
    const PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
    for (PixelFormat format : {PixelFormat::RGBA8888, PixelFormat::RGBA4444, PixelFormat::RGB565}) {
        SCOPED_TRACE(int(format));
        const std::string name = "picture" + std::to_string(int(format));
        ASSERT_TRUE(test::writePNG(dir.file(name + "_sync.png"), width, height, pixels));
        ASSERT_TRUE(test::writePNG(dir.file(name + "_async.png"), width, height, pixels));
        Texture2D::setDefaultAlphaPixelFormat(format);
        Texture2D* synchronous = cache->addImage(name + "_sync.png");
        Texture2D* asynchronous = nullptr;
        cache->addImageAsync(name + "_async.png", [&](Texture2D* t) { asynchronous = t; });
        Texture2D::setDefaultAlphaPixelFormat(previous);
        ASSERT_NE(synchronous, nullptr);
        ASSERT_TRUE(runFramesUntil([&] { return cache->getPendingAsyncCount() == 0; }));
        ASSERT_NE(asynchronous, nullptr);

        EXPECT_EQ(asynchronous->getPixelFormat(), format);
        EXPECT_EQ(asynchronous->getPixelsWide(), width);
        EXPECT_EQ(asynchronous->getPixelsHigh(), height);
        EXPECT_EQ(asynchronous->hasPremultipliedAlpha(), synchronous->hasPremultipliedAlpha());
        EXPECT_EQ(asynchronous->hasAlpha(), synchronous->hasAlpha());
        const Pixels expected = test::readTexture(synchronous->getName(), width, height);
        ASSERT_EQ(expected.size(), pixels.size());
        EXPECT_EQ(test::readTexture(asynchronous->getName(), width, height), expected);
    }
}

TEST_F(TextureCacheTest, ABoundedUploadGoesAStorageOrARowBandAFrame)
{
    // 40 rows of 8 pixels, 10 rows' bytes a frame: the storage (40 rows'
    // bytes) in a frame of its own, then four frames of 10 rows, the budget
    // spent in each, so the next picture waits for a later frame.
    const int width = 8, height = 40;
    const Pixels pixels = gradient(width, height);
    ASSERT_TRUE(test::writePNG(dir.file("tall.png"), width, height, pixels));
    ASSERT_TRUE(test::writePNG(dir.file("small.png"), 2, 2, gradient(2, 2)));
    cache->setUploadBytesPerFrame(std::size_t(width) * 4 * 10);

    std::vector<std::string> answered;
    cache->addImageAsync("tall.png", [&](Texture2D* t) { answered.push_back(t ? "tall" : "null"); });
    cache->addImageAsync("small.png", [&](Texture2D* t) { answered.push_back(t ? "small" : "null"); });
    // Once the loader has decoded both, the step's second tick (its first
    // only starts its timer) makes the storage.
    cache->waitUntilDecoded();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->update(1.0f / 60.0f);
    scheduler->update(1.0f / 60.0f);
    ASSERT_TRUE(cache->isUploading());
    EXPECT_EQ(cache->getTextureForKey("tall.png"), nullptr) << "cached before its last row";
    int frames = 1;
    while (answered.empty() && frames < 10) {
        scheduler->update(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    ASSERT_EQ(answered, std::vector<std::string>{"tall"});
    Texture2D* tall = cache->getTextureForKey("tall.png");
    ASSERT_NE(tall, nullptr);
    // Read back against the same file loaded at once.
    ASSERT_TRUE(test::writePNG(dir.file("tall_at_once.png"), width, height, pixels));
    Texture2D* atOnce = cache->addImage("tall_at_once.png");
    ASSERT_NE(atOnce, nullptr);
    EXPECT_EQ(test::readTexture(tall->getName(), width, height), test::readTexture(atOnce->getName(), width, height));
    ASSERT_TRUE(runFramesUntil([&] { return answered.size() == 2; }));
    EXPECT_EQ(answered, (std::vector<std::string>{"tall", "small"}));
}

namespace {

// Once armed, builds a scene to enter in the next frame its timer fires in.
class SceneBuilder : public Ref
{
public:
    void build(float)
    {
        if (!armed) return;
        armed = false;
        Director::getInstance()->replaceScene(Scene::create());
    }
    bool armed = false;
};

} // namespace

TEST_F(TextureCacheTest, AStorageOverTheBudgetWaitsForAFrameThatEntersNoScene)
{
    // The director's own cache, which asks the director whether a scene is
    // to enter this frame. 40 rows of 8 pixels at 10 rows' bytes a frame:
    // the storage needs a frame of its own.
    const int width = 8, height = 40;
    ASSERT_TRUE(test::writePNG(dir.file("tall.png"), width, height, gradient(width, height)));
    Director* director = Director::getInstance();
    Scheduler* scheduler = director->getScheduler();
    TextureCache* directors = director->getTextureCache();
    directors->setUploadBytesPerFrame(std::size_t(width) * 4 * 10);
    const std::size_t madeBefore = directors->getStorageBytesMade();
    Texture2D* answered = nullptr;
    directors->addImageAsync("tall.png", [&](Texture2D* t) { answered = t; });
    // Its timer runs after the upload step in every pass.
    auto* builder = new SceneBuilder();
    scheduler->scheduleSelector(schedule_selector(&SceneBuilder::build), builder, 0.0f, kRepeatForever, 0.0f, false);
    directors->waitUntilDecoded();
    // The timers' first tick only starts them.
    scheduler->update(1.0f / 60.0f);

    // A scene built before the pass (a tap's), then one built by a timer
    // that runs after the upload step in the same pass: neither frame makes
    // the storage. Each scene enters in a drawn frame, itself one with a
    // scene to enter.
    director->replaceScene(Scene::create());
    scheduler->update(1.0f / 60.0f);
    EXPECT_EQ(directors->getStorageBytesMade(), madeBefore) << "made in the frame of a tap's scene";
    director->mainLoop();
    builder->armed = true;
    scheduler->update(1.0f / 60.0f);
    EXPECT_NE(director->getNextScene(), nullptr) << "the timer built its scene";
    EXPECT_EQ(directors->getStorageBytesMade(), madeBefore) << "made in the frame of a timer's scene";
    director->mainLoop();
    scheduler->unscheduleTarget(builder);
    builder->release();
    EXPECT_EQ(directors->getStorageBytesMade(), madeBefore);

    // The next frame without a scene makes the storage and nothing else;
    // the rows follow, 10 a frame.
    scheduler->update(1.0f / 60.0f);
    EXPECT_EQ(directors->getStorageBytesMade(), madeBefore + std::size_t(width) * height * 4);
    int rowFrames = 0;
    while (!answered && rowFrames < 10) {
        scheduler->update(1.0f / 60.0f);
        ++rowFrames;
    }
    EXPECT_EQ(rowFrames, 4);
    ASSERT_NE(answered, nullptr);
    ASSERT_TRUE(test::writePNG(dir.file("tall_at_once.png"), width, height, gradient(width, height)));
    Texture2D* atOnce = directors->addImage("tall_at_once.png");
    ASSERT_NE(atOnce, nullptr);
    EXPECT_EQ(test::readTexture(answered->getName(), width, height),
              test::readTexture(atOnce->getName(), width, height));
}

TEST_F(TextureCacheTest, APreloaderHoldsItsPicturesAndListsWhatFailed)
{
    ASSERT_TRUE(test::writePNG(dir.file("page.png"), 4, 4, gradient(4, 4)));
    ASSERT_TRUE(test::writePNG(dir.file("picture.png"), 3, 3, gradient(3, 3)));
    ASSERT_TRUE(test::writeBytes(dir.file("sheet.plist"),
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>frames</key><dict/><key>metadata</key><dict><key>textureFileName</key>"
                                 "<string>page.png</string></dict></dict></plist>\n"));
    // Bytes that are no picture at all, and a sheet that is no sheet.
    ASSERT_TRUE(test::writeBytes(dir.file("corrupt.png"), "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR garbage"));
    ASSERT_TRUE(test::writeBytes(dir.file("broken.plist"), "<plist><dict><key>frames"));

    auto preloader = std::make_unique<TexturePreloader>(cache);
    for (const char* file : {"sheet.plist", "corrupt.png", "picture.png", "missing.png", "broken.plist"})
        preloader->add(file);
    // What cannot be read fails at once; the pictures wait for the loader.
    ASSERT_TRUE(runFramesUntil([&] { return preloader->isResident(); }));
    EXPECT_EQ(preloader->failures(), (std::vector<std::string>{"missing.png", "broken.plist", "corrupt.png"}));
    EXPECT_EQ(cache->getTextureForKey("corrupt.png"), nullptr);

    // Held through a purge, and let go with the preloader.
    PoolManager::getInstance()->getCurrentPool()->clear();
    cache->removeUnusedTextures();
    EXPECT_NE(cache->getTextureForKey("page.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("picture.png"), nullptr);
    preloader.reset();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

// A FIFO where a picture or a sheet should be (a read that would never end)
// fails at once, as a missing file does: neither the loader thread, nor the
// main thread reading the sheet, nor the quit that joins the loader waits
// for a writer.
TEST_F(TextureCacheTest, AFifoNamedAsAPictureOrASheetFailsWithoutWaiting)
{
    for (const char* name : {"pipe.png", "pipe.plist"}) ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0600), 0);
    // A hang guard only: a blocked read is released by a writer, and the
    // test fails.
    std::promise<void> finished;
    std::thread guard([this, done = finished.get_future()] {
        if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) return;
        ADD_FAILURE() << "a read of a FIFO waited for a writer";
        for (const char* name : {"pipe.png", "pipe.plist"}) {
            const int writer = ::open(dir.file(name).c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
    });

    EXPECT_EQ(cache->addImage("pipe.png"), nullptr);
    auto preloader = std::make_unique<TexturePreloader>(cache);
    preloader->add("pipe.plist");
    preloader->add("pipe.png");
    EXPECT_TRUE(runFramesUntil([&] { return preloader->isResident(); }));
    EXPECT_EQ(preloader->failures(), (std::vector<std::string>{"pipe.plist", "pipe.png"}));
    cache->waitForQuit();

    finished.set_value();
    guard.join();
}

TEST_F(TextureCacheTest, APreloaderWaitsForEveryPageOfASheet)
{
    // Two pages named by the frames (the sheet's own page by none), and a
    // sheet with a page missing, listed once however many pages fail.
    ASSERT_TRUE(test::writePNG(dir.file("map-1.png"), 4, 4, gradient(4, 4)));
    ASSERT_TRUE(test::writePNG(dir.file("map-2.png"), 3, 3, gradient(3, 3)));
    auto sheetOf = [](const std::vector<std::string>& pages) {
        std::string frames;
        for (std::size_t i = 0; i < pages.size(); ++i)
            frames += "<key>f" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{0,0},{2,2}}</string>"
                      "<key>textureFileName</key><string>" + pages[i] + "</string></dict>";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
               frames + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
               "<key>textureFileName</key><string>map.png</string></dict></dict></plist>\n";
    };
    ASSERT_TRUE(test::writeBytes(dir.file("map.plist"), sheetOf({"map-1.png", "map-2.png", "map-2.png"})));
    ASSERT_TRUE(test::writeBytes(dir.file("torn.plist"), sheetOf({"map-1.png", "gone-1.png", "gone-2.png"})));

    auto preloader = std::make_unique<TexturePreloader>(cache);
    preloader->add("map.plist");
    EXPECT_EQ(preloader->pendingCount(), 2);
    ASSERT_TRUE(runFramesUntil([&] { return preloader->isResident(); }));
    EXPECT_NE(cache->getTextureForKey("map-1.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("map-2.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("map.png"), nullptr) << "no frame is on the sheet's own page";
    EXPECT_TRUE(preloader->failures().empty());

    // Its cached page and missing pages answer at once.
    preloader->add("torn.plist");
    ASSERT_TRUE(runFramesUntil([&] { return preloader->isResident(); }));
    EXPECT_EQ(preloader->failures(), (std::vector<std::string>{"torn.plist"}));
}

TEST_F(TextureCacheTest, EtcAlphaCompanionsAndNinePatchInsets)
{
    ASSERT_TRUE(test::writePKM(dir.file("sync.pkm")));
    ASSERT_TRUE(test::writePKM(dir.file("sync.pkm@alpha")));
    ASSERT_TRUE(test::writePKM(dir.file("async.pkm")));
    ASSERT_TRUE(test::writePKM(dir.file("async.pkm@alpha")));
    ASSERT_TRUE(test::writePKM(dir.file("alone.pkm")));

    Texture2D* sync = cache->addImage("sync.pkm");
    ASSERT_NE(sync, nullptr);
    EXPECT_NE(sync->getAlphaTextureName(), 0u);
    EXPECT_TRUE(sync->hasPremultipliedAlpha());

    Texture2D* alone = cache->addImage("alone.pkm");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getAlphaTexture(), nullptr);
    EXPECT_FALSE(alone->hasPremultipliedAlpha());

    Texture2D* async = nullptr;
    cache->addImageAsync("async.pkm", [&](Texture2D* t) { async = t; });
    ASSERT_TRUE(runFramesUntil([&] { return async != nullptr; }));
    EXPECT_NE(async->getAlphaTextureName(), 0u);
    EXPECT_TRUE(async->hasPremultipliedAlpha());

    // A 6 x 5 nine-patch: opaque border runs at x 2-3 (top) and y 1-2 (left).
    const int width = 6, height = 5;
    Pixels pixels(std::size_t(width * height) * 4, 128);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    auto setOpaque = [&](int x, int y) { pixels[std::size_t(y * width + x) * 4 + 3] = 255; };
    setOpaque(2, 0), setOpaque(3, 0), setOpaque(0, 1), setOpaque(0, 2);
    ASSERT_TRUE(test::writePNG(dir.file("button.9.png"), width, height, pixels));
    ASSERT_TRUE(test::writePNG(dir.file("async.9.png"), width, height, pixels));

    Texture2D* patch = cache->addImage("button.9.png");
    ASSERT_NE(patch, nullptr);
    ASSERT_TRUE(patch->isContain9PatchInfo());
    const Rect insets = patch->getSpriteFrameCapInset(nullptr);
    EXPECT_GT(insets.size.width, 0.0f);
    EXPECT_GT(insets.size.height, 0.0f);

    Texture2D* asyncPatch = nullptr;
    cache->addImageAsync("async.9.png", [&](Texture2D* t) { asyncPatch = t; });
    ASSERT_TRUE(runFramesUntil([&] { return asyncPatch != nullptr; }));
    ASSERT_TRUE(asyncPatch->isContain9PatchInfo());
    EXPECT_TRUE(asyncPatch->getSpriteFrameCapInset(nullptr).equals(insets));
}

namespace {

// A picture of 40 rows of 8 pixels under way at 10 rows' bytes a frame: its
// storage made, no row up yet, nothing cached. What a case does to the cache
// in that state must neither lose the load nor leave it half done.
class TextureCacheMidUploadTest : public TextureCacheTest
{
protected:
    static constexpr int kWidth = 8;
    static constexpr int kHeight = 40;

    void SetUp() override
    {
        TextureCacheTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(test::writePNG(dir.file("tall.png"), kWidth, kHeight, gradient(kWidth, kHeight)));
        ASSERT_TRUE(test::writePNG(dir.file("tall_at_once.png"), kWidth, kHeight, gradient(kWidth, kHeight)));
        cache->setUploadBytesPerFrame(std::size_t(kWidth) * 4 * 10);
    }

    // Asks for tall.png and runs frames until its storage is made.
    void startTallUpload(TextureCache::Callback callback)
    {
        cache->addImageAsync("tall.png", std::move(callback));
        cache->waitUntilDecoded();
        // The step's first tick only starts its timer; the second makes
        // the storage.
        step();
        step();
        ASSERT_TRUE(cache->isUploading());
        ASSERT_EQ(cache->getTextureForKey("tall.png"), nullptr);
    }

    static void step() { Director::getInstance()->getScheduler()->update(1.0f / 60.0f); }

    // The texture's pixels equal a synchronous load of the same picture.
    void expectWholePicture(Texture2D* texture)
    {
        ASSERT_NE(texture, nullptr);
        Texture2D* atOnce = cache->addImage("tall_at_once.png");
        ASSERT_NE(atOnce, nullptr);
        EXPECT_EQ(test::readTexture(texture->getName(), kWidth, kHeight),
                  test::readTexture(atOnce->getName(), kWidth, kHeight));
    }
};

} // namespace

TEST_F(TextureCacheMidUploadTest, AKeyRemovedMidUploadStaysRemovedWhenTheLastRowLands)
{
    Texture2D* answered = nullptr;
    startTallUpload([&](Texture2D* t) {
        answered = t;
        if (t) t->retain();
    });
    cache->removeTextureForKey("tall.png");
    ASSERT_TRUE(runFramesUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    // The caller still gets the picture it asked for, whole; the cache
    // keeps nothing of it.
    expectWholePicture(answered);
    EXPECT_EQ(cache->getTextureForKey("tall.png"), nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(answered->getReferenceCount(), 1u) << "held by the caller alone";
    answered->release();

    // Asked again after the removal, it is cached as any load.
    Texture2D* again = nullptr;
    cache->addImageAsync("tall.png", [&](Texture2D* t) { again = t; });
    ASSERT_TRUE(runFramesUntil([&] { return again != nullptr; }));
    EXPECT_EQ(cache->getTextureForKey("tall.png"), again);
}

TEST_F(TextureCacheMidUploadTest, APurgeMidUploadLeavesTheLoadToLandInTheCache)
{
    Texture2D* answered = nullptr;
    startTallUpload([&](Texture2D* t) { answered = t; });
    cache->removeUnusedTextures();
    cache->removeAllTextures();
    ASSERT_TRUE(runFramesUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    EXPECT_EQ(cache->getTextureForKey("tall.png"), answered);
    expectWholePicture(answered);
}

TEST_F(TextureCacheMidUploadTest, ASynchronousLoadOfTheSameFileMidUploadIsTheOneAnswered)
{
    Texture2D* answered = nullptr;
    startTallUpload([&](Texture2D* t) { answered = t; });
    Texture2D* synchronous = cache->addImage("tall.png");
    ASSERT_NE(synchronous, nullptr);
    ASSERT_TRUE(runFramesUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    EXPECT_EQ(answered, synchronous);
    EXPECT_EQ(cache->getTextureForKey("tall.png"), synchronous);
    EXPECT_EQ(cache->getTextureCount(), 1u);
}

TEST_F(TextureCacheMidUploadTest, ABudgetChangedMidUploadTakesEffectInTheNextFrame)
{
    Texture2D* answered = nullptr;
    startTallUpload([&](Texture2D* t) { answered = t; });
    step();
    ASSERT_EQ(answered, nullptr) << "10 of 40 rows up";
    cache->setUploadBytesPerFrame(0);
    step();
    expectWholePicture(answered);
}

TEST_F(TextureCacheMidUploadTest, ACacheReleasedMidUploadCallsNothingBack)
{
    int calls = 0;
    startTallUpload([&](Texture2D*) { ++calls; });
    ASSERT_TRUE(test::writePNG(dir.file("next.png"), 2, 2, gradient(2, 2)));
    cache->addImageAsync("next.png", [&](Texture2D*) { ++calls; });
    cache->waitForQuit();
    cache->release();
    cache = nullptr;
    step();
    step();
    EXPECT_EQ(calls, 0);
    // Leaks of the requests or the half-made texture fail the run.
}

TEST_F(TextureCacheMidUploadTest, APreloaderGoneMidUploadLeavesThePictureToTheNextPurge)
{
    auto preloader = std::make_unique<TexturePreloader>(cache);
    preloader->add("tall.png");
    cache->waitUntilDecoded();
    step();
    step();
    ASSERT_TRUE(cache->isUploading());
    preloader.reset();
    ASSERT_TRUE(runFramesUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    Texture2D* landed = cache->getTextureForKey("tall.png");
    expectWholePicture(landed);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(landed->getReferenceCount(), 1u) << "held by the cache alone";
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("tall.png"), nullptr);
}
