// Draws one primitive (its own vertex and index buffers) with a texture,
// blend function and program state.
#pragma once

#include <GLES2/gl2.h>

#include "ember/math/Mat4.h"
#include "ember/renderer/RenderCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class GLProgramState;
class Primitive;

class PrimitiveCommand : public RenderCommand
{
public:
    PrimitiveCommand() { _type = Type::PRIMITIVE; }

    // Neither the state nor the primitive is retained.
    void init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blendType,
              Primitive* primitive, const Mat4& modelView, uint32_t flags);

    // Draws and counts the draw call on the director's renderer.
    void execute() const;

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

private:
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Primitive* _primitive = nullptr;
    Mat4 _mv;
};

} // namespace ember
