/*
 * Stores uniform values and vertex attribute pointers for one GLProgram and sends them to GL when
 * the state is applied. The setters find a value by name and only record it. Applying makes the
 * program current, uploads the built-in uniforms, then sets the attributes and at last the stored
 * uniforms. A stored plain value does not know its own type: the GL type of the uniform decides
 * which field is read. A dirty flag set by init makes the next access look the program's records
 * up again and recompute the attribute mask.
 */
#include "ember/renderer/GLProgramState.h"

#include <cstring>
#include <new>

#include "ember/math/Mat4.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramStateCache.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Texture2D.h"

namespace ember {

// --- UniformValue -------------------------------------------------------------

void UniformValue::setFloat(float value)
{
    // VALUE does not say which field was written, since the plain setters share it. The setter
    // must match the shader's declaration: setInt on a float uniform makes apply() upload
    // floatValue, not the integer.
    _value.floatValue = value;
    _type = Type::VALUE;
}

void UniformValue::setInt(int value)
{
    _value.intValue = value;
    _type = Type::VALUE;
}

void UniformValue::setVec2(const float values[2])
{
    // The size is that of the destination, so the source must hold at least that many floats. The
    // copy lets callers pass a local array, as setUniformVec2 does.
    std::memcpy(_value.v2Value, values, sizeof(_value.v2Value));
    _type = Type::VALUE;
}

void UniformValue::setVec3(const float values[3])
{
    std::memcpy(_value.v3Value, values, sizeof(_value.v3Value));
    _type = Type::VALUE;
}

void UniformValue::setVec4(const float values[4])
{
    std::memcpy(_value.v4Value, values, sizeof(_value.v4Value));
    _type = Type::VALUE;
}

void UniformValue::setMat4(const float values[16])
{
    std::memcpy(_value.matrixValue, values, sizeof(_value.matrixValue));
    _type = Type::VALUE;
}

void UniformValue::setTexture(GLuint textureID, GLuint textureUnit)
{
    // Only the GL name and the unit number are kept, which does not keep the texture alive. It
    // must still exist when apply() binds it.
    _value.tex.textureId = textureID;
    _value.tex.textureUnit = textureUnit;
    _type = Type::VALUE;
}

void UniformValue::setFloatv(const float* pointer, int count)
{
    // Keeps the address, not the floats. The array must stay valid for as long as this value may
    // be applied, and changes made to it are picked up by the next apply().
    _value.floatv.pointer = pointer;
    _value.floatv.count = count;
    _type = Type::POINTER;
}

void UniformValue::setCallback(Callback callback)
{
    _callback = std::move(callback);
    // Setting a plain value later changes only the type. The old callback, with whatever it
    // captured, stays stored but is no longer called.
    _type = Type::CALLBACK_FN;
}

void UniformValue::apply()
{
    // The refresh stores whatever getUniform returns, so the record is tested before its location
    // is read.
    if (!_uniform || !_glprogram) return;
    const GLint location = _uniform->location;

    if (_type == Type::CALLBACK_FN) {
        // The callback does the upload itself, and nothing else is sent for this uniform.
        if (_callback) _callback(_glprogram, _uniform);
        return;
    }

    if (_type == Type::POINTER) {
        const float* pointer = _value.floatv.pointer;
        if (!pointer || _value.floatv.count <= 0) return;
        const auto count = static_cast<unsigned int>(_value.floatv.count);
        // Only float scalars and vectors can come from a pointer. For another type, such as a
        // matrix, nothing is uploaded.
        switch (_uniform->type) {
        case GL_FLOAT: _glprogram->setUniformLocationWith1fv(location, pointer, count); break;
        case GL_FLOAT_VEC2: _glprogram->setUniformLocationWith2fv(location, pointer, count); break;
        case GL_FLOAT_VEC3: _glprogram->setUniformLocationWith3fv(location, pointer, count); break;
        case GL_FLOAT_VEC4: _glprogram->setUniformLocationWith4fv(location, pointer, count); break;
        default: break;
        }
        return;
    }

    switch (_uniform->type) {
    case GL_SAMPLER_2D:
        // A sampler uniform holds a unit number, not a texture name, so both calls are needed. For
        // texture 7 on unit 2, the uniform becomes 2 and texture 7 is bound to unit 2.
        _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        GL::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
        break;
    case GL_SAMPLER_CUBE:
        _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        GL::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
        break;
    case GL_INT: _glprogram->setUniformLocationWith1i(location, _value.intValue); break;
    case GL_FLOAT: _glprogram->setUniformLocationWith1f(location, _value.floatValue); break;
    case GL_FLOAT_VEC2:
        _glprogram->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
        break;
    case GL_FLOAT_VEC3:
        _glprogram->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
        break;
    case GL_FLOAT_VEC4:
        _glprogram->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                             _value.v4Value[3]);
        break;
    case GL_FLOAT_MAT4: _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1); break;
    // A type without a case, such as GL_FLOAT_MAT3 or GL_BOOL, is left alone without a message.
    default: break;
    }
}

// --- VertexAttribValue ----------------------------------------------------------

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const void* pointer)
{
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    _pointer.pointer = pointer;
    // The last setter wins: this turns an earlier callback off, and setCallback turns the pointer
    // off.
    _useCallback = false;
    _enabled = true;
}

void VertexAttribValue::setCallback(Callback callback)
{
    _callback = std::move(callback);
    _useCallback = true;
    _enabled = true;
}

void VertexAttribValue::apply()
{
    // An attribute that was never given a pointer or a callback is skipped here, so apply() may be
    // called on all of them.
    if (!_enabled || !_vertexAttrib) return;
    if (_useCallback) {
        if (_callback) _callback(_vertexAttrib);
        return;
    }
    // GL reads the pointer as a byte offset if a buffer is bound to GL_ARRAY_BUFFER at this
    // moment, and as a client memory address if none is. The right buffer must therefore be bound
    // before the state is applied.
    glDispatch.vertexAttribPointer(_vertexAttrib->location, _pointer.size, _pointer.type, _pointer.normalized,
                                   _pointer.stride, _pointer.pointer);
}

// --- GLProgramState -------------------------------------------------------------

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program)
{
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(name);
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name, Texture2D* texture)
{
    // A null texture counts as one without an alpha texture, so the name is used as it stands.
    const bool hasAlpha = texture && texture->getAlphaTexture() != nullptr;
    return getOrCreateWithGLProgramName(getProgramNameForAlphaTexture(name, hasAlpha));
}

std::string GLProgramState::getProgramNameForAlphaTexture(const std::string& name, bool textureHasAlpha)
{
    if (!textureHasAlpha) return name;
    if (name == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR) {
        return GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR;
    }
    if (name == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP) {
        return GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP;
    }
    // The grey program maps to the noMVP variant because its own table row uses the noMVP vertex
    // shader too. Each of the three swaps keeps the vertex shader and changes only the fragment
    // shader.
    if (name == GLProgram::SHADER_NAME_POSITION_GRAYSCALE) {
        return GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP;
    }
    // Other names, such as "ShaderLabelNormal", have no counterpart and come back unchanged.
    return name;
}

GLProgramState* GLProgramState::create(GLProgram* program)
{
    if (!program) return nullptr;
    auto* state = new (std::nothrow) GLProgramState();
    if (state && state->init(program)) {
        // The caller gets an autoreleased object and must retain it to keep it.
        state->autorelease();
        return state;
    }
    // Covers both a failed allocation, where deleting null does nothing, and a failed init, where
    // nobody else holds the object yet.
    delete state;
    return nullptr;
}

GLProgramState::~GLProgramState()
{
    if (_glprogram) _glprogram->release();
}

bool GLProgramState::init(GLProgram* program)
{
    if (!program) return false;
    _uniformsByName.max_load_factor(1.0f);
    _uniforms.max_load_factor(1.0f);
    _attributes.max_load_factor(1.0f);
    _boundTextureUnits.max_load_factor(1.0f);

    // Retaining first keeps the program alive if init is called again with the one already held.
    program->retain();
    if (_glprogram) _glprogram->release();
    _glprogram = program;

    for (auto& [name, attrib] : program->getVertexAttribs()) {
        // The program's map is const here, so the record is asked for again by name to get a
        // pointer that can be modified.
        _attributes[name] = VertexAttribValue(program->getVertexAttrib(name));
    }
    for (auto& [name, uniform] : program->getUniforms()) {
        // Values are keyed by location and a second map leads from name to location. Lookup by
        // name takes two steps, while applying just walks the values.
        _uniforms[uniform.location] = UniformValue(program->getUniform(name), program);
        _uniformsByName[name] = uniform.location;
    }
    _uniformAttributeValueDirty = true;
    return true;
}

void GLProgramState::updateUniformsAndAttributes()
{
    if (!_uniformAttributeValueDirty) return;
    for (auto& [name, location] : _uniformsByName) {
        auto found = _uniforms.find(location);
        // The map key stays as init set it. Uploads use the location in the record, so the record
        // is what has to be current.
        if (found != _uniforms.end()) found->second._uniform = _glprogram->getUniform(name);
    }
    _vertexAttribsFlags = 0;
    for (auto& [name, value] : _attributes) {
        value._vertexAttrib = _glprogram->getVertexAttrib(name);
        // One bit per location: with position (0) and the first texture coordinate (2) enabled the
        // mask is 1 | 4 = 5.
        if (value._enabled && value._vertexAttrib) _vertexAttribsFlags |= 1u << value._vertexAttrib->location;
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView)
{
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    updateUniformsAndAttributes();
    // GL writes uniforms to the current program, so this must precede the built-in uploads and
    // applyUniforms().
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    updateUniformsAndAttributes();
    // With no attribute set, the arrays that are enabled at the moment stay as they are.
    if (_vertexAttribsFlags == 0) return;
    // Passing false leaves the enabling of the arrays to the caller; the pointers are still set.
    if (applyAttribFlags) GL::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& [name, value] : _attributes) value.apply();
}

void GLProgramState::applyUniforms()
{
    updateUniformsAndAttributes();
    for (auto& [location, value] : _uniforms) value.apply();
}

uint32_t GLProgramState::getVertexAttribsFlags()
{
    updateUniformsAndAttributes();
    return _vertexAttribsFlags;
}

UniformValue* GLProgramState::findUniform(const std::string& name)
{
    updateUniformsAndAttributes();
    auto byName = _uniformsByName.find(name);
    if (byName == _uniformsByName.end()) return nullptr;
    auto found = _uniforms.find(byName->second);
    // Points into the state's own map, so it must not be used after the state is gone.
    return found == _uniforms.end() ? nullptr : &found->second;
}

UniformValue* GLProgramState::getUniformValue(const std::string& name)
{
    return findUniform(name);
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name)
{
    updateUniformsAndAttributes();
    auto found = _attributes.find(name);
    return found == _attributes.end() ? nullptr : &found->second;
}

void GLProgramState::setUniformInt(const std::string& name, int value)
{
    // A name the program does not have is ignored silently, here and in the other setters, so the
    // same calls can serve programs with different uniforms.
    if (UniformValue* uniform = findUniform(name)) uniform->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& name, float value)
{
    if (UniformValue* uniform = findUniform(name)) uniform->setFloat(value);
}

void GLProgramState::setUniformVec2(const std::string& name, float x, float y)
{
    const float values[2] = {x, y};
    if (UniformValue* uniform = findUniform(name)) uniform->setVec2(values);
}

void GLProgramState::setUniformVec3(const std::string& name, float x, float y, float z)
{
    const float values[3] = {x, y, z};
    if (UniformValue* uniform = findUniform(name)) uniform->setVec3(values);
}

void GLProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    if (UniformValue* uniform = findUniform(name)) uniform->setVec4(values);
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value)
{
    if (UniformValue* uniform = findUniform(name)) uniform->setMat4(value.m);
}

void GLProgramState::setUniformFloatv(const std::string& name, const float* pointer, int count)
{
    if (UniformValue* uniform = findUniform(name)) uniform->setFloatv(pointer, count);
}

void GLProgramState::setUniformTexture(const std::string& name, GLuint textureID, GLuint textureUnit)
{
    // Units 0 to 3 are also the ones the built-in samplers read, so a texture placed there is seen
    // by them as well.
    if (UniformValue* uniform = findUniform(name)) uniform->setTexture(textureID, textureUnit);
}

void GLProgramState::setUniformCallback(const std::string& name, UniformValue::Callback callback)
{
    if (UniformValue* uniform = findUniform(name)) uniform->setCallback(std::move(callback));
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                            GLsizei stride, const void* pointer)
{
    VertexAttribValue* value = getVertexAttribValue(name);
    if (!value || !value->_vertexAttrib) return;
    value->setPointer(size, type, normalized, stride, pointer);
    // The bit is added by hand because the mask is recomputed only while the dirty flag is set.
    // Without it, applyAttributes() could return early or leave this array disabled.
    _vertexAttribsFlags |= 1u << value->_vertexAttrib->location;
}

} // namespace ember
