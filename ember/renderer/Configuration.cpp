/*
 * Asks the OpenGL ES driver for its strings, limits and extensions and keeps the answers twice, in
 * typed members and in a map of named values. The shared object is created on first use with only
 * the engine's own keys, which need no GL. gatherGPUInfo has to run once a context is current;
 * until then the limits read 0 and extension tests fail. The two copies are not tied together
 * afterwards, so changing a map entry leaves the member as it was.
 */
#include "ember/renderer/Configuration.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include <GLES2/gl2.h>

#include "ember/base/Version.h"
#include "ember/renderer/GLExtensions.h"

namespace ember {

namespace {

Configuration* sharedConfiguration = nullptr;

// GL_MAX_SAMPLES_APPLE; ES 2.0 has no core name for it.
constexpr GLenum kMaxSamplesQuery = 0x8D57;

// The text belongs to the driver and must not be freed. glGetString returns null on an error.
const char* glText(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

} // namespace

Configuration::Configuration()
{
    _valueDict.max_load_factor(1.0f);
}

Configuration* Configuration::getInstance()
{
    if (!sharedConfiguration) {
        sharedConfiguration = new (std::nothrow) Configuration();
        // A failed allocation skips init and returns null to the caller; the next call tries
        // again.
        if (sharedConfiguration) sharedConfiguration->init();
    }
    return sharedConfiguration;
}

void Configuration::destroyInstance()
{
    safeRelease(sharedConfiguration);
}

bool Configuration::init()
{
    _valueDict["ember.version"] = Value(emberVersion());
    _valueDict["ember.compiled_with_profiler"] = Value(false);
    _valueDict["ember.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["ember.build_type"] = Value("RELEASE");
    return true;
}

bool Configuration::isSoftwareRenderer() const
{
    // Reads the stored string, not GL, so it needs no current context but does need gatherGPUInfo
    // to have run.
    std::string renderer = getValue("gl.renderer").asString();
    // Lower case lets "SwiftShader" match the list below. The unsigned char parameter matters, as
    // tolower is undefined for negative values.
    std::transform(renderer.begin(), renderer.end(), renderer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

void Configuration::gatherGPUInfo()
{
    _valueDict["gl.vendor"] = Value(glText(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(glText(GL_RENDERER));
    _valueDict["gl.version"] = Value(glText(GL_VERSION));

    // Only the pointer is kept. It must be set before the extension checks below, which would all
    // be false on null.
    _glExtensions = glText(GL_EXTENSIONS);

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);

    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_maxTextureUnits);
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);

    // Drivers without the multisample extension reject the query; keep 0
    // then and leave no error behind for the next caller of glGetError.
    GLint samples = 0;
    glGetIntegerv(kMaxSamplesQuery, &samples);
    _maxSamplesAllowed = glGetError() == GL_NO_ERROR ? samples : 0;
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    _supportsETC1 = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    _valueDict["gl.supports_ETC1"] = Value(_supportsETC1);

    _supportsS3TC = checkForGLExtension("GL_EXT_texture_compression_s3tc");
    _valueDict["gl.supports_S3TC"] = Value(_supportsS3TC);

    _supportsATITC = checkForGLExtension("GL_AMD_compressed_ATC_texture");
    _valueDict["gl.supports_ATITC"] = Value(_supportsATITC);

    _supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    _valueDict["gl.supports_PVRTC"] = Value(_supportsPVRTC);

    // Not queried, as ES 2.0 itself accepts such textures, with clamped edges and no mipmaps. This
    // also undoes an earlier setSupportsNPOT(false).
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(_supportsNPOT);

    _supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA8888");
    _valueDict["gl.supports_BGRA8888"] = Value(_supportsBGRA8888);

    _supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    _valueDict["gl.supports_discard_framebuffer"] = Value(_supportsDiscardFramebuffer);

    // The name has no vendor prefix, so any vendor's form matches. The map records only that it is
    // listed; supportsShareableVAO() also wants the functions found.
    _supportsShareableVAO = checkForGLExtension("vertex_array_object");
    _valueDict["gl.supports_vertex_array_object"] = Value(_supportsShareableVAO);

    _supportsOESMapBuffer = checkForGLExtension("GL_OES_mapbuffer");
    _valueDict["gl.supports_OES_map_buffer"] = Value(_supportsOESMapBuffer);

    _supportsOESDepth24 = checkForGLExtension("GL_OES_depth24");
    _valueDict["gl.supports_OES_depth24"] = Value(_supportsOESDepth24);

    _supportsOESPackedDepthStencil = checkForGLExtension("GL_OES_packed_depth_stencil");
    _valueDict["gl.supports_OES_packed_depth_stencil"] = Value(_supportsOESPackedDepthStencil);

    loadGLExtensions();
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    const auto found = _valueDict.find(key);
    // find adds no entry for an unknown key, as operator[] would.
    return found != _valueDict.end() ? found->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value)
{
    _valueDict[key] = value;
}

std::string Configuration::getInfo() const
{
    return Value(_valueDict).getDescription();
}

bool Configuration::checkForGLExtension(const std::string& searchName) const
{
    // strstr must not be given null. Being a substring test, "GL_OES_depth" would also match
    // "GL_OES_depth24", so pass full names.
    return _glExtensions != nullptr && std::strstr(_glExtensions, searchName.c_str()) != nullptr;
}

// The OES entry points are not exported by the GL library; an extension the
// driver lists but whose functions cannot be found is treated as missing.
bool Configuration::supportsShareableVAO() const
{
    return _supportsShareableVAO && glExtensions.hasVertexArrayObjects();
}

bool Configuration::supportsMapBuffer() const
{
    return _supportsOESMapBuffer && glExtensions.hasMapBuffer();
}

} // namespace ember
