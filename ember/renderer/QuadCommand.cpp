/*
 * Turns an array of quads into a Triangles description and passes it to TrianglesCommand::init.
 * The index pattern is the same for all quads, so the commands share one static array that reIndex
 * replaces with a larger one when needed. A replaced array moves to the command that caused the
 * growth, because earlier commands may still hold its address.
 */
#include "ember/renderer/QuadCommand.h"

#include <algorithm>
#include <new>

#include "ember/base/Log.h"
#include "ember/renderer/Texture2D.h"

namespace ember {

unsigned short* QuadCommand::_sharedIndices = nullptr;
int QuadCommand::_sharedIndexCapacity = -1;

QuadCommand::~QuadCommand()
{
    for (unsigned short* indices : _ownedIndices) delete[] indices;
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blendType,
                       V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView, uint32_t flags)
{
    if (quadCount < 0 || quadCount > kMaxQuads || !quads) {
        if (quadCount != 0) {
            log("QuadCommand: %d quads is more than one command can draw (at most %d); nothing is drawn",
                quadCount, kMaxQuads);
        }
        // kMaxQuads is 65536 / 6 = 10922. A count of zero arrives here silently only when the
        // quads pointer is null.
        quadCount = 0;
    }
    const int indexCount = quadCount * 6;
    // _indexSize starts at -1, so a command's first init calls reIndex even for zero quads.
    if (indexCount > _indexSize) reIndex(indexCount);
    // A failed growth leaves the array smaller than asked for: draw nothing
    // rather than read past it.
    if (indexCount > _sharedIndexCapacity) quadCount = 0;

    Triangles triangles;
    // The quads are read as a flat run of vertices, four per quad, starting at the first quad's
    // tl.
    triangles.verts = quadCount > 0 ? &quads->tl : nullptr;
    triangles.indices = _sharedIndices;
    triangles.vertCount = quadCount * 4;
    triangles.indexCount = quadCount * 6;
    TrianglesCommand::init(globalOrder, textureID, programState, blendType, triangles, modelView, flags);
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* programState, BlendFunc blendType,
                       V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView, uint32_t flags)
{
    init(globalOrder, texture ? texture->getName() : 0, programState, blendType, quads, quadCount, modelView,
         flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

void QuadCommand::reIndex(int indexCount)
{
    if (_sharedIndexCapacity == -1 && indexCount < 2048) indexCount = 2048;

    if (indexCount > _sharedIndexCapacity) {
        // Spare room avoids frequent regrowth: a first request of 2048 gives 2560 indices, enough
        // for 426 quads. The cap applies to large ones, where 65532 would otherwise become 81915.
        const int capacity = std::min(static_cast<int>(static_cast<float>(indexCount) * 1.25f), kMaxIndices);
        auto* grown = new (std::nothrow) unsigned short[static_cast<size_t>(capacity)];
        if (!grown) {
            log("QuadCommand: no memory for %d quad indices", capacity);
            // _indexSize is left unchanged, so a later init that needs more than it tries again.
            return;
        }
        if (_sharedIndices) _ownedIndices.push_back(_sharedIndices);
        _sharedIndices = grown;
        _sharedIndexCapacity = capacity;
        indexCount = capacity;
    }

    // Quad 1 has base 4 and gets 4, 5, 6 and 7, 6, 5, two triangles sharing the edge 5-6. At full
    // capacity the highest vertex number is 10921 * 4 + 3 = 43687, which fits an unsigned short.
    for (int q = 0; q < _sharedIndexCapacity / 6; ++q) {
        const auto base = static_cast<unsigned short>(q * 4);
        unsigned short* six = _sharedIndices + q * 6;
        six[0] = base;
        six[1] = static_cast<unsigned short>(base + 1);
        six[2] = static_cast<unsigned short>(base + 2);
        six[3] = static_cast<unsigned short>(base + 3);
        six[4] = static_cast<unsigned short>(base + 2);
        six[5] = static_cast<unsigned short>(base + 1);
    }
    _indexSize = indexCount;
}

} // namespace ember
