// An array of quads that all sample one texture, drawn with one indexed draw
// call per run. Callers write quads by index; the atlas uploads the quads in
// use lazily, before the next draw. Main (GL) thread only.
//
// Every operation checks its indices: a write outside the quads, or an insert
// into a full atlas, is refused with a log line and returns false. Growth is
// the caller's job (resizeCapacity).
#pragma once

#include <string>
#include <sys/types.h>

#include <GLES2/gl2.h>

#include "ember/base/Ref.h"
#include "ember/renderer/Types.h"

namespace ember {

class Texture2D;

class TextureAtlas : public Ref
{
public:
    // The indices are 16-bit: quads past this many cannot be addressed.
    static constexpr ssize_t kMaxCapacity = 65536 / 4;

    // The texture comes from the director's texture cache.
    static TextureAtlas* create(const std::string& file, ssize_t capacity);
    static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);

    TextureAtlas() = default;
    ~TextureAtlas() override;

    // Allocates room for `capacity` quads (0 is allowed) and makes the GL
    // buffers. False for a negative or too large capacity or when memory
    // runs out; the atlas then holds no texture and no quads.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);
    bool initWithFile(const std::string& file, ssize_t capacity);

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);

    // For direct writing: marks the atlas dirty. Quads [0, capacity) are
    // valid; getTotalQuads of them are drawn.
    V3F_C4B_T2F_Quad* getQuads()
    {
        _dirty = true;
        return _quads;
    }
    const unsigned short* getIndices() const { return _indices; }

    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }

    // Copies the quad to `index` (< capacity); totalQuads grows to cover it.
    bool updateQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index);
    // Moves quads [index, totalQuads) up by one and writes the quad at
    // `index` (<= totalQuads). Refused when the atlas is full.
    bool insertQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index);
    // Inserts `amount` quads at `index`; refused when they do not fit.
    bool insertQuads(const V3F_C4B_T2F_Quad* quads, ssize_t index, ssize_t amount);
    // Moves the quad at `fromIndex` to `newIndex`, shifting those between.
    // Both must be below totalQuads.
    bool insertQuadFromIndex(ssize_t fromIndex, ssize_t newIndex);
    // Moves the quads after `index` down by one; totalQuads shrinks by one.
    bool removeQuadAtIndex(ssize_t index);
    bool removeQuadsAtIndex(ssize_t index, ssize_t amount);
    // totalQuads = 0; nothing to upload.
    void removeAllQuads() { _totalQuads = 0; }
    // Moves `amount` quads from `oldIndex` to `newIndex`, shifting the ones
    // in between; both ranges must lie below totalQuads.
    bool moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex);
    // Moves the quads [index, totalQuads) to start at `newIndex`; the result
    // must fit the capacity. totalQuads is left to the caller.
    bool moveQuadsFromIndex(ssize_t index, ssize_t newIndex);
    // Zeroes `amount` quads from `index` (within the capacity).
    bool fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount);
    // totalQuads += amount, after the caller wrote them through getQuads.
    // Refused when the result would leave [0, capacity].
    bool increaseTotalQuadsWith(ssize_t amount);

    // Grows or shrinks the arrays, keeping the quads in place; totalQuads is
    // cut down to a smaller capacity. On failure (too large, negative, no
    // memory) the atlas keeps its old arrays and capacity and says so.
    bool resizeCapacity(ssize_t newCapacity);

    // Draws with the program, uniforms and blend function already bound;
    // one draw call, counted in the director's renderer statistics. The GL
    // buffers are made by the first draw. A run past the capacity is refused.
    void drawQuads();
    void drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start = 0);

    std::string getDescription() const;

private:
    void setupIndices(ssize_t from);
    void setupVBOAndVAO();
    void setupVBO();
    void mapBuffers();
    bool validIndex(ssize_t index, ssize_t limit, const char* operation) const;

    unsigned short* _indices = nullptr;
    GLuint _vao = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    // Quads the GL vertex buffer holds now.
    ssize_t _uploadedQuads = 0;
    // The GL buffers are missing or sized for an old capacity.
    bool _buffersStale = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
};

} // namespace ember
