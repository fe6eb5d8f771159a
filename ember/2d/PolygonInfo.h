// The geometry a sprite hands to its triangles command: a plain quad, the
// nine quads of a nine-slice sprite, or an arbitrary polygon of triangles.
#pragma once

#include "ember/math/Geometry.h"
#include "ember/renderer/TrianglesCommand.h"
#include "ember/renderer/Types.h"

#include <string>

namespace ember {

class PolygonInfo
{
public:
    // Indices of up to nine quads: for quad k, 4k, 4k+1, 4k+2, 4k+3, 4k+2, 4k+1.
    static constexpr int kMaxQuads = 9;
    static const unsigned short* quadIndices();

    PolygonInfo() = default;
    // Copies always own deep copies of the arrays, whoever owned the source's.
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Points at the caller's quad(s) without owning them; `count` above
    // kMaxQuads is cut to it.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    void setQuads(V3F_C4B_T2F_Quad* quads, int count);
    // Takes arrays allocated with new[]; the record frees them.
    void setTriangles(const TrianglesCommand::Triangles& triangles);

    int getVertCount() const { return triangles.vertCount; }
    int getTrianglesCount() const { return triangles.indexCount / 3; }

    TrianglesCommand::Triangles triangles;
    bool isVertsOwner = true;
    Rect rect;
    std::string filename;

private:
    void releaseVertsAndIndices();
};

} // namespace ember
