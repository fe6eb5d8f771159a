// Vertex layouts and the blend-factor pair shared by every drawable and the
// batching renderer. The vertex layouts are what GL reads, so their member
// order and sizes are fixed.
#pragma once

#include <GLES2/gl2.h>

#include "ember/math/Colors.h"

namespace ember {

// A texture coordinate.
struct Tex2F
{
    GLfloat u = 0.0f;
    GLfloat v = 0.0f;
};

struct Vertex3F
{
    GLfloat x = 0.0f;
    GLfloat y = 0.0f;
    GLfloat z = 0.0f;
};

struct Vertex2F
{
    GLfloat x = 0.0f;
    GLfloat y = 0.0f;
};

// The batch vertex: attribute locations 0 (position), 1 (colour, normalised
// bytes), 2 (texture coordinate).
struct V3F_C4B_T2F
{
    Vertex3F vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Drawn as the triangles (0, 1, 2) and (3, 2, 1).
struct V3F_C4B_T2F_Quad
{
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// The draw node's vertex.
struct V2F_C4B_T2F
{
    Vertex2F vertices;
    Color4B colors;
    Tex2F texCoords;
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "the batch vertex layout is read by GL");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "quads are four packed vertices");
static_assert(sizeof(V2F_C4B_T2F) == 20, "the draw node vertex layout is read by GL");

// Source and destination blend factors; {GL_ONE, GL_ZERO} means no blending.
struct BlendFunc
{
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;

    constexpr bool operator==(const BlendFunc&) const = default;

    // True when a fragment of alpha 0 leaves the frame buffer as it was:
    // the source term vanishes (its factor is 0 or the source alpha, or the
    // colour is premultiplied and so 0 too) and the destination is kept
    // (factor 1, or one minus the source alpha).
    constexpr bool keepsDestinationAtZeroAlpha(bool premultipliedColour) const
    {
        const bool sourceVanishes = premultipliedColour || src == GL_ZERO || src == GL_SRC_ALPHA ||
                                    src == GL_SRC_ALPHA_SATURATE;
        return sourceVanishes && (dst == GL_ONE || dst == GL_ONE_MINUS_SRC_ALPHA);
    }

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

inline constexpr BlendFunc BlendFunc::DISABLE{GL_ONE, GL_ZERO};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

} // namespace ember
