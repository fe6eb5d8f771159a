// Emitters loaded from property-list files in a temp dir (no textures, so
// no GL): the keys, their readings, and the files that must be refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "ember/2d/Director.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/RandomHelper.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/TempDir.h"

namespace ember {
namespace {

using test::Emitter;
using test::PlistEntry;

// Gives each test its own temporary directory and owns at most one emitter, the one made last by
// load().
class ParticlePropertyListTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes files without a
    // directory.
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
    void TearDown() override
    {
        // The emitter goes first, while the Director still exists. The pool is emptied before the
        // Director is destroyed and again afterwards, to release objects that its teardown may
        // leave there.
        delete loaded;
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Writes the entries as a property list and loads it. The fixture keeps ownership: the pointer
    // is valid until the next load() or TearDown, and a test must not delete it. It is null when
    // the file is refused.
    Emitter* load(const std::vector<PlistEntry>& entries, const std::string& name = "effect.plist")
    {
        test::writeFile(dir.file(name), test::plistOf(entries));
        delete loaded;
        loaded = Emitter::load(dir.file(name));
        return loaded;
    }

    test::TempDir dir;
    Emitter* loaded = nullptr;
};

TEST_F(ParticlePropertyListTest, GravityDescriptionSetsEveryField)
{
    // Each entry is a key, the property-list type and the text of the value. A boolean carries its
    // value in the type, so its text is empty. Colour channels left out on purpose must read as 0.
    Emitter* e = load({
        {"maxParticles", "integer", "40"},
        {"angle", "real", "90"},
        {"angleVariance", "real", "10"},
        {"duration", "real", "-1"},
        {"blendFuncSource", "integer", "770"},
        {"blendFuncDestination", "integer", "1"},
        {"startColorRed", "real", "1"},
        {"startColorGreen", "real", "0.5"},
        {"startColorBlue", "real", "0.25"},
        {"startColorAlpha", "real", "0.75"},
        {"startColorVarianceAlpha", "real", "0.1"},
        {"finishColorBlue", "real", "1"},
        {"finishColorVarianceRed", "real", "0.2"},
        {"startParticleSize", "real", "32"},
        {"startParticleSizeVariance", "real", "4"},
        {"finishParticleSize", "real", "-1"},
        {"finishParticleSizeVariance", "real", "2"},
        {"sourcePositionx", "real", "160"},
        {"sourcePositiony", "real", "240"},
        {"sourcePositionVariancex", "real", "7"},
        {"sourcePositionVariancey", "real", "8"},
        {"rotationStart", "real", "15"},
        {"rotationStartVariance", "real", "5"},
        {"rotationEnd", "real", "45"},
        {"rotationEndVariance", "real", "6"},
        {"emitterType", "integer", "0"},
        {"gravityx", "real", "1.5"},
        {"gravityy", "real", "-98"},
        {"speed", "real", "60"},
        {"speedVariance", "real", "12"},
        {"radialAcceleration", "real", "-3"},
        {"radialAccelVariance", "real", "1"},
        {"tangentialAcceleration", "real", "9"},
        {"tangentialAccelVariance", "real", "2"},
        {"rotationIsDir", "true", ""},
        {"particleLifespan", "real", "0.8"},
        {"particleLifespanVariance", "real", "0.2"},
        {"unknownKey", "string", "ignored"},
    });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getPlistFile(), dir.file("effect.plist"));
    EXPECT_EQ(e->getTotalParticles(), 40);
    // The particle arrays get their room from maxParticles at load time, not at the first
    // emission.
    EXPECT_EQ(e->getParticles().getCapacity(), 40);
    EXPECT_EQ(e->getAngle(), 90.0f);
    EXPECT_EQ(e->getAngleVar(), 10.0f);
    // A duration of -1 is a marker for endless emission, not a time.
    EXPECT_EQ(e->getDuration(), ParticleSystem::DURATION_INFINITY);
    // The numbers are OpenGL blend factors: 770 is GL_SRC_ALPHA and 1 is GL_ONE, which together
    // make additive blending.
    EXPECT_EQ(e->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_EQ(e->getStartColor(), Color4F(1.0f, 0.5f, 0.25f, 0.75f));
    EXPECT_EQ(e->getStartColorVar(), Color4F(0.0f, 0.0f, 0.0f, 0.1f));
    EXPECT_EQ(e->getEndColor(), Color4F(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(e->getEndColorVar(), Color4F(0.2f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(e->getStartSize(), 32.0f);
    EXPECT_EQ(e->getStartSizeVar(), 4.0f);
    // A finish size of -1 is a marker too: particles keep their start size. The variance is still
    // read.
    EXPECT_EQ(e->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    EXPECT_EQ(e->getEndSizeVar(), 2.0f);
    EXPECT_EQ(e->getPosition(), Vec2(160.0f, 240.0f)) << "the list places the node";
    // The position from the list went to the node, so the source offset stays zero. Setting both
    // would shift the particles twice.
    EXPECT_EQ(e->getSourcePosition(), Vec2::ZERO);
    EXPECT_EQ(e->getPosVar(), Vec2(7.0f, 8.0f));
    EXPECT_EQ(e->getStartSpin(), 15.0f);
    EXPECT_EQ(e->getStartSpinVar(), 5.0f);
    EXPECT_EQ(e->getEndSpin(), 45.0f);
    EXPECT_EQ(e->getEndSpinVar(), 6.0f);
    EXPECT_EQ(e->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(e->getGravity(), Vec2(1.5f, -98.0f));
    EXPECT_EQ(e->getSpeed(), 60.0f);
    EXPECT_EQ(e->getSpeedVar(), 12.0f);
    EXPECT_EQ(e->getRadialAccel(), -3.0f);
    EXPECT_EQ(e->getRadialAccelVar(), 1.0f);
    EXPECT_EQ(e->getTangentialAccel(), 9.0f);
    EXPECT_EQ(e->getTangentialAccelVar(), 2.0f);
    EXPECT_TRUE(e->getRotationIsDir());
    EXPECT_FLOAT_EQ(e->getLife(), 0.8f);
    EXPECT_FLOAT_EQ(e->getLifeVar(), 0.2f);
    // The rate is capacity over mean lifespan, 40 / 0.8 = 50 particles a second, which keeps the
    // system about full. The lifespan variance does not enter into it.
    EXPECT_FLOAT_EQ(e->getEmissionRate(), 40.0f / 0.8f);
    EXPECT_EQ(e->getYCoordFlipped(), 1) << "absent key";
    EXPECT_EQ(e->getTexture(), nullptr);
    EXPECT_EQ(e->getPositionType(), ParticleSystem::PositionType::FREE);
    EXPECT_TRUE(e->isActive());
}

TEST_F(ParticlePropertyListTest, RadiusKeysAreWholeNumbersWhenTheListNamesItsConfiguration)
{
    const struct
    {
        const char* configName;
        // The expected readings, not the inputs: both cases load the same 12.75 and 33.5.
        float startRadius;
        float rotatePerSecond;
    } cases[] = {{"", 12.75f, 33.5f}, {"spell", 12.0f, 33.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configName);
        Emitter* e = load({
            {"maxParticles", "integer", "5"},
            {"configName", "string", c.configName},
            {"blendFuncSource", "real", "770.9"},
            {"emitterType", "integer", "1"},
            {"maxRadius", "real", "12.75"},
            {"maxRadiusVariance", "real", "1.5"},
            {"minRadius", "real", "-1"},
            {"rotatePerSecond", "real", "33.5"},
            {"rotatePerSecondVariance", "real", "2.5"},
            {"particleLifespan", "real", "2"},
            {"yCoordFlipped", "integer", "-1"},
        });
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getEmitterMode(), ParticleSystem::Mode::RADIUS);
        EXPECT_EQ(e->getConfigName(), c.configName);
        // The list gives 770.9 as a real. The fraction is cut off, not rounded, so 770 remains.
        EXPECT_EQ(e->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
        EXPECT_EQ(e->getStartRadius(), c.startRadius);
        EXPECT_EQ(e->getStartRadiusVar(), 1.5f);
        // As with the finish size, -1 is a marker: the end radius follows the start radius.
        EXPECT_EQ(e->getEndRadius(), ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
        EXPECT_EQ(e->getEndRadiusVar(), 0.0f) << "absent key";
        EXPECT_EQ(e->getRotatePerSecond(), c.rotatePerSecond);
        EXPECT_EQ(e->getRotatePerSecondVar(), 2.5f);
        // Five particles over a lifespan of 2 seconds give 2.5 a second.
        EXPECT_EQ(e->getEmissionRate(), 2.5f);
        EXPECT_EQ(e->getYCoordFlipped(), -1);
    }
}

TEST_F(ParticlePropertyListTest, LoadedEmitterRunsDeterministically)
{
    const std::vector<PlistEntry> entries = {
        {"maxParticles", "integer", "4"},      {"duration", "real", "-1"},
        {"emitterType", "integer", "0"},       {"speed", "real", "20"},
        {"speedVariance", "real", "5"},        {"angle", "real", "90"},
        {"angleVariance", "real", "30"},       {"startColorRed", "real", "1"},
        {"startColorAlpha", "real", "1"},      {"startColorVarianceGreen", "real", "0.5"},
        {"particleLifespan", "real", "1"},     {"particleLifespanVariance", "real", "0.5"},
        {"startParticleSize", "real", "8"},    {"finishParticleSize", "real", "-1"},
    };
    // The same seed gives the same particles, another seed others.
    auto run = [&](uint32_t seed) {
        // Seeding before the load makes every random number of the run, from the first one on,
        // depend on the seed alone.
        RandomHelper::seed(seed);
        Emitter* e = load(entries);
        std::vector<float> state;
        // Six steps of 0.25 cover 1.5 seconds. Lifespans lie between 0.5 and 1.5 seconds, so
        // particles can die as well as be born during the run.
        for (int step = 0; step < 6 && e; ++step) e->update(0.25f);
        // A failed load gives an empty list, which the check for emptiness after the first run
        // reports. A successful one holds at least the count.
        if (!e) return state;
        const ParticleArrays& p = e->getParticles();
        state.push_back(float(e->getParticleCount()));
        // Only the first getParticleCount() slots hold living particles. Slots behind them may
        // contain leftovers and must not be compared.
        for (int i = 0; i < e->getParticleCount(); ++i)
            state.insert(state.end(), {p.posX[i], p.posY[i], p.colorG[i], p.timeToLive[i]});
        return state;
    };
    const std::vector<float> first = run(5);
    ASSERT_FALSE(first.empty());
    // At least one particle must be alive, or two equal runs would prove nothing.
    EXPECT_GE(first[0], 1.0f);
    EXPECT_EQ(run(5), first);
    EXPECT_NE(run(6), first);
}

// A list that is missing or describes nothing still gives a working system:
// capacity 0, no texture, nothing ever shown, and a log line.
TEST_F(ParticlePropertyListTest, MissingOrEmptyListsGiveAnEmptySystem)
{
    const struct
    {
        const char* name;
        std::string contents; // empty: the file is not written
    } cases[] = {
        {"missing file", ""},
        {"not a property list", "this is not a plist"},
        {"truncated property list", test::plistOf({{"maxParticles", "integer", "5"}}).substr(0, 120)},
        {"empty dictionary", test::plistOf({})},
        {"root is an array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer>"
                             "</array></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".plist");
        if (!c.contents.empty()) test::writeFile(path, c.contents);
        // The log goes to standard output. The capture must be ended before the assertions,
        // because a fatal one would leave the test with the capture still open.
        testing::internal::CaptureStdout();
        Emitter* e = Emitter::load(path);
        const std::string logged = testing::internal::GetCapturedStdout();
        // Fatal, since the checks below use the pointer. It is also the difference from a refused
        // file, which gives null.
        ASSERT_NE(e, nullptr);
        EXPECT_NE(logged.find("an empty system stands in"), std::string::npos) << logged;
        EXPECT_EQ(e->getTotalParticles(), 0);
        EXPECT_EQ(e->getTexture(), nullptr);
        // A step of zero length is included: with no capacity, no step may emit anything, whatever
        // its length.
        for (float dt : {0.0f, 0.5f, 1.0f}) e->update(dt);
        EXPECT_EQ(e->getParticleCount(), 0);
        // Loaded directly and not through the fixture's load(), so this loop owns the emitter.
        delete e;
    }
}

TEST_F(ParticlePropertyListTest, BadFilesAreRefused)
{
    // Valid base64 around a valid compressed stream, so both decoding steps succeed and only the
    // image decoder can refuse the content.
    const std::string notAnImage = test::base64Of(test::compressed("not an image at all", true));
    // An embedded image is read in three steps: base64, decompression, image decoding. The image
    // cases each break one of them, and the truncated stream keeps just its first 20 bytes. The
    // capacity case uses kMaxParticles + 1, the smallest value above the limit.
    const struct
    {
        const char* name;
        std::string contents;
    } cases[] = {
        {"negative capacity", test::plistOf({{"maxParticles", "integer", "-1"}})},
        {"capacity beyond one draw",
         test::plistOf({{"maxParticles", "integer", std::to_string(ParticleSystem::kMaxParticles + 1)}})},
        {"unknown emitter type",
         test::plistOf({{"maxParticles", "integer", "5"}, {"emitterType", "integer", "2"}})},
        {"embedded image not base64",
         test::plistOf({{"maxParticles", "integer", "5"}, {"textureImageData", "string", "!!!!"}})},
        {"embedded image not compressed",
         test::plistOf({{"maxParticles", "integer", "5"},
                        {"textureImageData", "string", test::base64Of("plain bytes, no zlib header")}})},
        {"embedded image truncated stream",
         test::plistOf({{"maxParticles", "integer", "5"},
                        {"textureImageData", "string",
                         test::base64Of(test::compressed(test::pngOf(2, 2, 255, 0, 0, 255), false).substr(0, 20))}})},
        {"embedded data not an image",
         test::plistOf({{"maxParticles", "integer", "5"}, {"textureImageData", "string", notAnImage}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".plist");
        test::writeFile(path, c.contents);
        testing::internal::CaptureStdout();
        Emitter* e = Emitter::load(path);
        const std::string logged = testing::internal::GetCapturedStdout();
        // Contradictory or broken contents give null, unlike a missing or empty list, for which an
        // empty system stands in.
        EXPECT_EQ(e, nullptr);
        EXPECT_NE(logged.find("Particle"), std::string::npos) << "a clear log line: " << logged;
        // Does nothing for the expected null, but frees an emitter that was wrongly returned.
        delete e;
    }
}

TEST_F(ParticlePropertyListTest, TextureNamesFollowTheListsDirectory)
{
    // With a directory, only the last part of the name is kept and the directory goes in front, so
    // "other/fire.png" becomes "particle/fire.png". Without one the name stays whole. An empty
    // name stays empty and must not turn into the bare directory.
    const struct
    {
        const char* name;
        const char* directory;
        const char* expected;
    } cases[] = {
        {"fire.png", "particle/", "particle/fire.png"},
        {"other/fire.png", "particle/", "particle/fire.png"},
        {"particle/fire.png", "particle/", "particle/fire.png"},
        {"fire.png", "", "fire.png"},
        {"other/fire.png", "", "other/fire.png"},
        {"", "particle/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParticleSystem::textureNameForDirectory(c.name, c.directory), c.expected)
            << c.name << " in " << c.directory;
}

TEST_F(ParticlePropertyListTest, EmptyDictionaryGivesAnEmptySystem)
{
    // Code that hands over a map directly gets what it asked for: no room,
    // no rate, never a NaN.
    Emitter* e = Emitter::create(3);
    // Initialising again replaces the capacity of 3 from create() with the 0 of the absent key,
    // and still reports success.
    ASSERT_TRUE(e->initEmitterWithDictionary(ValueMap()));
    EXPECT_EQ(e->getTotalParticles(), 0);
    // Capacity over lifespan would be 0 / 0 here, so the rate has to be set to 0 without dividing.
    EXPECT_EQ(e->getEmissionRate(), 0.0f);
    e->update(1.0f);
    EXPECT_EQ(e->getParticleCount(), 0);
}


TEST_F(ParticlePropertyListTest, AKeptListIsReadOnceAndForgottenOnRequest)
{
    const std::string path = dir.file("kept.plist");
    test::writeFile(path, test::plistOf({{"maxParticles", "integer", "12"}}));
    // A list that cannot be read is not kept, and the caller learns of it through the result.
    EXPECT_FALSE(ParticleSystem::keepList(dir.file("absent.plist")));
    ASSERT_TRUE(ParticleSystem::keepList(path));

    // Later loads take the kept list: the file is neither read nor seen
    // to change.
    test::writeFile(path, test::plistOf({{"maxParticles", "integer", "30"}}));
    int reads = 0;
    // The observer holds a reference to the local counter, so it has to be removed before the test
    // returns. It is set after the rewrite and covers just the one load.
    FileUtils::setReadObserver([&reads](const std::string&) { ++reads; });
    // The fixture's load() would write the file again, so the emitter is loaded directly and owned
    // here.
    std::unique_ptr<Emitter> kept(Emitter::load(path));
    FileUtils::setReadObserver({});
    ASSERT_NE(kept, nullptr);
    // The file says 30 by now, so 12 can only come from the kept list.
    EXPECT_EQ(kept->getTotalParticles(), 12);
    EXPECT_EQ(reads, 0);

    // Kept lists outlive the emitters made from them. Forgetting them makes the next load read the
    // file again and find 30, and leaves nothing behind for other tests.
    ParticleSystem::forgetKeptLists();
    std::unique_ptr<Emitter> fresh(Emitter::load(path));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getTotalParticles(), 30);
}

} // namespace
} // namespace ember
