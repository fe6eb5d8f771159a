/*
 * Checks the configuration singleton in two settings. The plain fixture runs with no GL context
 * and looks at the starting values, the caller's fallback and what destroying the singleton
 * forgets. The headless GL fixture asks the driver directly for its limits, strings and extension
 * list, then expects the singleton to report the same. As the expected values come from the
 * running driver, the tests do not depend on one machine's limits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ember/base/Value.h"
#include "ember/base/Version.h"
#include "ember/renderer/Configuration.h"
#include "support/HeadlessGL.h"

using namespace ember;

namespace {

// Without GL: only the engine keys exist and every capability is off.
class ConfigurationWithoutGLTest : public testing::Test
{
protected:
    // The singleton outlives a test body, so keys stored by one test would otherwise still be
    // there in the next.
    void TearDown() override { Configuration::destroyInstance(); }
};

class ConfigurationTest : public test::GLTest
{
};

// glGetString gives null when the query fails, and building a std::string from null is undefined,
// so null becomes an empty string.
std::string glString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

} // namespace

TEST_F(ConfigurationWithoutGLTest, StartsWithEngineKeysAndNoCapabilities)
{
    Configuration* configuration = Configuration::getInstance();
    ASSERT_NE(configuration, nullptr);
    // Comparing addresses shows that the second call hands back the same object and does not build
    // another.
    EXPECT_EQ(Configuration::getInstance(), configuration);

    EXPECT_EQ(configuration->getValue("ember.version").asString(), emberVersion());
    EXPECT_FALSE(configuration->getValue("ember.compiled_with_profiler").asBool());
    EXPECT_TRUE(configuration->getValue("ember.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(configuration->getValue("ember.build_type").asString(), "RELEASE");
    // A null value, unlike an empty string, shows that the key was not gathered.
    EXPECT_TRUE(configuration->getValue("gl.vendor").isNull());

    EXPECT_FALSE(configuration->supportsNPOT());
    EXPECT_EQ(configuration->getMaxTextureSize(), 0);
    EXPECT_FALSE(configuration->supportsShareableVAO());
    EXPECT_FALSE(configuration->supportsMapBuffer());
    EXPECT_FALSE(configuration->checkForGLExtension("GL_OES_depth24"));
    // The light counts differ from the other limits: they are 1 even when no GL query could have
    // been made.
    EXPECT_EQ(configuration->getMaxDirectionalLightsInShader(), 1);
    EXPECT_EQ(configuration->getMaxPointLightsInShader(), 1);
    EXPECT_EQ(configuration->getMaxSpotLightsInShader(), 1);
}

TEST_F(ConfigurationWithoutGLTest, EngineSettingsTakeTheCallersDefault)
{
    Configuration* configuration = Configuration::getInstance();
    for (const char* key : {"ember.fps", "ember.display_fps", "ember.gl.projection",
                            "ember.texture.pixel_format_for_png", "ember.texture.pvrv2_has_alpha_premultiplied"}) {
        SCOPED_TRACE(key);
        // A named local, because getValue returns a reference to it; a temporary would be gone
        // before the check below.
        const Value fallback(42);
        const Value& value = configuration->getValue(key, fallback);
        // The addresses must match, not just the number 42: that proves the key is absent and that
        // the fallback itself comes back.
        EXPECT_EQ(&value, &fallback);
    }
    EXPECT_TRUE(configuration->getValue("ember.fps").isNull());
}

TEST_F(ConfigurationWithoutGLTest, DestroyForgetsTheSingleton)
{
    Configuration::getInstance()->setValue("probe", Value(3));
    Configuration::destroyInstance();
    // Checked through a stored key and not by address, since a new instance may be allocated where
    // the old one was.
    EXPECT_TRUE(Configuration::getInstance()->getValue("probe").isNull());
}

TEST_F(ConfigurationTest, ContextIsGLES20)
{
    // rfind with position 0 can match only at the start, so this is a prefix test; the driver may
    // add its own text after the version.
    EXPECT_EQ(glString(GL_VERSION).rfind("OpenGL ES 2.0", 0), 0u) << glString(GL_VERSION);
}

TEST_F(ConfigurationTest, GathersLimitsAndDriverStrings)
{
    Configuration* configuration = Configuration::getInstance();
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);

    EXPECT_TRUE(configuration->supportsNPOT());
    // Needed beside the equality check: if both queries had failed, 0 would equal 0.
    EXPECT_GT(configuration->getMaxTextureSize(), 0);
    EXPECT_EQ(configuration->getMaxTextureSize(), maxTextureSize);
    EXPECT_GT(configuration->getMaxTextureUnits(), 0);
    EXPECT_EQ(configuration->getValue("gl.max_texture_size").asInt(), maxTextureSize);
    EXPECT_EQ(configuration->getValue("gl.vendor").asString(), glString(GL_VENDOR));
    EXPECT_EQ(configuration->getValue("gl.renderer").asString(), glString(GL_RENDERER));
    EXPECT_EQ(configuration->getValue("gl.version").asString(), glString(GL_VERSION));
    EXPECT_TRUE(configuration->getValue("gl.supports_NPOT").asBool());
    // GL keeps an error until it is read, so this also catches one raised while the configuration
    // was gathering its values.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ConfigurationTest, ExtensionFlagsFollowTheExtensionString)
{
    Configuration* configuration = Configuration::getInstance();
    const std::string extensions = glString(GL_EXTENSIONS);
    struct Case
    {
        const char* key;
        const char* search;
    };
    const Case cases[] = {
        {"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture"},
        {"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc"},
        {"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture"},
        {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc"},
        {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA8888"},
        {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer"},
        // A plain substring: any vendor's vertex-array-object extension counts.
        {"gl.supports_vertex_array_object", "vertex_array_object"},
        {"gl.supports_OES_map_buffer", "GL_OES_mapbuffer"},
        {"gl.supports_OES_depth24", "GL_OES_depth24"},
        {"gl.supports_OES_packed_depth_stencil", "GL_OES_packed_depth_stencil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The expectation is worked out from the live string, so a driver without an extension
        // must give false for both the key and the lookup.
        const bool listed = extensions.find(c.search) != std::string::npos;
        EXPECT_EQ(configuration->getValue(c.key).asBool(), listed);
        EXPECT_EQ(configuration->checkForGLExtension(c.search), listed);
    }
    // Guards against a lookup that answers true for whatever it is asked.
    EXPECT_FALSE(configuration->checkForGLExtension("GL_EMBER_no_such_extension"));
}

TEST_F(ConfigurationTest, CompressedFormatsStayOffWhateverTheDriverLists)
{
    Configuration* configuration = Configuration::getInstance();
    EXPECT_FALSE(configuration->supportsETC());
    EXPECT_FALSE(configuration->supportsS3TC());
    // The raw key still follows the driver, so it can be true while supportsETC above is false.
    EXPECT_EQ(configuration->getValue("gl.supports_ETC1").asBool(),
              configuration->checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture"));
}

TEST_F(ConfigurationTest, VertexArraysAndMapBufferNeedTheExtensionAndItsEntryPoints)
{
    Configuration* configuration = Configuration::getInstance();
    // Without the extension the expectation below would fail because of the driver, so the test is
    // skipped instead.
    if (!configuration->checkForGLExtension("vertex_array_object")) GTEST_SKIP() << "driver has no VAO extension";
    EXPECT_TRUE(configuration->supportsShareableVAO());
    EXPECT_EQ(configuration->supportsMapBuffer(), configuration->checkForGLExtension("GL_OES_mapbuffer"));
}

TEST_F(ConfigurationTest, InfoListsEveryKey)
{
    const std::string info = Configuration::getInstance()->getInfo();
    for (const char* key : {"ember.version", "ember.build_type", "gl.renderer", "gl.max_texture_units",
                            "gl.supports_OES_packed_depth_stencil"}) {
        // Only the names are searched for, as the values printed with them depend on the driver.
        EXPECT_NE(info.find(key), std::string::npos) << key;
    }
}
