// A triangles command over an array of quads. Every quad command draws with
// one process-wide index array (two triangles per quad), grown on demand.
#pragma once

#include <vector>

#include "ember/renderer/TrianglesCommand.h"

namespace ember {

class QuadCommand : public TrianglesCommand
{
public:
    // The shared index array never holds more indices than this, so one
    // command draws at most kMaxQuads quads.
    static constexpr int kMaxIndices = 65536;
    static constexpr int kMaxQuads = kMaxIndices / 6;

    QuadCommand() = default;
    ~QuadCommand() override;

    QuadCommand(const QuadCommand&) = delete;
    QuadCommand& operator=(const QuadCommand&) = delete;

    // A quad count above kMaxQuads is refused with a log line: the command
    // then draws nothing.
    void init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blendType,
              V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView, uint32_t flags);
    // The same with the texture's GL name and its alpha-plane texture.
    void init(float globalOrder, Texture2D* texture, GLProgramState* programState, BlendFunc blendType,
              V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView, uint32_t flags);
    // Keeps a literal 0 texture name from being ambiguous with the form above.
    void init(float globalOrder, int textureID, GLProgramState* programState, BlendFunc blendType,
              V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView, uint32_t flags)
    {
        init(globalOrder, static_cast<GLuint>(textureID), programState, blendType, quads, quadCount, modelView, flags);
    }

    // The number of shared indices this command last asked for.
    int getIndexSize() const { return _indexSize; }

    // The shared array and its capacity (-1 before the first quad command).
    static const unsigned short* getSharedIndices() { return _sharedIndices; }
    static int getSharedIndexCapacity() { return _sharedIndexCapacity; }

protected:
    void reIndex(int indexCount);

    int _indexSize = -1;
    // Shared arrays this command's growth replaced; they stay valid for
    // commands that still point at them until this command goes.
    std::vector<unsigned short*> _ownedIndices;

    static unsigned short* _sharedIndices;
    static int _sharedIndexCapacity;
};

} // namespace ember
