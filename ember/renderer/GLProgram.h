// A compiled and linked GL ES 2.0 program with the engine's built-in
// uniforms, its attribute and uniform records, and a cache of the last value
// uploaded to each uniform location so that an unchanged value costs no GL
// call.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/base/Ref.h"

namespace ember {

class Mat4;

class GLProgram : public Ref
{
public:
    // Attribute locations bound before every link.
    enum
    {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_MAX,
    };

    // Built-in uniforms, in the order of the location table.
    enum
    {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MULTIVIEW_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_MULTIVIEW_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Which built-in uniforms a linked program uses.
    enum UsesFlag : uint32_t
    {
        USES_TIME = 1 << 0,
        USES_NORMAL = 1 << 1,
        USES_MVP = 1 << 2,
        USES_MULTI_VIEW_MVP = 1 << 3,
        USES_MV = 1 << 4,
        USES_P = 1 << 5,
        USES_MULTI_VIEW_P = 1 << 6,
        USES_RANDOM = 1 << 7,
    };

    // Keys of the built-in programs in the program cache.
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
        "ShaderPositionTextureColorAlphaTest_NoMV";
    static constexpr const char* SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
    static constexpr const char* SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
    static constexpr const char* SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
    static constexpr const char* SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
    static constexpr const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
    static constexpr const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
    static constexpr const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
    static constexpr const char* SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
    static constexpr const char* SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
    static constexpr const char* SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
    // Label text (with its shadow) the renderer batches: vertices in world
    // space, shadow quads marked by negated texture coordinates.
    static constexpr const char* SHADER_NAME_LABEL_BATCHED = "ShaderLabelBatched";
    static constexpr const char* SHADER_NAME_LABEL_OUTLINED_BATCHED = "ShaderLabelOutlinedBatched";
    static constexpr const char* SHADER_3D_POSITION = "Shader3DPosition";
    static constexpr const char* SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
    static constexpr const char* SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
    static constexpr const char* SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
    static constexpr const char* SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
    static constexpr const char* SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
    static constexpr const char* SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE = "Shader3DPositionBumpedNormalTexture";
    static constexpr const char* SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE =
        "Shader3DSkinPositionBumpedNormalTexture";
    static constexpr const char* SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
    static constexpr const char* SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
    static constexpr const char* SHADER_3D_SKYBOX = "Shader3DSkybox";
    static constexpr const char* SHADER_3D_TERRAIN = "Shader3DTerrain";
    static constexpr const char* SHADER_CAMERA_CLEAR = "ShaderCameraClear";
    static constexpr const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR = "#ShaderETC1ASPositionTextureColor";
    static constexpr const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP =
        "#ShaderETC1ASPositionTextureColor_noMVP";
    static constexpr const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY = "#ShaderETC1ASPositionTextureGray";
    static constexpr const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP =
        "#ShaderETC1ASPositionTextureGray_noMVP";

    // Built-in uniform names.
    static constexpr const char* UNIFORM_NAME_AMBIENT_COLOR = "EM_AmbientColor";
    static constexpr const char* UNIFORM_NAME_P_MATRIX = "EM_PMatrix";
    static constexpr const char* UNIFORM_NAME_MULTIVIEW_P_MATRIX = "EM_MultiViewPMatrix";
    static constexpr const char* UNIFORM_NAME_MV_MATRIX = "EM_MVMatrix";
    static constexpr const char* UNIFORM_NAME_MVP_MATRIX = "EM_MVPMatrix";
    static constexpr const char* UNIFORM_NAME_MULTIVIEW_MVP_MATRIX = "EM_MultiViewMVPMatrix";
    static constexpr const char* UNIFORM_NAME_NORMAL_MATRIX = "EM_NormalMatrix";
    static constexpr const char* UNIFORM_NAME_TIME = "EM_Time";
    static constexpr const char* UNIFORM_NAME_SIN_TIME = "EM_SinTime";
    static constexpr const char* UNIFORM_NAME_COS_TIME = "EM_CosTime";
    static constexpr const char* UNIFORM_NAME_RANDOM01 = "EM_Random01";
    static constexpr const char* UNIFORM_NAME_SAMPLER0 = "EM_Texture0";
    static constexpr const char* UNIFORM_NAME_SAMPLER1 = "EM_Texture1";
    static constexpr const char* UNIFORM_NAME_SAMPLER2 = "EM_Texture2";
    static constexpr const char* UNIFORM_NAME_SAMPLER3 = "EM_Texture3";
    static constexpr const char* UNIFORM_NAME_ALPHA_TEST_VALUE = "EM_alpha_value";

    // Attribute names.
    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
    static constexpr const char* ATTRIBUTE_NAME_NORMAL = "a_normal";
    static constexpr const char* ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
    static constexpr const char* ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";
    static constexpr const char* ATTRIBUTE_NAME_TANGENT = "a_tangent";
    static constexpr const char* ATTRIBUTE_NAME_BINORMAL = "a_binormal";

    struct Uniform
    {
        GLint location = -1;
        GLint size = 0;
        GLenum type = 0;
        std::string name;
    };

    struct VertexAttrib
    {
        GLuint location = 0;
        GLint size = 0;
        GLenum type = 0;
        std::string name;
    };

    // What the built-in uniforms are computed from; the director supplies it.
    struct BuiltinInputs
    {
        // Tops of the projection stacks; the first is the current projection
        // ("EM_PMatrix"). None means identity.
        const Mat4* projections = nullptr;
        int projectionCount = 0;
        // Seconds: frame count × animation interval.
        float time = 0.0f;
    };

    // Builds, links and looks up a program; null (with the GL info log in the
    // engine log) when a shader does not compile or the program does not link.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                           const std::string& headers = "",
                                           const std::string& compileTimeDefines = "");

    GLProgram();
    ~GLProgram() override;

    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                            const std::string& compileTimeDefines);
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource, const std::string& headers,
                            const std::string& compileTimeDefines);

    bool link();
    void use();
    void bindPredefinedVertexAttribs();
    void bindAttribLocation(const std::string& attributeName, GLuint index) const;
    // Looks the built-in uniforms up, sets the uses-flags and points the
    // samplers at units 0-3.
    void updateUniforms();

    // Uploads the built-in uniforms the program uses.
    void setUniformsForBuiltins(const Mat4& modelView, const BuiltinInputs& inputs);
    // The same with the director's projection stack tops and its time
    // (frames drawn × animation interval).
    void setUniformsForBuiltins(const Mat4& modelView);

    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }
    GLint getUniformLocation(const std::string& name) const;
    GLint getBuiltinUniformLocation(int index) const;
    uint32_t getUsesFlags() const { return _flags; }

    // Each compares with the last value uploaded to the location and calls
    // GL only on a change. The program must be current.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count);

    // True when the bytes differ from the last ones stored for the location
    // (and stores them); false for a negative location.
    bool updateUniformLocation(GLint location, const void* data, unsigned int bytes);

    virtual std::string getDescription() const;

    // Forgets the GL objects and the value cache before an in-place rebuild;
    // records and flags stay.
    void reset();

    // True when every colour the program writes is the vertex colour times
    // something: a vertex of alpha 0 then gives fragments of alpha 0, and of
    // colour 0 where that vertex colour is premultiplied. Known only of the
    // built-in programs (the cache marks those); a program built from other
    // sources is not marked. Built again from sources, a program loses the
    // mark.
    bool fadesWithVertexColour() const { return _fadesWithVertexColour; }
    void setFadesWithVertexColour(bool fades) { _fadesWithVertexColour = fades; }

    GLuint getProgram() const { return _program; }
    GLuint getVertexShader() const { return _vertexShader; }
    GLuint getFragmentShader() const { return _fragmentShader; }

    // The "#define" lines made from "A;B 1;" style defines.
    static std::string buildDefinesText(const std::string& compileTimeDefines);
    // Everything compiled in front of a shader source: the precision header
    // (or `headers`), the built-in uniform block and the defines text.
    static std::string buildPrologue(GLenum shaderType, const std::string& headers,
                                     const std::string& definesText);

private:
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& headers,
                       const std::string& definesText);
    void parseVertexAttribs();
    void parseUniforms();
    void clearUniformValueCache();
    void deleteShaders();

    GLuint _program = 0;
    GLuint _vertexShader = 0;
    GLuint _fragmentShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    std::unordered_map<GLint, std::vector<unsigned char>> _uniformValueCache;
    uint32_t _flags = 0;
    bool _fadesWithVertexColour = false;
};

} // namespace ember
