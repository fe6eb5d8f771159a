/*
 * Records what is needed to draw one texture atlas, then sets the GL state and draws when
 * executed.
 */
#include "ember/renderer/BatchCommand.h"

#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"

namespace ember {

void BatchCommand::init(float globalOrder, GLProgram* program, BlendFunc blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    // The texture name is captured now, but the quads are read from the atlas in execute().
    _textureID = texture ? texture->getName() : 0;
    _shader = program;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _mv = modelView;
}

void BatchCommand::execute()
{
    if (!_shader || !_textureAtlas) return;
    // Comes before the uniforms because GLES2 sets them on the program in use.
    _shader->use();
    _shader->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

} // namespace ember
