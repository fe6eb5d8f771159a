// Draws indexed geometry from its own GL buffers, either once with its own
// program state and render-state block, or once per pass of a material's
// technique; consecutive mesh commands of equal material id share the
// buffer binding. Nothing in the 2D engine builds meshes yet.
#pragma once

#include <cstdint>

#include <GLES2/gl2.h>

#include "ember/math/Mat4.h"
#include "ember/renderer/RenderCommand.h"
#include "ember/renderer/RenderState.h"

namespace ember {

class GLProgramState;
class Material;

class MeshCommand : public RenderCommand
{
public:
    MeshCommand() { _type = Type::MESH; }
    ~MeshCommand() override;

    MeshCommand(const MeshCommand&) = delete;
    MeshCommand& operator=(const MeshCommand&) = delete;

    // Neither the state nor the block is retained.
    void init(float globalOrder, GLuint textureID, GLProgramState* programState, RenderState::StateBlock* stateBlock,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, int64_t indexCount,
              const Mat4& modelView, uint32_t flags);
    // Drawn through the passes of the material's technique, which bind their
    // own programs, vertex data and render state. Not retained.
    void init(float globalOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, int64_t indexCount, const Mat4& modelView, uint32_t flags);

    uint32_t getMaterialID() const { return _materialID; }
    void setMaterialID(uint32_t materialID) { _materialID = materialID; }

    // Binds the buffers (through a vertex array object when available);
    // nothing with a material, whose passes bind their own.
    void preBatchDraw();
    // Applies the state and draws once, or once per pass of the material.
    void batchDraw();
    // Unbinds and restores the default render state; nothing with a material.
    void postBatchDraw();
    // All three, for a command drawn alone.
    void execute();

private:
    void buildVAO();
    void releaseVAO();
    void draw();
    void drawPasses();

    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _textureID = 0;
    Material* _material = nullptr;
    GLProgramState* _glProgramState = nullptr;
    RenderState::StateBlock* _stateBlock = nullptr;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    int64_t _indexCount = 0;
    Mat4 _mv;
};

} // namespace ember
