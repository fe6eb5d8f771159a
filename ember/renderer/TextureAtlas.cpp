/*
 * Batches textured quads so that many can be drawn with one indexed call. Quads and their 16-bit
 * indices live in two heap arrays, mirrored in two GL buffers. The first _totalQuads slots are in
 * use and _capacity slots are allocated. Editing methods change the array and mark it dirty, while
 * a new capacity marks the GL buffers stale. Drawing creates, resizes or refreshes those buffers
 * as the flags demand, so editing needs no GL calls. An init method must succeed before quads are
 * written.
 */
#include "ember/renderer/TextureAtlas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ember/base/Log.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLExtensions.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/RenderHost.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

namespace {

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kIndicesPerQuad = 6;
// Bytes for one quad's six indices, not for a single index: 6 * 2 = 12.
constexpr size_t kIndexBytes = kIndicesPerQuad * sizeof(unsigned short);

// Without a configuration the answer is false, and drawing takes the path that sets the attributes
// at every draw.
bool supportsVAO()
{
    const Configuration* configuration = Configuration::getInstance();
    return configuration && configuration->supportsShareableVAO();
}

// The addresses are byte offsets into whatever buffer is bound to GL_ARRAY_BUFFER, so the vertex
// buffer must be bound first. Colours are normalised: a byte of 255 reaches the shader as 1.0.
void setVertexPointers()
{
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
}

GLsizeiptr bytesOf(ssize_t count, size_t each)
{
    return static_cast<GLsizeiptr>(static_cast<size_t>(count) * each);
}

// realloc that zeroes the part beyond the old size; null on failure, with
// the old block untouched.
template <typename T>
T* growBlock(T* block, size_t oldBytes, size_t newBytes)
{
    // realloc(…, 0) may free and return null; keep one byte so that success
    // is always a non-null block.
    void* grown = std::realloc(block, std::max<size_t>(newBytes, 1));
    if (!grown) return nullptr;
    // When the block shrinks there is nothing new to clear, and the subtraction would wrap below
    // zero.
    if (newBytes > oldBytes) std::memset(static_cast<char*>(grown) + oldBytes, 0, newBytes - oldBytes);
    return static_cast<T*>(grown);
}

} // namespace

// A successful atlas is returned already autoreleased. One that fails to initialise is deleted
// here and the caller gets null.
TextureAtlas* TextureAtlas::create(const std::string& file, ssize_t capacity)
{
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas && atlas->initWithFile(file, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas && atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas::~TextureAtlas()
{
    std::free(_quads);
    std::free(_indices);
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    if (_vao) {
        glExtensions.deleteVertexArraysOES(1, &_vao);
        GL::bindVAO(0);
    }
    safeRelease(_texture);
}

bool TextureAtlas::initWithFile(const std::string& file, ssize_t capacity)
{
    RenderHost* host = RenderHost::get();
    // A missing host, a missing cache and a failed load all end as a null texture, so one check
    // and one log line cover the three.
    TextureCache* cache = host ? host->getTextureCache() : nullptr;
    Texture2D* texture = cache ? cache->addImage(file) : nullptr;
    if (!texture) {
        log("TextureAtlas: could not load the texture \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    // Checked before anything is freed, so a refused capacity leaves an atlas that is already set
    // up untouched.
    if (capacity < 0 || capacity > kMaxCapacity) {
        log("TextureAtlas: a capacity of %zd quads is outside 0 to %zd", capacity, kMaxCapacity);
        return false;
    }

    // The method can run again on a live atlas, so the old arrays are freed first and their
    // pointers cleared. Existing GL buffers are kept; the stale flag set below has the next draw
    // resize them.
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
    _totalQuads = 0;
    _capacity = capacity;
    safeAssign(_texture, texture);

    const auto count = static_cast<size_t>(capacity);
    // One byte at least, so that a capacity of 0 still has valid blocks.
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(std::max<size_t>(count, 1), kQuadBytes));
    _indices = static_cast<unsigned short*>(std::calloc(std::max<size_t>(count, 1), kIndexBytes));
    // One allocation may have succeeded, so both are freed; free accepts null. With the capacity
    // at 0, the writing methods refuse every index and do not reach the null arrays.
    if (!_quads || !_indices) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        _capacity = 0;
        safeRelease(_texture);
        return false;
    }

    setupIndices(0);
    // The GL buffers are made at the first draw, with the context current.
    _buffersStale = true;
    _dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    safeAssign(_texture, texture);
}

void TextureAtlas::setupIndices(ssize_t from)
{
    for (ssize_t i = from; i < _capacity; ++i) {
        // Quad i owns vertices 4i to 4i + 3. Quad 2 has base 8 and gets 8, 9, 10 and 11, 10, 9:
        // two triangles sharing the edge 9-10. Quad 16383 uses vertices 65532 to 65535, the last
        // that 16 bits can number, so a higher capacity would wrap around.
        const auto base = static_cast<unsigned short>(i * 4);
        unsigned short* six = _indices + i * 6;
        six[0] = base;
        six[1] = static_cast<unsigned short>(base + 1);
        six[2] = static_cast<unsigned short>(base + 2);
        six[3] = static_cast<unsigned short>(base + 3);
        six[4] = static_cast<unsigned short>(base + 2);
        six[5] = static_cast<unsigned short>(base + 1);
    }
}

// limit is exclusive and set by the caller: the capacity for updateQuad, one past the quads in use
// for insertion, and the quads in use for moving one quad.
bool TextureAtlas::validIndex(ssize_t index, ssize_t limit, const char* operation) const
{
    if (index >= 0 && index < limit) return true;
    log("TextureAtlas: %s refused index %zd (valid 0 to %zd, %zd quads in use, capacity %zd)", operation,
        index, limit - 1, _totalQuads, _capacity);
    return false;
}

// --- writing quads -------------------------------------------------------------

bool TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index)
{
    if (!validIndex(index, _capacity, "updateQuad")) return false;
    // Writing past the used range extends it: with 4 quads in use, an update at index 9 makes the
    // total 10. Slots 4 to 8 then count as used with whatever the array holds there.
    _totalQuads = std::max(index + 1, _totalQuads);
    _quads[index] = quad;
    _dirty = true;
    return true;
}

bool TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index)
{
    return insertQuads(&quad, index, 1);
}

bool TextureAtlas::insertQuads(const V3F_C4B_T2F_Quad* quads, ssize_t index, ssize_t amount)
{
    // Inserting nothing succeeds, even with a null pointer; a negative amount, or null with a
    // positive amount, fails.
    if (amount <= 0 || !quads) return amount == 0;
    // Checked before the index so that the shifted tail is sure to fit in the block. Insertion
    // does not grow the atlas; the caller uses resizeCapacity first.
    if (_totalQuads + amount > _capacity) {
        log("TextureAtlas: full (%zd of %zd quads); %zd more quad(s) refused, grow the capacity first",
            _totalQuads, _capacity, amount);
        return false;
    }
    // The extra 1 allows an index equal to the total, which appends.
    if (!validIndex(index, _totalQuads + 1, "insertQuad")) return false;

    // With 5 quads in use, inserting 3 at index 2 leaves a tail of 3: quads 2 to 4 move to 5 to 7,
    // the new ones fill 2 to 4, and the total is 8. memmove is needed because those ranges can
    // overlap. The source must lie outside this atlas's own array, since the shift may already
    // have overwritten it.
    const ssize_t tail = _totalQuads - index;
    if (tail > 0)
        std::memmove(_quads + index + amount, _quads + index, static_cast<size_t>(tail) * kQuadBytes);
    std::memcpy(_quads + index, quads, static_cast<size_t>(amount) * kQuadBytes);
    _totalQuads += amount;
    _dirty = true;
    return true;
}

bool TextureAtlas::insertQuadFromIndex(ssize_t fromIndex, ssize_t newIndex)
{
    if (!validIndex(fromIndex, _totalQuads, "insertQuadFromIndex")
        || !validIndex(newIndex, _totalQuads, "insertQuadFromIndex")) {
        return false;
    }
    if (fromIndex == newIndex) return true;
    // Copied out first because the shift overwrites its slot. Moving 1 to 3 shifts quads 2 and 3
    // down to 1 and 2; moving 3 to 1 shifts 1 and 2 up to 2 and 3. The others keep their order.
    const V3F_C4B_T2F_Quad moving = _quads[fromIndex];
    if (fromIndex < newIndex) {
        std::memmove(_quads + fromIndex, _quads + fromIndex + 1,
                     static_cast<size_t>(newIndex - fromIndex) * kQuadBytes);
    } else {
        std::memmove(_quads + newIndex + 1, _quads + newIndex,
                     static_cast<size_t>(fromIndex - newIndex) * kQuadBytes);
    }
    _quads[newIndex] = moving;
    _dirty = true;
    return true;
}

bool TextureAtlas::removeQuadAtIndex(ssize_t index)
{
    return removeQuadsAtIndex(index, 1);
}

bool TextureAtlas::removeQuadsAtIndex(ssize_t index, ssize_t amount)
{
    if (amount < 0 || index < 0 || index + amount > _totalQuads) {
        log("TextureAtlas: removeQuadsAtIndex refused %zd quad(s) at index %zd (%zd quads in use)", amount,
            index, _totalQuads);
        return false;
    }
    if (amount == 0) return true;
    // With 10 quads in use, removing 3 at index 2 leaves a tail of 5: quads 5 to 9 move down to 2
    // to 6 and the total becomes 7. Slots past the new total keep their old bytes but no longer
    // count as used.
    const ssize_t tail = _totalQuads - index - amount;
    if (tail > 0)
        std::memmove(_quads + index, _quads + index + amount, static_cast<size_t>(tail) * kQuadBytes);
    _totalQuads -= amount;
    _dirty = true;
    return true;
}

bool TextureAtlas::moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex)
{
    // Both the source and the destination range must lie within the quads in use. newIndex is
    // where the block starts once the move is done, so the total stays the same.
    if (amount < 0 || oldIndex < 0 || newIndex < 0 || oldIndex + amount > _totalQuads
        || newIndex + amount > _totalQuads) {
        log("TextureAtlas: moveQuadsFromIndex refused %zd quad(s) from %zd to %zd (%zd quads in use)", amount,
            oldIndex, newIndex, _totalQuads);
        return false;
    }
    if (amount == 0 || oldIndex == newIndex) return true;

    // Rotating the span that covers both ranges moves the block and shifts
    // the quads between, with no scratch buffer.
    if (newIndex > oldIndex) {
        // For quads A B C D E, moving 2 from index 1 to index 3 rotates slots 1 to 4 around slot 3
        // and gives A D E B C. The move back, from 3 to 1, uses the other branch with the same
        // middle slot.
        std::rotate(_quads + oldIndex, _quads + oldIndex + amount, _quads + newIndex + amount);
    } else {
        std::rotate(_quads + newIndex, _quads + oldIndex, _quads + oldIndex + amount);
    }
    _dirty = true;
    return true;
}

bool TextureAtlas::moveQuadsFromIndex(ssize_t index, ssize_t newIndex)
{
    // Shifts everything from index to the end of the used range. The amount is negative when index
    // lies past the total, and the check below refuses that. The destination is limited by the
    // capacity, not the total, so a gap can be opened; the total itself is left for
    // increaseTotalQuadsWith to change.
    const ssize_t amount = _totalQuads - index;
    if (index < 0 || newIndex < 0 || amount < 0 || newIndex + amount > _capacity) {
        log("TextureAtlas: moveQuadsFromIndex refused the quads from %zd to %zd (%zd quads in use, capacity "
            "%zd)",
            index, newIndex, _totalQuads, _capacity);
        return false;
    }
    if (amount > 0 && index != newIndex) {
        std::memmove(_quads + newIndex, _quads + index, static_cast<size_t>(amount) * kQuadBytes);
    }
    _dirty = true;
    return true;
}

bool TextureAtlas::fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount)
{
    // The limit is the capacity, so slots not yet in use can be cleared too, and the total does
    // not change. A zeroed quad has its four corners at one point and covers no pixels.
    if (amount < 0 || index < 0 || index + amount > _capacity) {
        log("TextureAtlas: fillWithEmptyQuadsFromIndex refused %zd quad(s) at %zd (capacity %zd)", amount,
            index, _capacity);
        return false;
    }
    if (amount > 0)
        std::memset(static_cast<void*>(_quads + index), 0, static_cast<size_t>(amount) * kQuadBytes);
    _dirty = true;
    return true;
}

bool TextureAtlas::increaseTotalQuadsWith(ssize_t amount)
{
    // The amount may be negative, which drops quads from the end. Nothing is written to the array,
    // so slots taken into use hold what was last put there.
    const ssize_t total = _totalQuads + amount;
    if (total < 0 || total > _capacity) {
        log("TextureAtlas: %zd quads in use would leave the capacity of %zd; refused", total, _capacity);
        return false;
    }
    _totalQuads = total;
    return true;
}

// --- capacity -------------------------------------------------------------------

bool TextureAtlas::resizeCapacity(ssize_t newCapacity)
{
    // An equal capacity returns early and avoids reallocating both arrays and the GL buffers.
    if (newCapacity == _capacity) return true;
    if (newCapacity < 0 || newCapacity > kMaxCapacity) {
        log("TextureAtlas: cannot grow to %zd quads (at most %zd fit the 16-bit indices); capacity stays %zd",
            newCapacity, kMaxCapacity, _capacity);
        return false;
    }

    const auto oldCount = static_cast<size_t>(_capacity);
    const auto newCount = static_cast<size_t>(newCapacity);
    // Each block is swapped in as soon as it is made, so that a failure of
    // the second leaves the first valid (only larger) and nothing is lost.
    auto* quads = growBlock(_quads, oldCount * kQuadBytes, newCount * kQuadBytes);
    if (quads) _quads = quads;
    // The index block is tried only after the quad block succeeded, so one check below covers both
    // failures.
    auto* indices = quads ? growBlock(_indices, oldCount * kIndexBytes, newCount * kIndexBytes) : nullptr;
    if (indices) _indices = indices;
    if (!quads || !indices) {
        log("TextureAtlas: out of memory growing to %zd quads; capacity stays %zd", newCapacity, _capacity);
        return false;
    }

    // Shrinking drops the quads that no longer fit: 10 in use with a new capacity of 6 leaves 6.
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;
    setupIndices(0);
    // The GL buffers still have the old size, and the index buffer lacks any added quads. The next
    // draw re-specifies both, so no GL context is needed here.
    _buffersStale = true;
    _dirty = true;
    return true;
}

// --- GL -----------------------------------------------------------------------------

void TextureAtlas::setupVBOAndVAO()
{
    // The VAO is bound before the rest because it records the enabled attributes, their pointers
    // and the index buffer binding. Drawing then needs only the VAO.
    glExtensions.genVertexArraysOES(1, &_vao);
    GL::bindVAO(_vao);

    glGenBuffers(2, _buffersVBO);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, bytesOf(_capacity, kQuadBytes), _quads, GL_DYNAMIC_DRAW);
    // Counts the quads the GL vertex buffer has room for, which drawNumberOfQuads compares with
    // what a draw needs.
    _uploadedQuads = _capacity;
    glDispatch.enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glDispatch.enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glDispatch.enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setVertexPointers();

    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytesOf(_capacity, kIndexBytes), _indices, GL_STATIC_DRAW);

    // The VAO must be unbound before the index buffer: binding 0 to the element array while the
    // VAO is still bound would take the index buffer out of it.
    GL::bindVAO(0);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
}

// Used when there is no VAO, so only the buffers are prepared; the attributes are set again at
// each draw.
void TextureAtlas::setupVBO()
{
    glGenBuffers(2, _buffersVBO);
    mapBuffers();
}

void TextureAtlas::mapBuffers()
{
    // With a VAO the element-array binding belongs to it; bind 0 first so
    // that the upload does not rebind someone else's.
    GL::bindVAO(0);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Nothing is mapped: glBufferData gives the same buffer names new storage. A VAO that refers
    // to these names therefore stays valid after a change of capacity and need not be rebuilt.
    glBufferData(GL_ARRAY_BUFFER, bytesOf(_capacity, kQuadBytes), _quads, GL_DYNAMIC_DRAW);
    _uploadedQuads = _capacity;
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytesOf(_capacity, kIndexBytes), _indices, GL_STATIC_DRAW);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::drawQuads()
{
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start)
{
    // Drawing nothing returns before any GL work, so an empty atlas does not create its buffers.
    // The range is then checked against the capacity, not the total.
    if (numberOfQuads == 0) return;
    if (numberOfQuads < 0 || start < 0 || start + numberOfQuads > _capacity) {
        log("TextureAtlas: drawNumberOfQuads refused %zd quad(s) from %zd (capacity %zd)", numberOfQuads,
            start, _capacity);
        return;
    }

    // The buffers are made with the first draw, and re-sized after a change
    // of capacity; both uploads carry the quads, so nothing is dirty after.
    const bool useVAO = supportsVAO();
    // A zero name means no buffers exist yet. They are created here rather than at initialisation,
    // because a draw is known to have the context current.
    if (!_buffersVBO[0]) {
        if (useVAO) {
            setupVBOAndVAO();
        } else {
            setupVBO();
        }
        _buffersStale = false;
        _dirty = false;
    } else if (_buffersStale) {
        mapBuffers();
        _buffersStale = false;
        _dirty = false;
    }

    GL::bindTexture2D(_texture);

    // With an index buffer bound, glDrawElements takes a byte offset in place of a pointer:
    // starting at quad 3 gives 3 * 12 = 36. Two quads are 12 indices.
    const auto* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * kIndexBytes);
    const auto indexCount = static_cast<GLsizei>(numberOfQuads * static_cast<ssize_t>(kIndicesPerQuad));
    if (useVAO && _vao) {
        // Covers the quads in use and the range drawn: with 10 in use, drawing 4 from index 8
        // needs 12. The comparison with _uploadedQuads also catches a total raised by
        // increaseTotalQuadsWith, which does not set the dirty flag.
        const ssize_t needed = std::max(_totalQuads, start + numberOfQuads);
        if (_dirty || needed > _uploadedQuads) {
            glDispatch.bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // Fresh storage (the driver need not wait for the old one) of just
            // the quads in use: orphaning the whole capacity has some drivers
            // clear all of it, and the quads already sit in our array, so
            // mapping would only wrap the same copy in two more calls.
            glBufferData(GL_ARRAY_BUFFER, bytesOf(needed, kQuadBytes), _quads, GL_DYNAMIC_DRAW);
            glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
            _uploadedQuads = needed;
            _dirty = false;
        }
        GL::bindVAO(_vao);
        glDispatch.drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, offset);
        // Unbinding keeps later attribute or index buffer changes from being recorded in this
        // atlas's VAO.
        GL::bindVAO(0);
    } else {
        glDispatch.bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytesOf(_totalQuads, kQuadBytes), _quads);
            _dirty = false;
        }
        // The attribute pointers refer to the buffer bound to GL_ARRAY_BUFFER at the time of the
        // call, so they are set while this atlas's vertex buffer is bound and before the draw.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setVertexPointers();
        glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glDispatch.drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, offset);
        glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
        glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // The statistics count indices as vertices, so a quad adds 6, not 4. Without a host or a
    // renderer the quads are still drawn and only the counting is skipped.
    RenderHost* host = RenderHost::get();
    if (Renderer* renderer = host ? host->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(indexCount);
    }
}

std::string TextureAtlas::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof text, "<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
    return text;
}

} // namespace ember
