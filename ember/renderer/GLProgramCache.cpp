/*
 * Keeps one process-wide map from string keys to GL programs and fills it from a fixed table of
 * built-in shader pairs. The first getInstance call creates the cache, and init walks the build
 * order, handing a new GLProgram to loadDefaultGLProgram, which picks the sources by kind,
 * compiles, links and looks the uniforms up. Lighting programs get the light counts as macros in
 * front of their sources, so new counts mean compiling again. The reload does that on the same
 * objects, so pointers to them stay good. The map holds one reference for each entry.
 */
#include "ember/renderer/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "ember/base/Log.h"
#include "ember/renderer/BuiltinShaders.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLProgram.h"

namespace ember {

namespace {

// Holds the reference that came from new. Null means that no cache exists yet, and that test alone
// makes getInstance build one.
GLProgramCache* sharedProgramCache = nullptr;

// Chooses the macro text put in front of both the vertex and the fragment source. It is joined to
// the source string itself, not passed as compile-time defines.
enum class Prefix
{
    None,
    Lights,               // the light counts
    LightsNormalMapping,  // the light counts and USE_NORMAL_MAPPING
};

// Whether a program's colour is the vertex colour times something (see
// GLProgram::fadesWithVertexColour).
enum class VertexColour
{
    // Becomes true in setFadesWithVertexColour, so a row may carry it only if vertex alpha 0 makes
    // every fragment it writes alpha 0.
    Scales,
    Ignored, // or used otherwise, or not there
};

// One row of the table. Its position is its kind, so a new row and its ProgramKind entry must go
// in at the same place. The two source fields hold the address of a variable, so one dereference
// gives the C string.
struct BuiltinProgram
{
    const char* key;
    const char* const* vertex;
    const char* const* fragment;
    Prefix prefix;
    VertexColour colour;
};

// Indexed by kind. The sources are referred to through their variables so
// that this table does not depend on the order of static initialisation.
const BuiltinProgram kBuiltinPrograms[GLProgramCache::kProgramKindCount] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, &shaders::kPositionTextureColorVert,
     &shaders::kPositionTextureColorFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &shaders::kPositionTextureColorNoMVPVert,
     &shaders::kPositionTextureColorFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &shaders::kPositionTextureColorVert,
     &shaders::kPositionTextureColorAlphaTestFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &shaders::kPositionTextureColorNoMVPVert,
     &shaders::kPositionTextureColorAlphaTestFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_POSITION_COLOR, &shaders::kPositionColorVert, &shaders::kPositionColorFrag,
     Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, &shaders::kPositionColorTexAsPointsizeVert,
     &shaders::kPositionColorFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, &shaders::kPositionTextureColorNoMVPVert,
     &shaders::kPositionColorFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, &shaders::kPositionTextureVert, &shaders::kPositionTextureFrag,
     Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &shaders::kPositionTextureVert,
     &shaders::kPositionTextureUColorFrag, Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &shaders::kPositionTextureColorVert,
     &shaders::kPositionTextureA8ColorFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, &shaders::kPositionUColorVert, &shaders::kPositionColorFrag,
     Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &shaders::kPositionLengthTextureColorVert,
     &shaders::kPositionLengthTextureColorFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, &shaders::kPositionTextureColorVert,
     &shaders::kLabelDistanceFieldNormalFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, &shaders::kPositionTextureColorVert,
     &shaders::kLabelDistanceFieldGlowFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_POSITION_GRAYSCALE, &shaders::kPositionTextureColorNoMVPVert, &shaders::kGrayScaleFrag,
     Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_LABEL_NORMAL, &shaders::kPositionTextureColorVert, &shaders::kLabelNormalFrag,
     Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_LABEL_OUTLINE, &shaders::kPositionTextureColorVert, &shaders::kLabelOutlineFrag,
     Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_3D_POSITION, &shaders::k3DPositionVert, &shaders::k3DColorFrag, Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_3D_POSITION_TEXTURE, &shaders::k3DPositionVert, &shaders::k3DColorTexFrag, Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, &shaders::k3DSkinPositionVert, &shaders::k3DColorTexFrag,
     Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_3D_POSITION_NORMAL, &shaders::k3DPositionNormalVert, &shaders::k3DColorNormalFrag,
     Prefix::Lights, VertexColour::Ignored},
    {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, &shaders::k3DPositionNormalVert,
     &shaders::k3DColorNormalTexFrag, Prefix::Lights, VertexColour::Ignored},
    {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, &shaders::k3DSkinPositionNormalVert,
     &shaders::k3DColorNormalTexFrag, Prefix::Lights, VertexColour::Ignored},
    {GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE, &shaders::k3DPositionNormalVert,
     &shaders::k3DColorNormalTexFrag, Prefix::LightsNormalMapping, VertexColour::Ignored},
    {GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE, &shaders::k3DSkinPositionNormalVert,
     &shaders::k3DColorNormalTexFrag, Prefix::LightsNormalMapping, VertexColour::Ignored},
    {GLProgram::SHADER_3D_PARTICLE_TEXTURE, &shaders::k3DParticleVert, &shaders::k3DParticleTextureFrag,
     Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_3D_PARTICLE_COLOR, &shaders::k3DParticleVert, &shaders::k3DParticleColorFrag, Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_3D_SKYBOX, &shaders::k3DSkyboxVert, &shaders::k3DSkyboxFrag, Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_3D_TERRAIN, &shaders::k3DTerrainVert, &shaders::k3DTerrainFrag, Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_CAMERA_CLEAR, &shaders::kCameraClearVert, &shaders::kCameraClearFrag, Prefix::None, VertexColour::Ignored},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR, &shaders::kPositionTextureColorVert,
     &shaders::kETC1ASPositionTextureColorFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP, &shaders::kPositionTextureColorNoMVPVert,
     &shaders::kETC1ASPositionTextureColorFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY, &shaders::kPositionTextureColorVert,
     &shaders::kETC1ASPositionTextureGrayFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP, &shaders::kPositionTextureColorNoMVPVert,
     &shaders::kETC1ASPositionTextureGrayFrag, Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_LABEL_BATCHED, &shaders::kPositionTextureColorNoMVPVert, &shaders::kLabelBatchedFrag,
     Prefix::None, VertexColour::Scales},
    {GLProgram::SHADER_NAME_LABEL_OUTLINED_BATCHED, &shaders::kPositionTextureColorNoMVPVert,
     &shaders::kLabelOutlinedBatchedFrag, Prefix::None, VertexColour::Scales},
};

// The particle colour program is built before the textured one.
constexpr int kBuildOrder[GLProgramCache::kProgramKindCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 26, 25, 27, 28, 29, 30, 31, 32, 33, 34, 35,
};

// These have to be the kinds whose row has a prefix other than None, here 20 to 24. A lighting
// kind left out would keep its old light counts after a reload.
constexpr int kLightingKinds[] = {
    GLProgramCache::k3DPositionNormal,
    GLProgramCache::k3DPositionNormalTexture,
    GLProgramCache::k3DSkinPositionNormalTexture,
    GLProgramCache::k3DPositionBumpedNormalTexture,
    GLProgramCache::k3DSkinPositionBumpedNormalTexture,
};

} // namespace

GLProgramCache::GLProgramCache()
{
    _programs.max_load_factor(1.0f);
}

GLProgramCache::~GLProgramCache()
{
    // Gives back the map's one reference per entry. A program that someone else has retained
    // outlives the cache.
    for (auto& entry : _programs) entry.second->release();
}

GLProgramCache* GLProgramCache::getInstance()
{
    if (!sharedProgramCache) {
        sharedProgramCache = new (std::nothrow) GLProgramCache();
        // With nothrow, a failed allocation leaves the pointer null, so the caller gets null and
        // the next call tries again.
        if (sharedProgramCache && !sharedProgramCache->init()) safeRelease(sharedProgramCache);
    }
    return sharedProgramCache;
}

void GLProgramCache::destroyInstance()
{
    safeRelease(sharedProgramCache);
}

// Returns true even when some programs did not build. Their keys are simply absent, and
// getGLProgram returns null for them.
bool GLProgramCache::init()
{
    loadDefaultGLPrograms();
    return true;
}

const char* GLProgramCache::keyForKind(int kind)
{
    // The count itself is out of range: kind 35 gives "ShaderLabelOutlinedBatched", while 36 and
    // -1 give null.
    return kind >= 0 && kind < kProgramKindCount ? kBuiltinPrograms[kind].key : nullptr;
}

void GLProgramCache::loadDefaultGLPrograms()
{
    for (const int kind : kBuildOrder) {
        const char* key = kBuiltinPrograms[kind].key;
        // Tested before anything is built, so a program stored earlier through addGLProgram keeps
        // its key, and a repeated call builds just the keys that are still empty.
        if (_programs.count(key)) continue;

        auto* program = new (std::nothrow) GLProgram();
        if (!program) continue;
        if (!loadDefaultGLProgram(program, kind)) {
            // A broken program would only draw nothing under its key; leave
            // the key empty so that lookups report it.
            log("GLProgramCache: built-in program \"%s\" is not available", key);
            program->release();
            continue;
        }
        // The reference from new passes to the map here, which is why there is no retain as in
        // addGLProgram.
        _programs.emplace(key, program);
    }
}

// Works on the object it is given, either a new one or one that has just been reset, and does not
// touch the map. That lets the first load and the reload share it.
bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int kind)
{
    if (!program || kind < 0 || kind >= kProgramKindCount) return false;

    const BuiltinProgram& builtin = kBuiltinPrograms[kind];
    bool built = false;
    if (builtin.prefix == Prefix::None) {
        built = program->initWithByteArrays(*builtin.vertex, *builtin.fragment);
    } else {
        std::string prefix = getShaderMacrosForLight();
        // Follows the three light defines in the same string, so both shader stages see it. The
        // bumped kinds use the same source pairs as the plain normal-and-texture kinds and differ
        // from them by this line alone.
        if (builtin.prefix == Prefix::LightsNormalMapping) prefix += "\n#define USE_NORMAL_MAPPING 1 \n";
        // The joined strings are named locals because the pointers from c_str() must stay valid
        // until initWithByteArrays returns.
        const std::string vertex = prefix + *builtin.vertex;
        const std::string fragment = prefix + *builtin.fragment;
        built = program->initWithByteArrays(vertex.c_str(), fragment.c_str());
    }
    // Ties "aVertex" to slot 0, the position slot. GL applies attribute bindings at the next link,
    // so this has to come before link().
    if (built && kind == kPositionUColor) program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    // Set after the build, because building from sources takes the mark away.
    program->setFadesWithVertexColour(builtin.colour == VertexColour::Scales);

    // Link even after a failed compile: it cleans the program up and logs.
    const bool linked = program->link();
    // Uniform locations are assigned by the link, so looking them up any earlier would not find
    // this build's locations.
    program->updateUniforms();
    // A failed compile makes the result false whatever link() returned.
    return built && linked;
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights()
{
    for (const int kind : kLightingKinds) {
        GLProgram* program = getGLProgram(kBuiltinPrograms[kind].key);
        // A lighting program that did not build at first load has no entry, and it is not created
        // here either.
        if (!program) continue;
        // Drops the old GL objects and the cached uniform values first. Values remembered from the
        // old program would otherwise make uploads to the new one look unchanged and be skipped.
        program->reset();
        if (!loadDefaultGLProgram(program, kind)) {
            // A failed rebuild is logged and the loop goes on. The entry stays under its key,
            // unlike in loadDefaultGLPrograms, where a failed program is released.
            log("GLProgramCache: rebuilding \"%s\" failed", kBuiltinPrograms[kind].key);
        }
    }
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) const
{
    const auto found = _programs.find(key);
    // The pointer is borrowed: no reference is added, so a caller that keeps it past a replacement
    // or destroyInstance must retain it.
    return found != _programs.end() ? found->second : nullptr;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key)
{
    // Null is ignored and does not clear the key.
    if (!program) return;
    // Retain comes before release so that storing a program again under its own key works. With
    // the map as sole owner the count goes 1, 2, 1; releasing first would take it to 0 and destroy
    // the program.
    program->retain();
    auto found = _programs.find(key);
    if (found != _programs.end()) {
        found->second->release();
        found->second = program;
    } else {
        _programs.emplace(key, program);
    }
}

std::string GLProgramCache::getShaderMacrosForLight()
{
    const Configuration* configuration = Configuration::getInstance();
    // The fixed text takes 98 characters and a 32-bit number at most 11, so three numbers give 131
    // plus the terminator, which fits.
    char text[256];
    // Without a configuration each count falls back to 1, giving for instance "#define
    // MAX_POINT_LIGHT_NUM 1". Each define has its own line breaks, so the shader source can follow
    // directly.
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n"
                  "\n#define MAX_POINT_LIGHT_NUM %d \n"
                  "\n#define MAX_SPOT_LIGHT_NUM %d \n",
                  configuration ? configuration->getMaxDirectionalLightsInShader() : 1,
                  configuration ? configuration->getMaxPointLightsInShader() : 1,
                  configuration ? configuration->getMaxSpotLightsInShader() : 1);
    return text;
}

} // namespace ember
