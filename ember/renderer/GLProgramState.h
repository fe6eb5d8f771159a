// A GL program with values for its own uniforms and attributes. States are
// shared: the cache keeps exactly one per program, so every node drawing
// with a given program holds the same state and their commands can batch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include <GLES2/gl2.h>

#include "ember/base/Ref.h"
#include "ember/renderer/GLProgram.h"

namespace ember {

class Mat4;
class Texture2D;
class Node;

// The value a state holds for one user uniform.
class UniformValue
{
public:
    using Callback = std::function<void(GLProgram*, GLProgram::Uniform*)>;

    enum class Type : int32_t
    {
        VALUE = 0,
        POINTER = 1,
        CALLBACK_FN = 2,
    };

    UniformValue() = default;
    UniformValue(GLProgram::Uniform* uniform, GLProgram* program) : _uniform(uniform), _glprogram(program) {}

    void setFloat(float value);
    void setInt(int value);
    void setVec2(const float values[2]);
    void setVec3(const float values[3]);
    void setVec4(const float values[4]);
    void setMat4(const float values[16]);
    void setTexture(GLuint textureID, GLuint textureUnit);
    // The floats are read at each apply; they must outlive the state's use.
    void setFloatv(const float* pointer, int count);
    void setCallback(Callback callback);

    // Uploads through the program's value cache (the program must be
    // current).
    void apply();

    Type getType() const { return _type; }
    const GLProgram::Uniform* getUniform() const { return _uniform; }
    float getFloat() const { return _value.floatValue; }
    int getInt() const { return _value.intValue; }

private:
    friend class GLProgramState;

    GLProgram::Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr; // not retained
    Type _type = Type::VALUE;
    union
    {
        float floatValue;
        int intValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct
        {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
        struct
        {
            const float* pointer;
            int count;
        } floatv;
    } _value = {};
    Callback _callback;
};

// The pointer parameters a state holds for one attribute.
class VertexAttribValue
{
public:
    using Callback = std::function<void(GLProgram::VertexAttrib*)>;

    VertexAttribValue() = default;
    explicit VertexAttribValue(GLProgram::VertexAttrib* attrib) : _vertexAttrib(attrib) {}

    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer);
    void setCallback(Callback callback);

    // Nothing when not enabled.
    void apply();

    bool isEnabled() const { return _enabled; }

private:
    friend class GLProgramState;

    GLProgram::VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    struct
    {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const void* pointer = nullptr;
    } _pointer;
    Callback _callback;
};

class GLProgramState : public Ref
{
public:
    // The shared state of the program (made on first request).
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // The shared state of the program cache's program `name`; null when the
    // cache has no such program.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    // The same for drawing `texture`: a texture with a separate alpha plane
    // gets the alpha-plane variant of the batch programs. Null texture: as
    // the form above.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name, Texture2D* texture);
    // The program key to use for a texture: with a separate alpha plane the
    // three batch programs give way to their alpha-plane variants.
    static std::string getProgramNameForAlphaTexture(const std::string& name, bool textureHasAlpha);

    // A state of its own (not shared through the cache).
    static GLProgramState* create(GLProgram* program);

    bool init(GLProgram* program);

    // Program, built-in uniforms for `modelView`, attributes, user uniforms.
    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    // With `applyAttribFlags`, enables exactly the enabled attributes first.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    GLProgram* getGLProgram() const { return _glprogram; }
    uint32_t getVertexAttribsFlags();
    size_t getVertexAttribCount() const { return _attributes.size(); }
    size_t getUniformCount() const { return _uniforms.size(); }

    // Null when the program has no user uniform of that name.
    UniformValue* getUniformValue(const std::string& name);
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    // Each does nothing when the program lacks the uniform.
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, float x, float y);
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformFloatv(const std::string& name, const float* pointer, int count);
    void setUniformTexture(const std::string& name, GLuint textureID, GLuint textureUnit);
    void setUniformCallback(const std::string& name, UniformValue::Callback callback);

    // Enables the attribute with these pointer parameters; nothing when the
    // program lacks it.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, const void* pointer);

    void setNodeBinding(Node* node) { _nodeBinding = node; }
    Node* getNodeBinding() const { return _nodeBinding; }

    ~GLProgramState() override;

private:
    friend class GLProgramStateCache;
    GLProgramState() = default;

    // Re-points the values at the program's records after a rebuild.
    void updateUniformsAndAttributes();
    UniformValue* findUniform(const std::string& name);

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = 4; // units 0-3 belong to the built-in samplers
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr; // retained
    Node* _nodeBinding = nullptr; // not retained
};

} // namespace ember
