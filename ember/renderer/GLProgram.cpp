/*
 * Builds a GL program from vertex and fragment source and feeds its uniforms. initWithByteArrays
 * compiles each source behind a generated prologue and attaches it, link fixes the attribute
 * locations and reads back the active attributes and user uniforms, and updateUniforms then finds
 * the built-in uniforms and derives flags from them. setUniformsForBuiltins uses those flags to
 * compute only what the shaders read. The setters pass through a byte cache kept per location,
 * which skips unchanged values; GL writes to the program in use, so use has to come before them.
 */
#include "ember/renderer/GLProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ember/base/Log.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/RenderHost.h"

namespace ember {

namespace {

// Stand in when the caller gives no headers. GLSL ES has no default float precision in fragment
// shaders, so without such a line the float uniforms declared next would not compile there.
constexpr const char* kVertexPrecision = "precision highp float;\n precision highp int;\n";
constexpr const char* kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";

// Declared in front of every shader so that shaders use the built-ins
// without declaring them.
constexpr const char* kBuiltinUniformBlock =
    "uniform mat4 EM_PMatrix;\n"
    "uniform mat4 EM_MultiViewPMatrix[4];\n"
    "uniform mat4 EM_MVMatrix;\n"
    "uniform mat4 EM_MVPMatrix;\n"
    "uniform mat4 EM_MultiViewMVPMatrix[4];\n"
    "uniform mat3 EM_NormalMatrix;\n"
    "uniform vec4 EM_Time;\n"
    "uniform vec4 EM_SinTime;\n"
    "uniform vec4 EM_CosTime;\n"
    "uniform vec4 EM_Random01;\n"
    "uniform sampler2D EM_Texture0;\n"
    "uniform sampler2D EM_Texture1;\n"
    "uniform sampler2D EM_Texture2;\n"
    "uniform sampler2D EM_Texture3;\n"
    "//EM INCLUDES END\n"
    "\n";

// updateUniforms looks up entry i for built-in index i, so the order has to follow the UNIFORM_
// constants. A swapped pair would still compile but would send one value to the other's uniform.
constexpr const char* kBuiltinUniformNames[GLProgram::UNIFORM_MAX] = {
    GLProgram::UNIFORM_NAME_AMBIENT_COLOR,
    GLProgram::UNIFORM_NAME_P_MATRIX,
    GLProgram::UNIFORM_NAME_MULTIVIEW_P_MATRIX,
    GLProgram::UNIFORM_NAME_MV_MATRIX,
    GLProgram::UNIFORM_NAME_MVP_MATRIX,
    GLProgram::UNIFORM_NAME_MULTIVIEW_MVP_MATRIX,
    GLProgram::UNIFORM_NAME_NORMAL_MATRIX,
    GLProgram::UNIFORM_NAME_TIME,
    GLProgram::UNIFORM_NAME_SIN_TIME,
    GLProgram::UNIFORM_NAME_COS_TIME,
    GLProgram::UNIFORM_NAME_RANDOM01,
    GLProgram::UNIFORM_NAME_SAMPLER0,
    GLProgram::UNIFORM_NAME_SAMPLER1,
    GLProgram::UNIFORM_NAME_SAMPLER2,
    GLProgram::UNIFORM_NAME_SAMPLER3,
};

struct PredefinedAttribute
{
    const char* name;
    GLuint location;
};

// These names get the same location in every program that link builds, so vertex data can be set
// up by constant instead of by a lookup per program.
constexpr PredefinedAttribute kPredefinedAttributes[] = {
    {GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION},
    {GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::VERTEX_ATTRIB_TEX_COORD1},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD2, GLProgram::VERTEX_ATTRIB_TEX_COORD2},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD3, GLProgram::VERTEX_ATTRIB_TEX_COORD3},
    {GLProgram::ATTRIBUTE_NAME_NORMAL, GLProgram::VERTEX_ATTRIB_NORMAL},
};

constexpr int kMultiViewCount = 4;
// Brings std::rand() into the range 0 to 1 where RAND_MAX is 2^31 - 1: a result of 1073741824
// (2^30) becomes 0.5.
constexpr float kRandomScale = 1.0f / 2147483648.0f; // 2^-31

// GL's reported length counts the terminating null, while the written count does not. A log of
// "bad" reports 4 and writes 3, so the final resize drops the null from the string. No log gives
// an empty string.
std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, text.data());
    text.resize(static_cast<size_t>(written));
    return text;
}

std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(program, length, &written, text.data());
    text.resize(static_cast<size_t>(written));
    return text;
}

} // namespace

// The steps depend on each other: link needs the attached shaders, and updateUniforms needs a
// linked program to find locations in. The result is autoreleased, so a caller that keeps it has
// to retain it. As a side effect the new program is left in use.
GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                           const std::string& headers, const std::string& compileTimeDefines)
{
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return nullptr;
    if (program->initWithByteArrays(vertexSource, fragmentSource, headers, compileTimeDefines) && program->link()) {
        program->updateUniforms();
        program->autorelease();
        return program;
    }
    // Nothing else holds the object yet, so it is deleted directly; the destructor frees whatever
    // GL objects the failed step left behind.
    delete program;
    return nullptr;
}

GLProgram::GLProgram()
{
    _userUniforms.max_load_factor(1.0f);
    _vertexAttribs.max_load_factor(1.0f);
    _uniformValueCache.max_load_factor(1.0f);
}

// Calls into GL, so the context that made the program has to be current.
GLProgram::~GLProgram()
{
    deleteShaders();
    if (_program) GL::deleteProgram(_program);
}

// Zeroing the names makes repeated calls harmless. GL keeps a deleted shader alive while it is
// attached to a program, so this may run before the program itself is deleted.
void GLProgram::deleteShaders()
{
    if (_vertexShader) glDeleteShader(_vertexShader);
    if (_fragmentShader) glDeleteShader(_fragmentShader);
    _vertexShader = 0;
    _fragmentShader = 0;
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    return initWithByteArrays(vertexSource, fragmentSource, "", "");
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                   const std::string& compileTimeDefines)
{
    return initWithByteArrays(vertexSource, fragmentSource, "", compileTimeDefines);
}

// A null source skips its stage and is no error here. After a failed compile the program and
// shader names stay in the object, to be freed by the next initialisation, by reset or by the
// destructor.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                   const std::string& headers, const std::string& compileTimeDefines)
{
    // A second initialisation without `reset` must not leak the first build.
    deleteShaders();
    _fadesWithVertexColour = false;
    if (_program) GL::deleteProgram(_program);

    _program = glCreateProgram();
    if (_program == 0) {
        log("GLProgram: glCreateProgram failed (no current GL context?)");
        return false;
    }
    const std::string definesText = buildDefinesText(compileTimeDefines);

    if (vertexSource && !compileShader(&_vertexShader, GL_VERTEX_SHADER, vertexSource, headers, definesText)) {
        return false;
    }
    if (fragmentSource &&
        !compileShader(&_fragmentShader, GL_FRAGMENT_SHADER, fragmentSource, headers, definesText)) {
        return false;
    }
    if (_vertexShader) glAttachShader(_program, _vertexShader);
    if (_fragmentShader) glAttachShader(_program, _fragmentShader);

    // A new program starts with its uniforms at zero. Bytes remembered from an earlier build could
    // match a new value at the same location and suppress an upload that is needed.
    clearUniformValueCache();
    return true;
}

// Turns a list separated by semicolons into #define lines. "A 1;;B" becomes "\n#define A
// 1\n#define B\n": the empty piece between the two semicolons is dropped. The text after #define
// is copied as it stands, so a value follows its name after a space, not an equals sign.
std::string GLProgram::buildDefinesText(const std::string& compileTimeDefines)
{
    if (compileTimeDefines.empty()) return {};

    std::string defines = compileTimeDefines;
    // A name is written out only when a semicolon is met, so the last one needs its own.
    if (defines.back() != ';') defines += ';';

    std::string text;
    std::string token;
    for (const char c : defines) {
        if (c == ';') {
            if (!token.empty()) {
                text += "\n#define " + token;
                token.clear();
            }
        } else {
            token += c;
        }
    }
    // The shader source follows directly, and without this line break its first line would become
    // part of the last #define.
    text += "\n";
    return text;
}

// Headers replace the default precision lines instead of adding to them, so a caller that passes
// headers has to set the fragment float precision there. The defines come after the built-in
// block, so a macro cannot rewrite those declarations.
std::string GLProgram::buildPrologue(GLenum shaderType, const std::string& headers, const std::string& definesText)
{
    std::string prologue;
    if (!headers.empty()) {
        prologue = headers;
    } else {
        prologue = shaderType == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision;
    }
    prologue += kBuiltinUniformBlock;
    prologue += definesText;
    return prologue;
}

// The shader's name is stored through the pointer before compiling, so a failed shader still
// belongs to the program object and deleteShaders can free it.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& headers,
                              const std::string& definesText)
{
    if (!source) return false;

    const std::string prologue = buildPrologue(type, headers, definesText);
    // GL joins the two strings into one source. The null length array passed below means that both
    // end at their terminating null.
    const GLchar* sources[] = {prologue.c_str(), source};

    *shader = glCreateShader(type);
    if (*shader == 0) {
        log("GLProgram: glCreateShader failed");
        return false;
    }
    glShaderSource(*shader, 2, sources, nullptr);
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        log("GLProgram: failed to compile the %s shader:\n%s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
            shaderInfoLog(*shader).c_str());
        return false;
    }
    return true;
}

void GLProgram::bindPredefinedVertexAttribs()
{
    for (const PredefinedAttribute& attribute : kPredefinedAttributes) {
        glBindAttribLocation(_program, attribute.location, attribute.name);
    }
}

// A binding takes effect at the next link, so this belongs between initWithByteArrays and link.
// For the predefined names link binds again afterwards, and its locations win.
void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) const
{
    if (_program) glBindAttribLocation(_program, index, attributeName.c_str());
}

// Attribute locations have to be bound before glLinkProgram, which is what applies them. On
// success the shader objects are no longer needed and are released. On failure the program goes
// too and its name becomes 0, so later lookups give -1 instead of asking GL about a dead program.
bool GLProgram::link()
{
    // A program whose creation failed has nothing to link.
    if (_program == 0) return false;

    bindPredefinedVertexAttribs();
    glLinkProgram(_program);

    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        parseVertexAttribs();
        parseUniforms();
        deleteShaders();
        return true;
    }

    // The log has to be read before the program is deleted on the next line.
    log("GLProgram: failed to link program %u:\n%s", _program, programInfoLog(_program).c_str());
    GL::deleteProgram(_program);
    _program = 0;
    deleteShaders();
    return false;
}

// Records each active attribute under its name. The link drops attributes the shader does not use,
// so a declared one can be missing here.
void GLProgram::parseVertexAttribs()
{
    GLint activeAttributes = 0;
    GLint maxNameLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxNameLength);
    if (activeAttributes <= 0 || maxNameLength <= 0) return;

    std::vector<GLchar> name(static_cast<size_t>(maxNameLength) + 1);
    for (GLint i = 0; i < activeAttributes; ++i) {
        VertexAttrib attribute;
        GLsizei length = 0;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), maxNameLength, &length, &attribute.size,
                          &attribute.type, name.data());
        name[static_cast<size_t>(length)] = '\0';
        attribute.name = name.data();
        // The index i only enumerates the active attributes and is not the location, which has to
        // be asked for by name.
        attribute.location = static_cast<GLuint>(glGetAttribLocation(_program, name.data()));
        _vertexAttribs[attribute.name] = attribute;
    }
}

// Records the active uniforms that the caller is responsible for. Names starting with "EM_" are
// left out, because updateUniforms handles the built-in ones.
void GLProgram::parseUniforms()
{
    GLint activeUniforms = 0;
    GLint maxNameLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxNameLength);
    if (activeUniforms <= 0 || maxNameLength <= 0) return;

    std::vector<GLchar> name(static_cast<size_t>(maxNameLength) + 1);
    for (GLint i = 0; i < activeUniforms; ++i) {
        Uniform uniform;
        GLsizei length = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), maxNameLength, &length, &uniform.size, &uniform.type,
                           name.data());
        name[static_cast<size_t>(length)] = '\0';
        if (std::strncmp(name.data(), "EM_", 3) == 0) continue;

        // Arrays are reported as "name[0]"; they are kept under the bare name.
        std::string bareName = name.data();
        // "weights[0]" is stored as "weights", and GL accepts the bare name as the location of the
        // first element. The size field still holds the number of elements.
        const size_t bracket = bareName.rfind('[');
        if (bracket != std::string::npos) bareName.resize(bracket);

        uniform.name = bareName;
        uniform.location = glGetUniformLocation(_program, bareName.c_str());
        _userUniforms[bareName] = uniform;
    }
}

// A built-in that the shaders do not use has location -1, and its flag stays clear, so the
// per-draw code skips the work for it. Has to run again after each link, since locations belong to
// one linked program.
void GLProgram::updateUniforms()
{
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        _builtInUniforms[i] = _program ? glGetUniformLocation(_program, kBuiltinUniformNames[i]) : -1;
    }

    const auto has = [this](int index) { return _builtInUniforms[index] != -1; };
    _flags = 0;
    if (has(UNIFORM_TIME) || has(UNIFORM_SIN_TIME) || has(UNIFORM_COS_TIME)) _flags |= USES_TIME;
    if (has(UNIFORM_NORMAL_MATRIX)) _flags |= USES_NORMAL;
    if (has(UNIFORM_MVP_MATRIX)) _flags |= USES_MVP;
    if (has(UNIFORM_MULTIVIEW_MVP_MATRIX)) _flags |= USES_MULTI_VIEW_MVP;
    if (has(UNIFORM_MV_MATRIX)) _flags |= USES_MV;
    if (has(UNIFORM_P_MATRIX)) _flags |= USES_P;
    if (has(UNIFORM_MULTIVIEW_P_MATRIX)) _flags |= USES_MULTI_VIEW_P;
    if (has(UNIFORM_RANDOM01)) _flags |= USES_RANDOM;

    if (_program == 0) return;
    // Sampler values go to the program in use, so it has to be made current first.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        // Relies on the four sampler constants being consecutive. EM_Texture2 is thereby tied to
        // texture unit 2, once, and needs no further setting per draw.
        const int index = UNIFORM_SAMPLER0 + unit;
        if (has(index)) setUniformLocationWith1i(_builtInUniforms[index], unit);
    }
}

void GLProgram::use()
{
    GL::useProgram(_program);
}

// Returns a pointer into the table, not a copy, or null for an unknown name. Built-in names give
// null as well, because parseUniforms leaves them out.
GLProgram::Uniform* GLProgram::getUniform(const std::string& name)
{
    const auto found = _userUniforms.find(name);
    return found != _userUniforms.end() ? &found->second : nullptr;
}

GLProgram::VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    const auto found = _vertexAttribs.find(name);
    return found != _vertexAttribs.end() ? &found->second : nullptr;
}

// Asks GL on each call instead of reading the parsed table, so it finds built-in uniforms too.
// Callers that draw often do better to keep the result.
GLint GLProgram::getUniformLocation(const std::string& name) const
{
    return _program ? glGetUniformLocation(_program, name.c_str()) : -1;
}

GLint GLProgram::getBuiltinUniformLocation(int index) const
{
    return index >= 0 && index < UNIFORM_MAX ? _builtInUniforms[index] : -1;
}

// Returns true when the value has to be sent to GL, and records it at the same time, so a caller
// that gets true must do the upload. The comparison is on bytes: 0.0f and -0.0f count as
// different.
bool GLProgram::updateUniformLocation(GLint location, const void* data, unsigned int bytes)
{
    if (location < 0) return false;

    const auto* newBytes = static_cast<const unsigned char*>(data);
    auto found = _uniformValueCache.find(location);
    if (found == _uniformValueCache.end()) {
        _uniformValueCache.emplace(location, std::vector<unsigned char>(newBytes, newBytes + bytes));
        return true;
    }
    std::vector<unsigned char>& cached = found->second;
    // A shorter write touches only the front of the record. With 16 bytes cached, a write of 2
    // floats compares and replaces the first 8 and keeps the other 8, just as GL leaves the later
    // array elements alone.
    if (cached.size() >= bytes) {
        if (bytes == 0 || std::memcmp(cached.data(), newBytes, bytes) == 0) return false;
    } else {
        cached.resize(bytes);
    }
    std::memcpy(cached.data(), newBytes, bytes);
    return true;
}

void GLProgram::clearUniformValueCache()
{
    _uniformValueCache.clear();
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1))) glDispatch.uniform1i(location, i1);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1))) glDispatch.uniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) glDispatch.uniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) glDispatch.uniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) glDispatch.uniform4f(location, f1, f2, f3, f4);
}

// In this and the other array setters count is the number of elements, not of floats: two vec3
// values are count 2, which caches 4 * 3 * 2 = 24 bytes. Null or empty input leaves both the cache
// and GL untouched.
void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (!floats || count == 0) return;
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * count)) {
        glDispatch.uniform1fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (!floats || count == 0) return;
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 2 * count)) {
        glDispatch.uniform2fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (!floats || count == 0) return;
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * count)) {
        glDispatch.uniform3fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (!floats || count == 0) return;
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * count)) {
        glDispatch.uniform4fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count)
{
    if (!matrices || count == 0) return;
    if (updateUniformLocation(location, matrices, sizeof(GLfloat) * 9 * count)) {
        glDispatch.uniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

// GL_FALSE means no transposing, so the matrices have to be laid out column by column, 16 floats
// each.
void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count)
{
    if (!matrices || count == 0) return;
    if (updateUniformLocation(location, matrices, sizeof(GLfloat) * 16 * count)) {
        glDispatch.uniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

// The single-view uniforms use the first projection; the multi-view ones fill all four slots. The
// program has to be in use already, since nothing here binds it.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView, const BuiltinInputs& inputs)
{
    const Mat4 projection = inputs.projections && inputs.projectionCount > 0 ? inputs.projections[0] : Mat4();
    // Clamped to the four slots of the shader arrays: a count of 6 gives 4, and a negative count
    // gives 0.
    const int views = inputs.projections ? std::min(std::max(inputs.projectionCount, 0), kMultiViewCount) : 0;

    if (_flags & USES_P) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if (_flags & USES_MULTI_VIEW_P) {
        GLfloat matrices[16 * kMultiViewCount];
        for (int i = 0; i < kMultiViewCount; ++i) {
            // Slots without a projection get the identity, so the whole array has defined
            // contents. With two projections, slots 0 and 1 are real and slots 2 and 3, from float
            // 32 on, are identity.
            const Mat4& matrix = i < views ? inputs.projections[i] : Mat4::IDENTITY;
            std::memcpy(matrices + 16 * i, matrix.m, sizeof(matrix.m));
        }
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX], matrices, kMultiViewCount);
    }
    if (_flags & USES_MV) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (_flags & USES_MVP) {
        // The model-view matrix is on the right, so it is applied to a vertex before the
        // projection.
        const Mat4 modelViewProjection = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], modelViewProjection.m, 1);
    }
    if (_flags & USES_MULTI_VIEW_MVP) {
        GLfloat matrices[16 * kMultiViewCount];
        for (int i = 0; i < kMultiViewCount; ++i) {
            const Mat4 matrix = i < views ? inputs.projections[i] * modelView : Mat4::IDENTITY;
            std::memcpy(matrices + 16 * i, matrix.m, sizeof(matrix.m));
        }
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX], matrices,
                                        kMultiViewCount);
    }
    if (_flags & USES_NORMAL) {
        Mat4 normal = modelView;
        // Normals are directions, so the translation is removed first. The inverse transpose keeps
        // them perpendicular to a surface under uneven scaling: a scale of 2 along x alone puts
        // 0.5 in m[0].
        normal.m[12] = normal.m[13] = normal.m[14] = 0.0f;
        normal.inverse();
        normal.transpose();
        // Picks the upper three elements of the first three columns, skipping indices 3, 7 and 11,
        // which belong to the fourth row.
        const GLfloat normalMatrix[9] = {normal.m[0], normal.m[1], normal.m[2], normal.m[4], normal.m[5],
                                         normal.m[6], normal.m[8], normal.m[9], normal.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normalMatrix, 1);
    }
    // One flag covers three uniforms, so some of them may be absent; their location of -1 makes
    // the setter do nothing. For t = 5 the first one receives 0.5, 5, 10 and 20.
    if (_flags & USES_TIME) {
        const float t = inputs.time;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::cos(t));
    }
    if (_flags & USES_RANDOM) {
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], static_cast<float>(std::rand()) * kRandomScale,
                                 static_cast<float>(std::rand()) * kRandomScale,
                                 static_cast<float>(std::rand()) * kRandomScale,
                                 static_cast<float>(std::rand()) * kRandomScale);
    }
}

// Collects the projections and the time from the render host, then hands over to the other
// overload. Without a host the inputs keep their default values.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    RenderHost* host = RenderHost::get();
    BuiltinInputs inputs;
    // The inputs only point at this local array, so they are good for the call below and must not
    // be kept.
    Mat4 projections[kMultiViewCount];
    if (host) {
        // Once per draw call: copy only the projections the program reads.
        const int wanted = (_flags & (USES_MULTI_VIEW_P | USES_MULTI_VIEW_MVP)) ? kMultiViewCount
                           : (_flags & (USES_P | USES_MVP))                     ? 1
                                                                                : 0;
        const int stacks = static_cast<int>(host->getProjectionMatrixStackSize());
        // Copies no more than the host has: a multi-view program with two stacks gets two
        // matrices, and the other overload fills the rest.
        inputs.projectionCount = std::min(stacks, wanted);
        for (int i = 0; i < inputs.projectionCount; ++i) {
            projections[i] = host->getProjectionMatrix(static_cast<size_t>(i));
        }
        inputs.projections = projections;
        // Time is counted in frames, not read from a clock: 600 frames at an interval of 1/60 give
        // about 10.
        inputs.time = static_cast<float>(host->getTotalFrames()) * host->getAnimationInterval();
    }
    setUniformsForBuiltins(modelView, inputs);
}

// After a successful link both shader names print as 0, because link has released them. Text too
// long for the buffer is cut, not overrun.
std::string GLProgram::getDescription() const
{
    char text[160];
    std::snprintf(text, sizeof(text), "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), static_cast<int>(_program), static_cast<int>(_vertexShader),
                  static_cast<int>(_fragmentShader));
    return text;
}

// Prepares the object for another build: initWithByteArrays, link and updateUniforms have to
// follow, in that order, before it is drawn with again. Built-in locations are valid again only
// after updateUniforms.
void GLProgram::reset()
{
    // The GL objects of the previous build go too; forgetting them alone
    // would leak one program per rebuild.
    deleteShaders();
    if (_program) GL::deleteProgram(_program);
    _program = 0;
    for (GLint& location : _builtInUniforms) location = 0;
    clearUniformValueCache();
}

} // namespace ember
