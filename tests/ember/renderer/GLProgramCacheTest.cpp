/*
 * Checks the cache of built-in shader programs, first as objects (keys, linking, attribute
 * locations, rebuilding) and then by the pixels some of them draw. The fixture clears the surface
 * to blue and routes log output into its own console, so a test can require that a build logged
 * nothing. A drawing test binds a one-colour texture with useTexel, draws with drawQuad and reads
 * the result back through pixel or expectPixel. Expected colours then follow from texel, vertex
 * colour and uniforms alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ember/base/Console.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLStateCache.h"
#include "support/HeadlessGL.h"

using namespace ember;

namespace {

// The order matters: entry i must be the key of program kind i, because the first test compares it
// with keyForKind(i). The number of entries must also equal the cache's size, so a new program
// needs its key here at the matching place.
const char* const kAllKeys[] = {
    "ShaderPositionTextureColor", "ShaderPositionTextureColor_noMVP", "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV", "ShaderPositionColor", "ShaderPositionColorTexAsPointsize",
    "ShaderPositionColor_noMVP", "ShaderPositionTexture", "ShaderPositionTexture_uColor",
    "ShaderPositionTextureA8Color", "ShaderPosition_uColor", "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal", "ShaderLabelDFGlow", "ShaderUIGrayScale", "ShaderLabelNormal", "ShaderLabelOutline",
    "Shader3DPosition", "Shader3DPositionTexture", "Shader3DSkinPositionTexture", "Shader3DPositionNormal",
    "Shader3DPositionNormalTexture", "Shader3DSkinPositionNormalTexture", "Shader3DPositionBumpedNormalTexture",
    "Shader3DSkinPositionBumpedNormalTexture", "Shader3DParticleTexture", "Shader3DParticleColor",
    "Shader3DSkybox", "Shader3DTerrain", "ShaderCameraClear", "#ShaderETC1ASPositionTextureColor",
    "#ShaderETC1ASPositionTextureColor_noMVP", "#ShaderETC1ASPositionTextureGray",
    "#ShaderETC1ASPositionTextureGray_noMVP", "ShaderLabelBatched", "ShaderLabelOutlinedBatched",
};

// Interleaved vertex: position, colour bytes, texture coordinate. drawQuad passes sizeof(Vertex)
// as the stride and the address of each group's first member, so the members of a group must stay
// adjacent and in order.
struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

// Holds ints rather than bytes so that pixel can return -1 for a failed read.
struct Rgba
{
    int r, g, b, a;
};

class GLProgramCacheTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        // A skip in the base only leaves the base's own SetUp, so control comes back here; without
        // this check the GL calls below would run although the test has been skipped.
        if (IsSkipped()) return;
        console.setSendDebugStrings(true);
        Console::setLogConsole(&console);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        // The console is a member of the fixture and dies with it, so the global pointer to it has
        // to be cleared first.
        Console::setLogConsole(nullptr);
        if (texture) GL::deleteTexture(texture);
        // drawQuad leaves attribute pointers aimed at its own stack array; with the arrays
        // switched off, a later draw cannot read that dead memory.
        GL::enableVertexAttribs(0);
        test::GLTest::TearDown();
    }

    // Uses EXPECT because ASSERT macros return without a value and so cannot be used in a function
    // that returns one. A null result therefore reaches the caller, which has to stop by itself
    // before using it.
    GLProgram* program(const char* key)
    {
        GLProgram* found = GLProgramCache::getInstance()->getGLProgram(key);
        EXPECT_NE(found, nullptr) << key;
        return found;
    }

    // A 1×1 texture of one colour on unit 0.
    void useTexel(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const uint8_t texel[4] = {r, g, b, a};
        // Overwrites the fixture's single handle, and TearDown deletes only that one, so call this
        // once per test.
        glGenTextures(1, &texture);
        GL::bindTexture2D(texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }

    // A square from (left, -1) to (left + width, 1) in clip space, drawn
    // with `drawing` and the given vertex colour.
    void drawQuad(GLProgram* drawing, const Mat4& modelView, float left, float width, Rgba colour)
    {
        // The casts are required: putting an int into a uint8_t member inside braces is a
        // narrowing conversion, which does not compile.
        const auto r = static_cast<uint8_t>(colour.r), g = static_cast<uint8_t>(colour.g),
                   b = static_cast<uint8_t>(colour.b), a = static_cast<uint8_t>(colour.a);
        // Strip order: top left, bottom left, top right, bottom right. The two triangles share the
        // edge from bottom left to top right and together fill the square.
        const Vertex quad[4] = {
            {left, 1, 0, r, g, b, a, 0, 0},
            {left, -1, 0, r, g, b, a, 0, 1},
            {left + width, 1, 0, r, g, b, a, 1, 0},
            {left + width, -1, 0, r, g, b, a, 1, 1},
        };
        // Uniform calls act on the current program, so use() must come before the built-ins are
        // set.
        drawing->use();
        // A default Mat4 is the identity, so only modelView can move the square away from the
        // given clip-space corners.
        const Mat4 projection;
        drawing->setUniformsForBuiltins(modelView, {&projection, 1, 0.0f});
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        // These are client-side pointers: GL reads the vertices when glDrawArrays runs, so quad
        // must still be in scope then.
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quad[0].x);
        // GL_TRUE maps bytes 0 to 255 onto 0.0 to 1.0; without it the shader would see 255.0 for
        // full colour.
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), &quad[0].r);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quad[0].u);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    static Rgba pixel(int x, int y)
    {
        const std::vector<uint8_t> bytes = test::sharedGLContext()->readPixels(x, y, 1, 1);
        // No colour byte can be -1, so a failed read is not mistaken for transparent black.
        if (bytes.size() != 4) return {-1, -1, -1, -1};
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    }

    // Allows each channel to be off by one, since drivers may round a fraction to a byte
    // differently: 54.2 may be read as 54 or 55.
    static void expectPixel(int x, int y, Rgba expected)
    {
        const Rgba got = pixel(x, y);
        EXPECT_LE(std::abs(got.r - expected.r), 1) << "r " << got.r << " at " << x << "," << y;
        EXPECT_LE(std::abs(got.g - expected.g), 1) << "g " << got.g << " at " << x << "," << y;
        EXPECT_LE(std::abs(got.b - expected.b), 1) << "b " << got.b << " at " << x << "," << y;
        EXPECT_LE(std::abs(got.a - expected.a), 1) << "a " << got.a << " at " << x << "," << y;
    }

    std::string loggedText()
    {
        std::string text;
        for (const std::string& line : console.takePendingStrings()) text += line;
        return text;
    }

    Console console;
    GLuint texture = 0;
};

// Must match the glClearColor call in SetUp, as tests use it to recognise pixels that nothing was
// drawn on.
constexpr Rgba kClear{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr int kCentre = test::kSurfaceSize / 2;

} // namespace

TEST_F(GLProgramCacheTest, EveryBuiltinProgramCompilesAndLinks)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->size(), std::size(kAllKeys));
    // The kind is also the index into kAllKeys, so the table needs at least kProgramKindCount
    // entries.
    for (int kind = 0; kind < GLProgramCache::kProgramKindCount; ++kind) {
        const char* key = kAllKeys[kind];
        SCOPED_TRACE(key);
        EXPECT_STREQ(GLProgramCache::keyForKind(kind), key);
        GLProgram* built = cache->getGLProgram(key);
        ASSERT_NE(built, nullptr);
        ASSERT_NE(built->getProgram(), 0u);
        GLint linked = GL_FALSE;
        glGetProgramiv(built->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
    }
    EXPECT_EQ(loggedText(), "");
    // The count is the first value past the last kind, so it has no key.
    EXPECT_EQ(GLProgramCache::keyForKind(GLProgramCache::kProgramKindCount), nullptr);
    EXPECT_EQ(cache->getGLProgram("ShaderNoSuchThing"), nullptr);
}

TEST_F(GLProgramCacheTest, ProgramsBindPredefinedAttributeLocations)
{
    GLProgram* batched = program("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(batched, nullptr);
    // Literal numbers pin the layout: vertex data is set up by fixed location and not by name, so
    // programs have to agree on it.
    EXPECT_EQ(batched->getVertexAttrib("a_position")->location, 0u);
    EXPECT_EQ(batched->getVertexAttrib("a_color")->location, 1u);
    EXPECT_EQ(batched->getVertexAttrib("a_texCoord")->location, 2u);
    EXPECT_EQ(batched->getUsesFlags(), static_cast<uint32_t>(GLProgram::USES_P));

    GLProgram* lighting = program("Shader3DPositionNormalTexture");
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting->getVertexAttrib("a_normal")->location, 6u);
    // GL reports only uniforms that the linked program really uses, so finding this one shows that
    // the lighting code reads it.
    EXPECT_NE(lighting->getUniform("u_PointLightSourceColor"), nullptr);
}

TEST_F(GLProgramCacheTest, LightDefinesCarryTheConfiguredCounts)
{
    // Compared as exact text, blank lines included. Each define has its own newline before and
    // after it, so the blocks can be joined without running together.
    EXPECT_EQ(GLProgramCache::getShaderMacrosForLight(),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n"
              "\n#define MAX_SPOT_LIGHT_NUM 1 \n");
}

TEST_F(GLProgramCacheTest, LightingProgramsRebuildInPlace)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* bumped = cache->getGLProgram("Shader3DSkinPositionBumpedNormalTexture");
    GLProgram* sprite = cache->getGLProgram("ShaderPositionTextureColor");
    ASSERT_NE(bumped, nullptr);
    const GLuint spriteName = sprite->getProgram();

    cache->reloadDefaultGLProgramsRelativeToLights();
    // The same object must come back with a new GL program inside it, so pointers taken before the
    // reload stay usable.
    EXPECT_EQ(cache->getGLProgram("Shader3DSkinPositionBumpedNormalTexture"), bumped);
    EXPECT_NE(bumped->getProgram(), 0u);
    // Asks GL whether the name is live. It is not compared with the old name, because GL may hand
    // out a freed number again.
    EXPECT_TRUE(glIsProgram(bumped->getProgram()));
    // The sprite program does not depend on the light counts, so the reload must leave its GL
    // program alone.
    EXPECT_EQ(sprite->getProgram(), spriteName);
    EXPECT_EQ(loggedText(), "");
}

TEST_F(GLProgramCacheTest, UnknownKindBuildsNothing)
{
    GLProgram* unused = new GLProgram();
    // Both ends of the range are tried: the count is one past the last kind and -1 is one before
    // the first.
    EXPECT_FALSE(GLProgramCache::getInstance()->loadDefaultGLProgram(unused, GLProgramCache::kProgramKindCount));
    EXPECT_FALSE(GLProgramCache::getInstance()->loadDefaultGLProgram(unused, -1));
    EXPECT_EQ(unused->getProgram(), 0u);
    // Gives up the reference that came with new.
    unused->release();
}

TEST_F(GLProgramCacheTest, BatchedSpriteProgramDrawsTextureTimesVertexColour)
{
    useTexel(255, 255, 255, 255);
    // From -1 with width 2 the square covers the whole surface, so the corner pixel is checked as
    // well as the centre. White times red leaves red.
    drawQuad(program("ShaderPositionTextureColor_noMVP"), Mat4::IDENTITY, -1, 2, {255, 0, 0, 255});
    expectPixel(kCentre, kCentre, {255, 0, 0, 255});
    expectPixel(0, 0, {255, 0, 0, 255});
}

TEST_F(GLProgramCacheTest, ModelViewMovesWhatTheMVPProgramDraws)
{
    useTexel(0, 255, 0, 255);
    Mat4 shift;
    Mat4::createTranslation(1, 0, 0, &shift);
    // The square spans x -1 to 0 and the shift of 1 moves it to 0 to 1, the right half. If the
    // model-view were ignored, the left half would turn green and both checks would fail.
    drawQuad(program("ShaderPositionTextureColor"), shift, -1, 1, kWhite);
    expectPixel(2, kCentre, kClear);                       // left half stays clear
    expectPixel(test::kSurfaceSize - 2, kCentre, {0, 255, 0, 255});
}

TEST_F(GLProgramCacheTest, GrayScaleUsesLuminanceWeights)
{
    useTexel(255, 0, 0, 255);
    // A pure red texel brings in the red weight alone, and all three colour channels receive that
    // one result.
    drawQuad(program("ShaderUIGrayScale"), Mat4::IDENTITY, -1, 2, kWhite);
    expectPixel(kCentre, kCentre, {54, 54, 54, 255}); // 0.2126 × 255
}

TEST_F(GLProgramCacheTest, AlphaTestDiscardsAlphaEqualToTheReference)
{
    GLProgram* alphaTest = program("ShaderPositionTextureColorAlphaTest_NoMV");
    ASSERT_NE(alphaTest, nullptr);
    const GLint reference = alphaTest->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
    ASSERT_NE(reference, -1);
    useTexel(255, 255, 0, 255);

    alphaTest->use();
    // Texel and vertex alpha are both 1, so alpha equals the reference exactly and the fragment is
    // dropped, leaving the clear colour.
    alphaTest->setUniformLocationWith1f(reference, 1.0f);
    drawQuad(alphaTest, Mat4::IDENTITY, -1, 1, kWhite);
    expectPixel(2, kCentre, kClear);

    // Now alpha 1 is above 0.5 and the fragment stays. This square goes on the right half, so it
    // does not touch the area checked above.
    alphaTest->setUniformLocationWith1f(reference, 0.5f);
    drawQuad(alphaTest, Mat4::IDENTITY, 0, 1, kWhite);
    expectPixel(test::kSurfaceSize - 2, kCentre, {255, 255, 0, 255});
}

TEST_F(GLProgramCacheTest, OutlineEffectHidesTheGlyphItself)
{
    GLProgram* outline = program("ShaderLabelOutline");
    ASSERT_NE(outline, nullptr);
    useTexel(255, 0, 0, 255); // outline alpha 1 (red), font alpha 1
    outline->use();
    outline->setUniformLocationWith1i(outline->getUniform("u_effectType")->location, 1);
    outline->setUniformLocationWith4f(outline->getUniform("u_effectColor")->location, 1, 1, 1, 1);
    drawQuad(outline, Mat4::IDENTITY, -1, 2, kWhite);
    // SetUp cleared alpha to 1, so a 0 here can only come from the draw.
    EXPECT_EQ(pixel(kCentre, kCentre).a, 0);
}
