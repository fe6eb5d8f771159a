/*
 * Holds the vertex and index arrays of a sprite, either borrowed from the caller or owned.
 * isVertsOwner decides which: setQuads borrows, while setTriangles and copying own. The setters
 * and the reallocating path of a copy first let go of the old arrays through
 * releaseVertsAndIndices, while the flag still describes them. Borrowed quads share one constant
 * index table.
 */
#include "ember/2d/PolygonInfo.h"

#include <algorithm>
#include <array>
#include <new>

namespace ember {

namespace {

constexpr std::array<unsigned short, PolygonInfo::kMaxQuads * 6> makeQuadIndices()
{
    std::array<unsigned short, PolygonInfo::kMaxQuads * 6> indices{};
    for (int k = 0; k < PolygonInfo::kMaxQuads; ++k) {
        // Quad 1 has base 4 and gets 4, 5, 6, 7, 6, 5; the last quad's highest index is 35.
        const auto base = static_cast<unsigned short>(4 * k);
        const unsigned short six[6] = {base, static_cast<unsigned short>(base + 1),
                                       static_cast<unsigned short>(base + 2), static_cast<unsigned short>(base + 3),
                                       static_cast<unsigned short>(base + 2), static_cast<unsigned short>(base + 1)};
        for (int i = 0; i < 6; ++i) indices[static_cast<size_t>(6 * k + i)] = six[i];
    }
    return indices;
}

constexpr auto kQuadIndices = makeQuadIndices();

} // namespace

const unsigned short* PolygonInfo::quadIndices()
{
    return kQuadIndices.data();
}

// The member initialisers have already made this an empty owner, so the assignment finds nothing
// stale to free.
PolygonInfo::PolygonInfo(const PolygonInfo& other)
{
    *this = other;
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other)
{
    if (this == &other) return *this;
    filename = other.filename;
    rect = other.rect;
    const int vertCount = std::max(other.triangles.vertCount, 0);
    const int indexCount = std::max(other.triangles.indexCount, 0);
    // Arrays of the same sizes are refilled in place: a sprite animating
    // through polygon frames allocates nothing per frame.
    if (isVertsOwner && triangles.verts && triangles.indices && triangles.vertCount == vertCount &&
        triangles.indexCount == indexCount) {
        if (other.triangles.verts) std::copy_n(other.triangles.verts, vertCount, triangles.verts);
        if (other.triangles.indices) std::copy_n(other.triangles.indices, indexCount, triangles.indices);
        return *this;
    }
    releaseVertsAndIndices();
    isVertsOwner = true;
    triangles = {};
    // A count of 0 still yields a non-null array, so null here means only that memory ran out. The
    // record is then left empty, though filename and rect have been copied.
    auto* verts = new (std::nothrow) V3F_C4B_T2F[static_cast<size_t>(vertCount)]();
    auto* indices = new (std::nothrow) unsigned short[static_cast<size_t>(indexCount)]();
    if (!verts || !indices) {
        delete[] verts;
        delete[] indices;
        return *this;
    }
    if (other.triangles.verts) std::copy_n(other.triangles.verts, vertCount, verts);
    if (other.triangles.indices) std::copy_n(other.triangles.indices, indexCount, indices);
    triangles.verts = verts;
    triangles.indices = indices;
    triangles.vertCount = vertCount;
    triangles.indexCount = indexCount;
    return *this;
}

PolygonInfo::~PolygonInfo()
{
    releaseVertsAndIndices();
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad)
{
    setQuads(quad, 1);
}

// The quads must outlive their use here. Nine quads give 36 vertices and 54 indices; null quads
// give zero counts.
void PolygonInfo::setQuads(V3F_C4B_T2F_Quad* quads, int count)
{
    releaseVertsAndIndices();
    count = std::clamp(count, 0, kMaxQuads);
    isVertsOwner = false;
    triangles.verts = quads ? &quads->tl : nullptr;
    // The cast only satisfies the field's type. The table is constant and must not be written
    // through this pointer, and the cleared owner flag keeps it from being deleted.
    triangles.indices = const_cast<unsigned short*>(kQuadIndices.data());
    triangles.vertCount = quads ? 4 * count : 0;
    triangles.indexCount = quads ? 6 * count : 0;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other)
{
    // The arrays held so far are deleted first, so the ones passed in must be different arrays.
    releaseVertsAndIndices();
    isVertsOwner = true;
    triangles = other;
}

// Leaves isVertsOwner as it was; a caller that installs new arrays sets the flag itself.
void PolygonInfo::releaseVertsAndIndices()
{
    if (isVertsOwner) {
        delete[] triangles.verts;
        delete[] triangles.indices;
    }
    triangles = {};
}

} // namespace ember
