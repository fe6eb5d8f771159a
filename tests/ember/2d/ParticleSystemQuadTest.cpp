// The drawing particle system in a real GL ES 2.0 context: its quads,
// textures from files and embedded data, and pixels drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "ember/2d/Director.h"
#include "ember/2d/ParticleSystemQuad.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/RandomHelper.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/Image.h"
#include "ember/platform/TempDir.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

using test::PlistEntry;

constexpr int kSize = 64;

class ParticleSystemQuadTest : public test::HeadlessSceneTest
{
protected:
    void SetUp() override
    {
        HeadlessSceneTest::SetUp();
        RandomHelper::seed(2024);
    }

    // A solid texture made from an in-memory PNG.
    Texture2D* solidTexture(int width, int height, const std::string& key)
    {
        const std::string png = test::pngOf(width, height, 255, 255, 255, 255);
        auto* image = new Image();
        EXPECT_TRUE(image->initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), ssize_t(png.size())));
        Texture2D* texture = director->getTextureCache()->addImage(image, key);
        image->release();
        return texture;
    }

    // A quad system with no variances and nothing emitted on its own.
    static ParticleSystemQuad* quiet(int capacity)
    {
        ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(capacity);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        system->setLife(100.0f);
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        system->setEmissionRate(0.0f);
        return system;
    }
};

TEST_F(ParticleSystemQuadTest, QuadsFollowTheParticles)
{
    ParticleSystemQuad* system = quiet(4);
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 4>");
    EXPECT_NE(system->getGLProgramState(), nullptr);

    // A rotation of 90 degrees moves the bottom-left corner of a size-2
    // particle at the origin to (-1, 1): the quad turns clockwise.
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->setStartSize(2.0f);
    system->setStartSpin(90.0f);
    system->setEndSpin(90.0f);
    system->setStartColor(Color4F(1.0f, 0.5f, 0.0f, 0.5f));
    system->setEndColor(Color4F(1.0f, 0.5f, 0.0f, 0.5f));
    system->addParticles(1);
    system->updateParticleQuads();
    const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
    EXPECT_NEAR(quad.bl.vertices.x, -1.0f, 1e-5f);
    EXPECT_NEAR(quad.bl.vertices.y, 1.0f, 1e-5f);
    EXPECT_NEAR(quad.tl.vertices.x, 1.0f, 1e-5f);
    EXPECT_NEAR(quad.tl.vertices.y, 1.0f, 1e-5f);
    EXPECT_NEAR(quad.tr.vertices.x, 1.0f, 1e-5f);
    EXPECT_NEAR(quad.tr.vertices.y, -1.0f, 1e-5f);
    EXPECT_NEAR(quad.br.vertices.x, -1.0f, 1e-5f);
    EXPECT_NEAR(quad.br.vertices.y, -1.0f, 1e-5f);
    EXPECT_EQ(quad.tl.colors, Color4B(255, 127, 0, 127));
    system->setOpacityModifyRGB(true);
    system->updateParticleQuads();
    for (const V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br})
        EXPECT_EQ(v->colors, Color4B(127, 63, 0, 127)) << "premultiplied by alpha";

    // Texture coordinates of a sub-rectangle (in points, v downward) for
    // every slot of the system.
    Texture2D* texture = solidTexture(8, 4, "particle-quad-test-8x4");
    ASSERT_NE(texture, nullptr);
    system->setTextureWithRect(texture, Rect(2.0f, 1.0f, 4.0f, 2.0f));
    for (int i = 0; i < 4; ++i) {
        const V3F_C4B_T2F_Quad& q = system->getQuads()[i];
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.25f);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.25f);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.75f);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, 0.75f);
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0.25f);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.75f);
    }
    // The same texture again only recomputes the coordinates.
    system->setTexture(texture);
    EXPECT_EQ(system->getTexture(), texture);
    EXPECT_FLOAT_EQ(system->getQuads()[3].tr.texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(system->getQuads()[3].tr.texCoords.v, 0.0f);

    // Lowering the total keeps the allocation, raising it reallocates; both
    // re-arm the system and recompute the rate from the life span.
    system->setTotalParticles(2);
    EXPECT_EQ(system->getTotalParticles(), 2);
    EXPECT_EQ(system->getParticles().getCapacity(), 4);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 2.0f / 100.0f);
    EXPECT_EQ(system->getParticles().timeToLive[0], 0.0f);
    system->setTotalParticles(6);
    EXPECT_EQ(system->getParticles().getCapacity(), 6);
    EXPECT_EQ(system->getParticleCount(), 1);
    EXPECT_FLOAT_EQ(system->getQuads()[5].tr.texCoords.u, 1.0f) << "coordinates reset on the new slots";
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->setTotalParticles(ParticleSystem::kMaxParticles + 1);
    EXPECT_EQ(system->getTotalParticles(), 6) << "refused";
}

TEST_F(ParticleSystemQuadTest, QuadCentresByPositionType)
{
    // Born with the node at (10, 0) in a parent at the origin; then the node
    // moves by 5 and the parent by 7. Free particles stay where they were
    // in the world, relative ones follow the parent, grouped ones the node.
    const struct
    {
        ParticleSystem::PositionType type;
        float centreX;
    } cases[] = {
        {ParticleSystem::PositionType::FREE, -12.0f},
        {ParticleSystem::PositionType::RELATIVE, -5.0f},
        {ParticleSystem::PositionType::GROUPED, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        Node* parent = Node::create();
        ParticleSystemQuad* system = quiet(1);
        system->setPositionType(c.type);
        system->setPosition(10.0f, 0.0f);
        system->setStartSize(2.0f);
        parent->addChild(system);
        system->addParticles(1);
        system->setPosition(15.0f, 0.0f);
        parent->setPosition(7.0f, 0.0f);
        system->updateParticleQuads();
        const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
        EXPECT_NEAR((quad.bl.vertices.x + quad.tr.vertices.x) / 2, c.centreX, 1e-4f);
        EXPECT_NEAR((quad.bl.vertices.y + quad.tr.vertices.y) / 2, 0.0f, 1e-4f);
    }
}

TEST_F(ParticleSystemQuadTest, TexturesFromFilesBesideTheListAndFromEmbeddedData)
{
    test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::filesystem::create_directories(dir.file("particle"));
    test::writeFile(dir.file("particle/fire.png"), test::pngOf(4, 2, 255, 0, 0, 255));
    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(dir.path(), true);

    const std::vector<PlistEntry> base = {{"maxParticles", "integer", "3"},
                                          {"particleLifespan", "real", "1"},
                                          {"blendFuncSource", "integer", "1"},
                                          {"blendFuncDestination", "integer", "771"}};
    auto with = [&](std::vector<PlistEntry> extra) {
        extra.insert(extra.begin(), base.begin(), base.end());
        return test::plistOf(extra);
    };

    // A name in another folder is looked up beside the list.
    test::writeFile(dir.file("particle/file.plist"), with({{"textureFileName", "string", "other/fire.png"}}));
    ParticleSystemQuad* fromFile = ParticleSystemQuad::create("particle/file.plist");
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromFile->getTexture(), nullptr);
    EXPECT_EQ(fromFile->getTexture(), director->getTextureCache()->getTextureForKey(dir.file("particle/fire.png")));
    EXPECT_EQ(fromFile->getTexture()->getPixelsWide(), 4);
    EXPECT_FLOAT_EQ(fromFile->getQuads()[2].br.texCoords.u, 1.0f);

    // The embedded image, as gzip or zlib, when the named file is missing.
    for (const bool gzip : {true, false}) {
        SCOPED_TRACE(gzip ? "gzip" : "zlib");
        const std::string data = test::base64Of(test::compressed(test::pngOf(2, 2, 0, 255, 0, 128), gzip));
        const std::string name = gzip ? "gzip.plist" : "zlib.plist";
        test::writeFile(dir.file("particle/" + name),
                        with({{"textureFileName", "string", "missing.png"}, {"textureImageData", "string", data}}));
        ParticleSystemQuad* embedded = ParticleSystemQuad::create("particle/" + name);
        ASSERT_NE(embedded, nullptr);
        ASSERT_NE(embedded->getTexture(), nullptr);
        EXPECT_EQ(embedded->getTexture(),
                  director->getTextureCache()->getTextureForKey(dir.file("particle/" + name) + "particle/missing.png"));
        EXPECT_EQ(embedded->getTexture()->getPixelsWide(), 2);
        // The default blend function suits the texture's alpha.
        if (embedded->getTexture()->hasPremultipliedAlpha()) {
            EXPECT_TRUE(embedded->isOpacityModifyRGB());
            EXPECT_EQ(embedded->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
        } else {
            EXPECT_FALSE(embedded->isOpacityModifyRGB());
            EXPECT_EQ(embedded->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
        }
    }

    // Neither a file nor data: the system loads without a texture and
    // queues nothing even with living particles.
    test::writeFile(dir.file("particle/bare.plist"), with({{"textureFileName", "string", "missing.png"}}));
    ParticleSystemQuad* bare = ParticleSystemQuad::create("particle/bare.plist");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getTexture(), nullptr);
    bare->addParticles(1);
    bare->draw(director->getRenderer(), Mat4::IDENTITY, 0);

    // No list at all: an empty system that runs in a scene showing nothing.
    ParticleSystemQuad* absent = ParticleSystemQuad::create("particle/absent.plist");
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->getTotalParticles(), 0);
    Scene* scene = Scene::create();
    scene->addChild(absent);
    director->runWithScene(scene);
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ(absent->getParticleCount(), 0);

    files->setSearchPaths(searchPaths);
}

TEST_F(ParticleSystemQuadTest, ParticlesAreDrawnWithTheirColours)
{
    Scene* scene = Scene::create();
    ParticleSystemQuad* system = quiet(2);
    system->setTexture(solidTexture(2, 2, "particle-quad-test-white"));
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->setStartSize(16.0f);
    // An opaque red particle on the left, a half-transparent blue one on the
    // right, which blends to half blue over the black background.
    const struct
    {
        Vec2 at;
        Color4F color;
    } births[] = {{Vec2(16.0f, 32.0f), Color4F(1.0f, 0.0f, 0.0f, 1.0f)},
                  {Vec2(48.0f, 32.0f), Color4F(0.0f, 0.0f, 1.0f, 0.5f)}};
    for (const auto& birth : births) {
        system->setSourcePosition(birth.at);
        system->setStartColor(birth.color);
        system->setEndColor(birth.color);
        system->addParticles(1);
    }
    system->updateWithNoTime();
    scene->addChild(system);
    director->runWithScene(scene);
    director->mainLoop();
    ASSERT_EQ(system->getParticleCount(), 2);

    auto expectPixel = [&](int x, int y, int r, int g, int b, const char* what) {
        const std::vector<uint8_t> pixel = view->readPixels(x, y, 1, 1);
        ASSERT_EQ(pixel.size(), 4u);
        EXPECT_NEAR(pixel[0], r, 3) << what;
        EXPECT_NEAR(pixel[1], g, 3) << what;
        EXPECT_NEAR(pixel[2], b, 3) << what;
    };
    expectPixel(16, 32, 255, 0, 0, "red particle");
    expectPixel(10, 26, 255, 0, 0, "inside the red square");
    expectPixel(48, 32, 0, 0, 127, "half-transparent blue particle");
    expectPixel(32, 32, 0, 0, 0, "between the particles");
    expectPixel(16, 45, 0, 0, 0, "above the red square");

    // Once the particles are gone nothing is drawn.
    system->resetSystem();
    system->updateWithNoTime();
    EXPECT_EQ(system->getParticleCount(), 0);
    director->mainLoop();
    expectPixel(16, 32, 0, 0, 0, "no particles left");
}

} // namespace
} // namespace ember
