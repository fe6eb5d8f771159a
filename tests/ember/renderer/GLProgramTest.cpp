/*
 * Checks a single shader program from source text to uploaded uniforms. The text tests need no GL
 * and look at the defines and the prologue put in front of each shader. The others build small
 * programs from the sources below and check what linking records, when a uniform value really
 * reaches GL, what the built-in uniforms contain, and how failed or repeated builds leave the
 * object. A call recorder counts uploads, and glGetUniformfv shows what the driver ended up with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ember/base/Console.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/GLProgram.h"
#include "support/HeadlessGL.h"

using namespace ember;

namespace {

// EM_PMatrix is not declared here because the prologue does that. It is the one built-in used, so
// programs made from this source should report USES_P and nothing else.
const char* const kPassThroughVert = R"(
attribute vec4 a_position;
void main() { gl_Position = EM_PMatrix * a_position; }
)";

// All three weights are read, because GL may report a shorter array when its last elements are
// unused.
const char* const kUColorFrag = R"(
uniform vec4 u_color;
uniform float u_weights[3];
void main() { gl_FragColor = u_color * (u_weights[0] + u_weights[1] + u_weights[2]); }
)";

// Every built-in contributes to an output, so none is optimised away. Using index 3 as well as 0
// keeps the multi-view arrays at their full length of four.
const char* const kEveryMatrixVert = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
varying vec3 v_normal;
void main()
{
    v_normal = EM_NormalMatrix * a_normal;
    gl_Position = EM_MultiViewPMatrix[0] * EM_MultiViewPMatrix[3] * EM_MultiViewMVPMatrix[0]
                * EM_MultiViewMVPMatrix[3] * EM_MVMatrix * EM_PMatrix * EM_MVPMatrix * a_position
                + EM_Time + EM_SinTime + EM_CosTime + EM_Random01;
}
)";

// Reads v_normal so that the varying, and with it EM_NormalMatrix, stays in use.
const char* const kNormalFrag = R"(
varying vec3 v_normal;
void main() { gl_FragColor = vec4(v_normal, 1.0); }
)";

class GLProgramTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        console.setSendDebugStrings(true);
        Console::setLogConsole(&console);
    }
    void TearDown() override
    {
        // The console goes away with the fixture, so the global pointer must not keep its address.
        Console::setLogConsole(nullptr);
        test::GLTest::TearDown();
    }

    std::string loggedText()
    {
        std::string text;
        for (const std::string& line : console.takePendingStrings()) text += line;
        return text;
    }

    Console console;
};

} // namespace

TEST(GLProgramText, DefinesBecomeOneLinePerNonEmptyToken)
{
    struct Case
    {
        const char* defines;
        const char* text;
    };
    // The text is split at semicolons and empty tokens are dropped: "A;;B 1;" yields A and B 1.
    // Any non-empty input first writes one newline, which is why ";;" gives a lone newline while
    // the empty string gives nothing.
    const Case cases[] = {
        {"", ""},
        {"A", "\n#define A\n"},
        {"A;", "\n#define A\n"},
        {"A;;B 1;", "\n#define A\n#define B 1\n"},
        {";;", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defines);
        EXPECT_EQ(GLProgram::buildDefinesText(c.defines), c.text);
    }
}

TEST(GLProgramText, PrologueStartsWithThePrecisionOfItsStage)
{
    const std::string vertex = GLProgram::buildPrologue(GL_VERTEX_SHADER, "", "");
    const std::string fragment = GLProgram::buildPrologue(GL_FRAGMENT_SHADER, "", "\n#define X\n");
    // Position 0 makes rfind a prefix test. Precision has to come before the uniforms, since GLSL
    // applies a default precision only to the declarations after it.
    EXPECT_EQ(vertex.rfind("precision highp float;\n precision highp int;\nuniform mat4 EM_PMatrix;\n", 0), 0u);
    EXPECT_EQ(fragment.rfind("precision mediump float;\n precision mediump int;\n", 0), 0u);
    EXPECT_NE(fragment.find("uniform sampler2D EM_Texture3;\n"), std::string::npos);
    const std::string ending = "//EM INCLUDES END\n\n\n#define X\n";
    // Compares the tail: the defines come after the include marker, directly before the shader's
    // own source.
    EXPECT_EQ(fragment.substr(fragment.size() - ending.size()), ending);
    // Precision text from the caller comes first, where the stage default stood in the cases
    // above.
    EXPECT_EQ(GLProgram::buildPrologue(GL_VERTEX_SHADER, "precision lowp float;\n", "").rfind("precision lowp", 0),
              0u);
}

TEST_F(GLProgramTest, LinkRecordsAttributesAndUserUniforms)
{
    GLProgram* program = GLProgram::createWithByteArrays(kPassThroughVert, kUColorFrag);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getProgram(), 0u);
    // Once linked, the program no longer holds its shader handles.
    EXPECT_EQ(program->getVertexShader(), 0u);
    EXPECT_EQ(program->getFragmentShader(), 0u);

    const GLProgram::VertexAttrib* position = program->getVertexAttrib("a_position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->location, static_cast<GLuint>(GLProgram::VERTEX_ATTRIB_POSITION));

    // Built-ins are not user uniforms; arrays are kept under the bare name.
    EXPECT_EQ(program->getUniforms().size(), 2u);
    // Checked before the pointer is used, as a name without a record gives null.
    ASSERT_NE(program->getUniform("u_color"), nullptr);
    EXPECT_EQ(program->getUniform("u_color")->type, static_cast<GLenum>(GL_FLOAT_VEC4));
    const GLProgram::Uniform* weights = program->getUniform("u_weights");
    ASSERT_NE(weights, nullptr);
    // The element count of the array, not its size in bytes or floats per element.
    EXPECT_EQ(weights->size, 3);
    EXPECT_EQ(weights->location, program->getUniformLocation("u_weights"));
    EXPECT_EQ(program->getUniform("EM_PMatrix"), nullptr);

    EXPECT_EQ(program->getUsesFlags(), static_cast<uint32_t>(GLProgram::USES_P));
    // An unused built-in has location -1, the value GL gives for a uniform the program does not
    // have.
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);

    // Long enough for the longest text: two labels of 13 characters, 16 hex digits, 11 characters
    // for the number, a comma and the end mark make 55.
    char expected[64];
    std::snprintf(expected, sizeof(expected), "<GLProgram = %08zX | Program = %i,", reinterpret_cast<size_t>(program),
                  static_cast<int>(program->getProgram()));
    // Only the start is compared; what follows the program number is left open.
    EXPECT_EQ(program->getDescription().rfind(expected, 0), 0u) << program->getDescription();
}

TEST_F(GLProgramTest, UnchangedUniformValueMakesNoGLCall)
{
    GLProgram* program = GLProgram::createWithByteArrays(kPassThroughVert, kUColorFrag);
    ASSERT_NE(program, nullptr);
    program->use();
    const GLint color = program->getUniform("u_color")->location;
    const GLint weights = program->getUniform("u_weights")->location;
    const float threeWeights[3] = {0.25f, 0.5f, 0.25f};

    // Created after use() and the lookups, so that it counts uniform calls only.
    test::GLCallRecorder recorder;
    program->setUniformLocationWith4f(color, 1, 0, 0, 1);
    program->setUniformLocationWith4f(color, 1, 0, 0, 1);
    // Two identical sets, one GL call: the second matched the stored value.
    EXPECT_EQ(recorder.count("uniform4f"), 1);
    program->setUniformLocationWith4f(color, 0, 1, 0, 1);
    EXPECT_EQ(recorder.count("uniform4f"), 2);

    program->setUniformLocationWith1fv(weights, threeWeights, 3);
    program->setUniformLocationWith1fv(weights, threeWeights, 3);
    EXPECT_EQ(recorder.count("uniform1fv"), 1);

    // Location -1 means no such uniform, so the call must stop before it reaches GL and the count
    // stays at 2.
    program->setUniformLocationWith4f(-1, 1, 2, 3, 4);
    EXPECT_EQ(recorder.count("uniform4f"), 2);

    GLfloat uploaded[4] = {};
    glGetUniformfv(program->getProgram(), color, uploaded);
    // Green is 1 only in the second colour, so the driver holds the latest value and not the
    // first.
    EXPECT_EQ(uploaded[1], 1.0f);
}

TEST_F(GLProgramTest, ValueCacheComparesBytesAndGrows)
{
    GLProgram program;
    const float two[2] = {1, 2};
    const float four[4] = {1, 2, 3, 4};
    // A true result means the bytes differ from those stored for the location and must be
    // uploaded. Location -1 has no store, so the answer is false even on first use. No linked
    // program is needed for this.
    EXPECT_FALSE(program.updateUniformLocation(-1, two, sizeof(two)));
    EXPECT_TRUE(program.updateUniformLocation(5, two, sizeof(two)));
    EXPECT_FALSE(program.updateUniformLocation(5, two, sizeof(two)));
    EXPECT_TRUE(program.updateUniformLocation(5, four, sizeof(four)));  // larger: grows
    EXPECT_FALSE(program.updateUniformLocation(5, four, sizeof(four)));
    // Only as many bytes as are passed in get compared: these 8 equal the first 8 of the 16
    // stored, so the value counts as unchanged.
    EXPECT_FALSE(program.updateUniformLocation(5, two, sizeof(two)));  // prefix of what is stored
}

TEST_F(GLProgramTest, BuiltinsUploadOnlyWhatTheProgramUsesAndOnlyOnChange)
{
    GLProgram* program = GLProgram::createWithByteArrays(kPassThroughVert, kUColorFrag);
    ASSERT_NE(program, nullptr);
    program->use();
    Mat4 projection;
    Mat4::createTranslation(1, 2, 3, &projection);
    // The inputs hold a pointer to projection, so the matrix has to outlive both calls below.
    const GLProgram::BuiltinInputs inputs{&projection, 1, 0.5f};

    test::GLCallRecorder recorder;
    program->setUniformsForBuiltins(Mat4::IDENTITY, inputs);
    // The total is checked as well as the matrix count, so an upload of time or random values
    // would also be noticed.
    EXPECT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.count("uniformMatrix4fv"), 1);

    Mat4 modelView;
    Mat4::createTranslation(5, 0, 0, &modelView);
    program->setUniformsForBuiltins(modelView, inputs);
    // The model-view changed, but this program reads only the projection, which did not, so no
    // call is added.
    EXPECT_EQ(recorder.calls().size(), 1u);
}

TEST_F(GLProgramTest, BuiltinsFillEveryMatrixAndTime)
{
    GLProgram* program = GLProgram::createWithByteArrays(kEveryMatrixVert, kNormalFrag);
    ASSERT_NE(program, nullptr);
    const uint32_t all = GLProgram::USES_TIME | GLProgram::USES_NORMAL | GLProgram::USES_MVP |
                         GLProgram::USES_MULTI_VIEW_MVP | GLProgram::USES_MV | GLProgram::USES_P |
                         GLProgram::USES_MULTI_VIEW_P | GLProgram::USES_RANDOM;
    EXPECT_EQ(program->getUsesFlags(), all);
    program->use();

    Mat4 projection;
    Mat4::createTranslation(0, 0, -7, &projection);
    Mat4 modelView;
    // Scale 2 on each axis. The normal matrix is the inverse transpose of this 3×3 part, so its
    // diagonal is 1 / 2 = 0.5, as expected further down.
    modelView.m[0] = modelView.m[5] = modelView.m[10] = 2;
    modelView.m[12] = 9; // translation must not reach the normal matrix
    program->setUniformsForBuiltins(modelView, {&projection, 1, 2.0f});

    const GLuint name = program->getProgram();
    // Asks GL for the location by full name, so single array elements such as slot 3 can be read.
    const auto readMatrix = [name](const char* uniform) {
        Mat4 matrix;
        glGetUniformfv(name, glGetUniformLocation(name, uniform), matrix.m);
        return matrix;
    };
    // One projection stack: the first multi-view slot is the projection,
    // the others the identity.
    EXPECT_EQ(readMatrix("EM_MultiViewPMatrix[0]"), projection);
    EXPECT_EQ(readMatrix("EM_MultiViewPMatrix[1]"), Mat4());
    EXPECT_EQ(readMatrix("EM_MultiViewMVPMatrix[0]"), projection * modelView);
    EXPECT_EQ(readMatrix("EM_MultiViewMVPMatrix[3]"), Mat4());
    EXPECT_EQ(readMatrix("EM_MVPMatrix"), projection * modelView);
    EXPECT_EQ(readMatrix("EM_MVMatrix"), modelView);

    GLfloat values[9] = {};

    glGetUniformfv(name, glGetUniformLocation(name, "EM_NormalMatrix"), values);
    const float normal[9] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(values[i], normal[i]) << i;

    glGetUniformfv(name, glGetUniformLocation(name, "EM_Time"), values);
    // For time t = 2 the four components are t / 10, t, 2t and 4t, giving 0.2, 2, 4 and 8.
    EXPECT_FLOAT_EQ(values[0], 0.2f);
    EXPECT_FLOAT_EQ(values[1], 2.0f);
    EXPECT_FLOAT_EQ(values[2], 4.0f);
    EXPECT_FLOAT_EQ(values[3], 8.0f);
    glGetUniformfv(name, glGetUniformLocation(name, "EM_SinTime"), values);
    // The last component is the sine of t itself.
    EXPECT_FLOAT_EQ(values[3], std::sin(2.0f));

    glGetUniformfv(name, glGetUniformLocation(name, "EM_Random01"), values);
    // Random values can only be checked against their range.
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(values[i], 0.0f);
        EXPECT_LE(values[i], 1.0f);
    }
}

TEST_F(GLProgramTest, CompileFailureIsLoggedAndGivesNoProgram)
{
    const char* broken = "void main() { gl_Position = undeclared_thing; }";
    EXPECT_EQ(GLProgram::createWithByteArrays(broken, kUColorFrag), nullptr);
    const std::string logged = loggedText();
    EXPECT_NE(logged.find("failed to compile the vertex shader"), std::string::npos) << logged;
    // The offending name comes from the driver's own message, so this shows that the compile log
    // is passed on with ours.
    EXPECT_NE(logged.find("undeclared_thing"), std::string::npos) << logged;

    GLProgram program;
    // Here the vertex stage is valid and the fragment stage is not; one bad stage is enough to
    // fail.
    EXPECT_FALSE(program.initWithByteArrays(kPassThroughVert, "void main() { gl_FragColor = nope; }"));
    // Calling on after a failed init must not produce a program: link reports false, the name
    // stays 0 and updateUniforms finds no built-ins.
    EXPECT_FALSE(program.link());
    EXPECT_EQ(program.getProgram(), 0u);
    program.updateUniforms();
    EXPECT_EQ(program.getUsesFlags(), 0u);
}

TEST_F(GLProgramTest, LinkFailureIsLoggedAndLeavesProgramZero)
{
    // The fragment stage reads a varying that the vertex stage never writes.
    const char* fragment = "varying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }";
    GLProgram program;
    // Each stage compiles by itself; the mismatch only shows when the two are linked.
    ASSERT_TRUE(program.initWithByteArrays(kPassThroughVert, fragment));
    // Saved now because a failed link sets the object's own copy to 0, and the check below needs
    // the name to see that GL has deleted the program too.
    const GLuint name = program.getProgram();
    EXPECT_FALSE(program.link());
    EXPECT_EQ(program.getProgram(), 0u);
    EXPECT_FALSE(glIsProgram(name));
    EXPECT_NE(loggedText().find("failed to link"), std::string::npos);
}

TEST_F(GLProgramTest, ResetAndRebuildInPlaceReleasesTheOldProgram)
{
    GLProgram* program = GLProgram::createWithByteArrays(kPassThroughVert, kUColorFrag);
    ASSERT_NE(program, nullptr);
    // Kept for the same reason: reset clears the name in the object.
    const GLuint first = program->getProgram();
    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    glUseProgram(0); // GL keeps a deleted program alive while it is current
    EXPECT_FALSE(glIsProgram(first));
    EXPECT_NE(program->getUniform("u_color"), nullptr); // records stay

    // The order is fixed: compile and attach, link, then updateUniforms, which can look up
    // locations only in a linked program.
    ASSERT_TRUE(program->initWithByteArrays(kPassThroughVert, kUColorFrag));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    EXPECT_NE(program->getProgram(), 0u);
    EXPECT_EQ(program->getUsesFlags(), static_cast<uint32_t>(GLProgram::USES_P));
}
