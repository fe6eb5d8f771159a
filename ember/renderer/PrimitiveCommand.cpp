/*
 * Stores the state for one primitive at init and replays it at execute: texture, blend function
 * and program state go in first, then the primitive issues its own draw call. The pointers are
 * kept as given, so what they point at must still be alive when execute runs.
 */
#include "ember/renderer/PrimitiveCommand.h"

#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Primitive.h"
#include "ember/renderer/RenderHost.h"
#include "ember/renderer/Renderer.h"

namespace ember {

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blendType,
                            Primitive* primitive, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    _textureID = textureID;
    _glProgramState = programState;
    _blendType = blendType;
    _primitive = primitive;
    _mv = modelView;
}

void PrimitiveCommand::execute() const
{
    if (!_primitive) return;
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(_mv);
    _primitive->draw();
    RenderHost* host = RenderHost::get();
    // Without a host or renderer the primitive is still drawn; only the counters are skipped.
    if (Renderer* renderer = host ? host->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_primitive->getCount());
    }
}

} // namespace ember
