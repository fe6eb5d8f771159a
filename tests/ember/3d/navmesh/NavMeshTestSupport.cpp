/*
 * Builds a one-tile Detour navigation mesh in memory, without any asset file. The tile cache is
 * set up first with a compressor that only copies and a mesh process that flags polygons, then an
 * empty navigation mesh, then one flat layer of walkable cells is packed, added to the cache and
 * turned into polygons. Both Detour objects are finally handed to NavigationMesh::create. A
 * failing step adds a test failure, frees what exists so far and returns null.
 */
#include "NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

namespace ember::test {

namespace {

// Layers are stored as they are: the tests need no compression.
struct PassThroughCompressor : dtTileCacheCompressor
{
    // Copied data never grows, so the input size is enough as the upper bound.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }

    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressed, int* compressedSize) override
    {
        return copy(buffer, bufferSize, compressed, maxCompressed, compressedSize);
    }

    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override
    {
        return copy(compressed, compressedSize, buffer, maxBufferSize, bufferSize);
    }

    static dtStatus copy(const unsigned char* from, int size, unsigned char* to, int capacity, int* written)
    {
        // Refuses before writing anything, so a buffer that is too small is neither overrun nor
        // partly filled.
        if (size > capacity)
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(to, from, static_cast<size_t>(size));
        *written = size;
        return DT_SUCCESS;
    }
};

// Every polygon gets flag 1, which the crowd's default filter accepts.
struct FlagEveryPolygon : dtTileCacheMeshProcess
{
    // A query filter skips polygons that share no flag with its include mask, so polygons left at
    // 0 could not be walked on.
    void process(dtNavMeshCreateParams* params, unsigned char* /*polyAreas*/, unsigned short* polyFlags) override
    {
        for (int i = 0; i < params->polyCount; ++i)
            polyFlags[i] = 1;
    }
};

// Outlive every mesh the tests make.
dtTileCacheAlloc allocator;
// This and the mesh process hold no data of their own, so one instance of each can serve all the
// tile caches.
PassThroughCompressor compressor;
FlagEveryPolygon meshProcess;

// Cell connections toward the four neighbours (x-1, z+1, x+1, z-1), the
// order the tile cache reads them in.
unsigned char connections(int x, int z)
{
    // A side on the tile's edge has no neighbour and leaves its bit clear. Cell (0, 0) gets only
    // z+1 and x+1, so 2 + 4 = 6; an inner cell gets all four bits, 15.
    unsigned char bits = 0;
    if (x > 0)
        bits |= 1 << 0;
    if (z < kTileCells - 1)
        bits |= 1 << 1;
    if (x < kTileCells - 1)
        bits |= 1 << 2;
    if (z > 0)
        bits |= 1 << 3;
    return bits;
}

} // namespace

NavigationMesh* createFlatNavigationMesh()
{
    // Value-initialised, so the origin stays at (0, 0, 0) and the tile starts there.
    dtTileCacheParams cacheParams{};
    cacheParams.cs = kCellSize;
    cacheParams.ch = 0.2f;
    cacheParams.width = kTileCells;
    cacheParams.height = kTileCells;
    cacheParams.walkableHeight = 2.0f;
    cacheParams.walkableRadius = 0.6f;
    cacheParams.walkableClimb = 0.9f;
    cacheParams.maxSimplificationError = 1.3f;
    cacheParams.maxTiles = 1;
    cacheParams.maxObstacles = 16;

    dtTileCache* tileCache = dtAllocTileCache();
    dtNavMesh* navMesh = dtAllocNavMesh();
    // The null checks come first and stop the chain, so init never runs on a missing object.
    // Detour's free functions accept null, so one cleanup covers all three failures.
    if (!tileCache || !navMesh || dtStatusFailed(tileCache->init(&cacheParams, &allocator, &compressor, &meshProcess))) {
        ADD_FAILURE() << "tile cache init failed";
        dtFreeTileCache(tileCache);
        dtFreeNavMesh(navMesh);
        return nullptr;
    }

    dtNavMeshParams meshParams{};
    meshParams.tileWidth = kTileWorldSize;
    meshParams.tileHeight = kTileWorldSize;
    meshParams.maxTiles = 1;
    meshParams.maxPolys = 256;
    if (dtStatusFailed(navMesh->init(&meshParams))) {
        ADD_FAILURE() << "navigation mesh init failed";
        dtFreeTileCache(tileCache);
        dtFreeNavMesh(navMesh);
        return nullptr;
    }

    // Fields not set here stay 0: tile coordinates, layer, lower bounds and height range.
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.bmax[0] = kTileWorldSize;
    header.bmax[1] = 1.0f;
    header.bmax[2] = kTileWorldSize;
    header.width = kTileCells;
    header.height = kTileCells;
    // The usable range is inclusive, so 32 cells end at index 31.
    header.maxx = kTileCells - 1;
    header.maxy = kTileCells - 1;

    const size_t cells = static_cast<size_t>(kTileCells) * kTileCells;
    std::vector<unsigned char> heights(cells, 0);
    std::vector<unsigned char> areas(cells, DT_TILECACHE_WALKABLE_AREA);
    std::vector<unsigned char> cons(cells, 0);
    for (int z = 0; z < kTileCells; ++z) {
        for (int x = 0; x < kTileCells; ++x)
            cons[static_cast<size_t>(z) * kTileCells + x] = connections(x, z);
    }

    unsigned char* data = nullptr;
    int dataSize = 0;
    dtCompressedTileRef tile = 0;
    // The steps run in order and stop at the first failure. DT_COMPRESSEDTILE_FREE_DATA makes the
    // cache the owner of the data, but only once addTile succeeds.
    if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, heights.data(), areas.data(), cons.data(), &data,
                                             &dataSize)) ||
        dtStatusFailed(tileCache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, &tile)) ||
        dtStatusFailed(tileCache->buildNavMeshTile(tile, navMesh))) {
        ADD_FAILURE() << "building the tile failed";
        // A tile reference is set only when addTile has succeeded. Without one the data still
        // belongs to this function; with one the cache frees it, and freeing it here too would be
        // a double free.
        if (!tile)
            dtFree(data);
        dtFreeTileCache(tileCache);
        dtFreeNavMesh(navMesh);
        return nullptr;
    }

    NavigationMesh* mesh = NavigationMesh::create(navMesh, tileCache);
    EXPECT_NE(mesh, nullptr);
    return mesh;
}

} // namespace ember::test
