// The process-wide table of named GL programs, holding the engine's built-in
// programs under their keys.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "ember/base/Ref.h"

namespace ember {

class GLProgram;

class GLProgramCache : public Ref
{
public:
    // The built-in programs; the numbers are what `loadDefaultGLProgram`
    // takes.
    enum ProgramKind
    {
        kPositionTextureColor = 0,
        kPositionTextureColorNoMVP,
        kPositionTextureColorAlphaTest,
        kPositionTextureColorAlphaTestNoMV,
        kPositionColor,
        kPositionColorTexAsPointsize,
        kPositionColorNoMVP,
        kPositionTexture,
        kPositionTextureUColor,
        kPositionTextureA8Color,
        kPositionUColor,
        kPositionLengthTextureColor,
        kLabelDistanceFieldNormal,
        kLabelDistanceFieldGlow,
        kUIGrayScale,
        kLabelNormal,
        kLabelOutline,
        k3DPosition,
        k3DPositionTexture,
        k3DSkinPositionTexture,
        k3DPositionNormal,
        k3DPositionNormalTexture,
        k3DSkinPositionNormalTexture,
        k3DPositionBumpedNormalTexture,
        k3DSkinPositionBumpedNormalTexture,
        k3DParticleTexture,
        k3DParticleColor,
        k3DSkyBox,
        k3DTerrain,
        kCameraClear,
        kETC1ASPositionTextureColor,
        kETC1ASPositionTextureColorNoMVP,
        kETC1ASPositionTextureGray,
        kETC1ASPositionTextureGrayNoMVP,
        kLabelBatched,
        kLabelOutlinedBatched,
        kProgramKindCount,
    };

    // The cache; the first call builds every built-in program (a GL context
    // must be current).
    static GLProgramCache* getInstance();
    static void destroyInstance();

    bool init();

    // Builds the built-in programs; keys already present keep their program.
    void loadDefaultGLPrograms();
    // Compiles, links and looks up the built-in program of `kind` into
    // `program`; false when the kind is unknown or the build failed (logged).
    bool loadDefaultGLProgram(GLProgram* program, int kind);
    // Rebuilds the lighting programs in place, with the light counts the
    // configuration now reports. Runs on "config_file_loaded".
    void reloadDefaultGLProgramsRelativeToLights();

    // The program under `key`, or null.
    GLProgram* getGLProgram(const std::string& key) const;
    // Stores `program` under `key` (retained), replacing an earlier one.
    void addGLProgram(GLProgram* program, const std::string& key);

    size_t size() const { return _programs.size(); }

    // The "#define MAX_..._LIGHT_NUM" lines for the lighting shaders.
    static std::string getShaderMacrosForLight();

    // The key of a built-in program kind; null for an unknown kind.
    static const char* keyForKind(int kind);

    ~GLProgramCache() override;

private:
    GLProgramCache();

    std::unordered_map<std::string, GLProgram*> _programs;
};

} // namespace ember
