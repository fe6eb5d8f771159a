// Indexed triangles with a texture, blend function and program state. The
// renderer merges consecutive triangles commands of equal material id into
// one draw call; the vertices arrive in the node's local space and the
// renderer moves them to world space with the command's model-view.
#pragma once

#include <cstdint>

#include <GLES2/gl2.h>

#include "ember/math/Mat4.h"
#include "ember/renderer/RenderCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class GLProgramState;
class Texture2D;

class TrianglesCommand : public RenderCommand
{
public:
    // The node's geometry; the node owns the arrays, which must stay valid
    // until the frame is rendered.
    struct Triangles
    {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand() { _type = Type::TRIANGLES; }

    // An index count that is not a multiple of 3 is cut down to one. The
    // material id is recomputed only when the texture, blend function or
    // program state changes.
    // Once per node and frame, hence inline.
    void init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags)
    {
        RenderCommand::init(globalOrder, modelView, flags);
        _triangles = triangles;
        if (const int extra = _triangles.indexCount % 3) _triangles.indexCount -= extra;
        _mv = modelView;
        if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
            _glProgramState != programState) {
            setMaterial(textureID, programState, blendType);
        }
    }
    // The same with the texture's GL name; also takes its alpha-plane
    // texture (0 when it has none). A null texture draws with name 0.
    void init(float globalOrder, Texture2D* texture, GLProgramState* programState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags);
    // Keeps a literal 0 texture name from being ambiguous with the form above.
    void init(float globalOrder, int textureID, GLProgramState* programState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags)
    {
        init(globalOrder, static_cast<GLuint>(textureID), programState, blendType, triangles, modelView, flags);
    }

    // Binds the texture(s), sets the blend function and applies the program
    // state with this command's model-view.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    // The second texture of an image with a separate alpha plane; 0 for none.
    GLuint getAlphaTextureID() const { return _alphaTextureID; }
    void setAlphaTextureID(GLuint texture) { _alphaTextureID = texture; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Triangles& getTriangles() const { return _triangles; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    int getVertexCount() const { return _triangles.vertCount; }
    int getIndexCount() const { return _triangles.indexCount; }
    const Mat4& getModelView() const { return _mv; }

protected:
    // XXH32 (seed 0) over texture name, blend source, blend destination, four
    // zero bytes and the program state's address.
    void generateMaterialID();
    void setMaterial(GLuint textureID, GLProgramState* programState, BlendFunc blendType);

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr; // not retained
    BlendFunc _blendType = BlendFunc::DISABLE;
    Triangles _triangles;
    Mat4 _mv;
    GLuint _alphaTextureID = 0;
};

} // namespace ember
