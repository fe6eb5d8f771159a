// Draws a whole texture atlas with one draw call: the sprite batch node's
// command. Its vertices are in the node's space, so the program takes the
// model-view as a uniform rather than the renderer transforming them.
#pragma once

#include <GLES2/gl2.h>

#include "ember/math/Mat4.h"
#include "ember/renderer/RenderCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand
{
public:
    BatchCommand() { _type = Type::BATCH; }

    // Neither the program nor the atlas is retained; both must outlive the
    // render that consumes this command.
    void init(float globalOrder, GLProgram* program, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelView, uint32_t flags);

    // Uses the program with its built-in uniforms, binds the texture, sets
    // the blend function and draws the atlas. Without a program or atlas it
    // draws nothing.
    void execute();

    GLuint getTextureID() const { return _textureID; }
    GLProgram* getGLProgram() const { return _shader; }
    BlendFunc getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _mv; }

private:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

} // namespace ember
