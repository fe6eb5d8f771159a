/*
 * Checks how vertex streams, index buffers and a draw range turn into GL calls. Streams refer to a
 * vertex buffer by pointer and are gathered in a VertexData, and a Primitive adds the mode, the
 * range and optional indices before it draws. Most tests work on the recorded calls, while the
 * last one draws with a real program and reads the pixels back. The fixture owns the GL buffers,
 * and the wrapper objects are declared before whatever points at them so that they live longer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ember/math/Mat4.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Primitive.h"
#include "ember/renderer/VertexData.h"
#include "ember/renderer/VertexIndexBuffer.h"
#include "support/HeadlessGL.h"

using namespace ember;

namespace {

class PrimitiveTest : public test::GLTest
{
protected:
    void TearDown() override
    {
        if (!buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        // Switches off the attributes a test turned on. Otherwise the next test would start with
        // them enabled, and its count of enable calls would come out too low.
        GL::enableVertexAttribs(0);
        test::GLTest::TearDown();
    }

    GLuint makeBuffer(GLenum target, const void* data, size_t bytes)
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        // Unbinding after the upload means a test starts with nothing bound by this helper, so the
        // binds it counts come from the code under test.
        glBindBuffer(target, 0);
        buffers.push_back(buffer);
        return buffer;
    }

    // Size is a number of components and offset a number of bytes from the start of a vertex.
    static VertexData::Stream stream(const VertexBuffer* buffer, int semantic, int size, int offset,
                                     GLenum type = GL_FLOAT, bool normalize = false)
    {
        VertexData::Stream s;
        s.buffer = buffer;
        s.semantic = semantic;
        s.size = size;
        s.offset = offset;
        s.type = type;
        s.normalize = normalize;
        return s;
    }

    std::vector<GLuint> buffers;
};

} // namespace

TEST_F(PrimitiveTest, StreamsOfOneBufferBindItOnce)
{
    const std::vector<float> vertices(64, 0.0f);
    // The stride of 20 bytes holds three position floats (12 bytes) followed by two texture
    // coordinate floats (8 bytes), so the second stream starts at 12.
    const VertexBuffer buffer(makeBuffer(GL_ARRAY_BUFFER, vertices.data(), vertices.size() * 4), 20);
    VertexData data;
    ASSERT_TRUE(data.setStream(stream(&buffer, GLProgram::VERTEX_ATTRIB_POSITION, 3, 0)));
    ASSERT_TRUE(data.setStream(stream(&buffer, GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, 12)));

    test::GLCallRecorder recorder;
    data.use();
    EXPECT_EQ(recorder.count("bindBuffer"), 1);
    EXPECT_EQ(recorder.count("vertexAttribPointer"), 2);
    // The arguments are attribute 2, two components, float, not normalized, stride 20 and offset
    // 12. As this is the last call, use() leaves the buffer bound when it returns.
    EXPECT_EQ(recorder.calls().back(),
              "vertexAttribPointer(2,2," + std::to_string(GL_FLOAT) + ",0,20,12)");
}

TEST_F(PrimitiveTest, AlternatingBuffersBindOnEveryChange)
{
    const std::vector<float> vertices(64, 0.0f);
    const VertexBuffer first(makeBuffer(GL_ARRAY_BUFFER, vertices.data(), vertices.size() * 4), 12);
    const VertexBuffer second(makeBuffer(GL_ARRAY_BUFFER, vertices.data(), vertices.size() * 4), 8);
    VertexData data;
    data.setStream(stream(&first, 0, 3, 0));
    data.setStream(stream(&second, 1, 2, 0));
    data.setStream(stream(&first, 2, 2, 4));

    test::GLCallRecorder recorder;
    data.use();
    // A bind is saved only when neighbouring streams share a buffer. Here the order is first,
    // second, first, so the return to the first buffer costs a third bind.
    EXPECT_EQ(recorder.count("bindBuffer"), 3);
    EXPECT_EQ(recorder.count("enableVertexAttribArray"), 3);
}

TEST_F(PrimitiveTest, StreamNeedsABufferAndAnAttributeLocation)
{
    // The handle 1 is just a number here, as no stream is accepted and nothing is drawn.
    const VertexBuffer buffer(1, 12);
    VertexData data;
    EXPECT_FALSE(data.setStream(stream(nullptr, 0, 3, 0)));
    EXPECT_FALSE(data.setStream(stream(&buffer, 16, 3, 0)));
    EXPECT_FALSE(data.setStream(stream(&buffer, -1, 3, 0)));
    // A refused stream leaves no entry behind.
    EXPECT_EQ(data.getStreamCount(), 0u);
}

TEST_F(PrimitiveTest, WideIndicesStartAtTheirByteOffsetAndNothingStaysBound)
{
    const std::vector<float> vertices(3 * 12, 0.0f);
    const std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const VertexBuffer vertexBuffer(makeBuffer(GL_ARRAY_BUFFER, vertices.data(), vertices.size() * 4), 12);
    const IndexBuffer indexBuffer(makeBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.data(), indices.size() * 4),
                                  IndexBuffer::IndexType::INDEX_TYPE_UINT_32);
    VertexData data;
    data.setStream(stream(&vertexBuffer, 0, 3, 0));
    Primitive primitive(&data, &indexBuffer, GL_TRIANGLES);
    // The start counts indices, not bytes. At 4 bytes for a 32-bit index, 6 * 4 gives the offset
    // 24 expected in the draw call; 16-bit indices would give 12.
    primitive.setStart(6);
    primitive.setCount(3);

    test::GLCallRecorder recorder;
    primitive.draw();
    const std::string expected =
        "drawElements(" + std::to_string(GL_TRIANGLES) + ",3," + std::to_string(GL_UNSIGNED_INT) + ",24)";
    EXPECT_EQ(recorder.count("drawElements"), 1);
    EXPECT_NE(std::find(recorder.calls().begin(), recorder.calls().end(), expected), recorder.calls().end());

    // Starting at -1 keeps a query that wrote nothing from passing as "no buffer bound".
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(PrimitiveTest, WithoutVertexDataOrWithANegativeRangeNothingIsDrawn)
{
    test::GLCallRecorder recorder;
    // The count is valid here, so the missing vertex data alone has to stop the draw.
    Primitive empty(nullptr, nullptr, GL_TRIANGLES);
    empty.setCount(3);
    empty.draw();

    VertexData data;
    Primitive negative(&data, nullptr, GL_TRIANGLES);
    negative.setStart(-3);
    negative.setCount(3);
    negative.draw();
    // The list must be completely empty, so both cases are turned away before any buffer is bound
    // or attribute enabled.
    EXPECT_TRUE(recorder.calls().empty());
}

// The whole path: buffers, streams, a built-in program and a draw, read back.
TEST_F(PrimitiveTest, DrawsThroughABuiltinProgram)
{
    // Three floats take 12 bytes and the colour 4, which gives the colour stream its offset of 12
    // and the buffer a stride of 16.
    struct ColouredVertex
    {
        float x, y, z;
        uint8_t r, g, b, a;
    };
    const ColouredVertex triangleStrip[4] = {
        {-1, -1, 0, 255, 128, 0, 255},
        {1, -1, 0, 255, 128, 0, 255},
        {-1, 1, 0, 255, 128, 0, 255},
        {1, 1, 0, 255, 128, 0, 255},
    };
    const VertexBuffer buffer(makeBuffer(GL_ARRAY_BUFFER, triangleStrip, sizeof(triangleStrip)),
                              sizeof(ColouredVertex));
    VertexData data;
    data.setStream(stream(&buffer, GLProgram::VERTEX_ATTRIB_POSITION, 3, 0));
    // Normalizing maps a byte to the range 0 to 1, so 128 reaches the shader as 128/255 and comes
    // back as 128 in an 8-bit target.
    data.setStream(stream(&buffer, GLProgram::VERTEX_ATTRIB_COLOR, 4, 12, GL_UNSIGNED_BYTE, true));
    Primitive primitive(&data, nullptr, GL_TRIANGLE_STRIP);
    primitive.setCount(4);

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor_noMVP");
    ASSERT_NE(program, nullptr);
    // The clear colour differs from the strip in red, green and alpha, so a pixel the strip misses
    // fails the check below.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The program must be current before its uniforms are set, because glUniform calls act on the
    // current program.
    program->use();
    const Mat4 projection;
    program->setUniformsForBuiltins(Mat4::IDENTITY, {&projection, 1, 0.0f});
    primitive.draw();

    const std::vector<uint8_t> pixels = test::sharedGLContext()->readPixels(0, 0, test::kSurfaceSize, test::kSurfaceSize);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(test::kSurfaceSize * test::kSurfaceSize * 4));
    // The index steps through bytes, four per pixel, so a reported i belongs to pixel i / 4.
    // ASSERT ends the test at the first wrong pixel and avoids a failure for each one.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i], 255) << i;
        ASSERT_EQ(pixels[i + 1], 128) << i;
        ASSERT_EQ(pixels[i + 2], 0) << i;
        ASSERT_EQ(pixels[i + 3], 255) << i;
    }
}
