/*
 * Keeps a command's material, hashes it into the id that batching compares, and later sets it in
 * GL. setMaterial stores the texture name, blend factors and program state and rehashes them
 * together, so that the id matches the fields.
 */
#include "ember/renderer/TrianglesCommand.h"

#include <cstring>

#include <xxhash.h>

#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Texture2D.h"

namespace ember {

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* programState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& modelView, uint32_t flags)
{
    if (texture) {
        init(globalOrder, texture->getName(), programState, blendType, triangles, modelView, flags);
        // Set apart from the material: the alpha texture does not enter the id.
        _alphaTextureID = texture->getAlphaTextureName();
    } else {
        init(globalOrder, GLuint{0}, programState, blendType, triangles, modelView, flags);
        _alphaTextureID = 0;
    }
}

void TrianglesCommand::setMaterial(GLuint textureID, GLProgramState* programState, BlendFunc blendType)
{
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = programState;
    generateMaterialID();
}

void TrianglesCommand::generateMaterialID()
{
    // texture, blend source, blend destination, 4 zero bytes, state address
    unsigned char record[24] = {};
    const uint32_t texture = _textureID;
    const uint32_t source = _blendType.src;
    const uint32_t destination = _blendType.dst;
    // Widened to 64 bits so that the record has one layout whatever the pointer size. The address
    // is hashed, not the contents: two equal states at different addresses give different records.
    const uint64_t state = reinterpret_cast<uintptr_t>(_glProgramState);
    std::memcpy(record, &texture, 4);
    std::memcpy(record + 4, &source, 4);
    std::memcpy(record + 8, &destination, 4);
    std::memcpy(record + 16, &state, 8);
    _materialID = XXH32(record, sizeof(record), 0);
}

void TrianglesCommand::useMaterial() const
{
    GL::bindTexture2D(_textureID);
    // Without an alpha texture, unit 1 keeps whatever was bound to it.
    if (_alphaTextureID != 0) GL::bindTexture2DN(1, _alphaTextureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(_mv);
}

} // namespace ember
