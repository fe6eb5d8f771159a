/*
 * Collects the commands of a frame in render queues and turns them into GL draws. render() sorts
 * the queues and visits queue 0; group commands lead from there into other queues, and clean()
 * then drops the pointers. Triangles commands are gathered and copied into shared vertex and index
 * buffers when the batch is drawn, with neighbours of the same material sharing one draw call.
 * Meshes are batched by material too, and a pending batch is drawn or closed before another kind
 * of command or a new group state. Commands and their arrays must therefore stay valid until
 * render() returns.
 */
#include "ember/renderer/Renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "ember/base/Log.h"
#include "ember/math/Geometry.h"
#include "ember/math/Mat4.h"
#include "ember/math/Vec3.h"
#include "ember/renderer/BatchCommand.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLExtensions.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/GroupCommand.h"
#include "ember/renderer/MeshCommand.h"
#include "ember/renderer/PrimitiveCommand.h"
#include "ember/renderer/RenderHost.h"
#include "ember/renderer/RenderState.h"
#include "ember/renderer/TriangleCoverage.h"
#include "ember/renderer/TrianglesCommand.h"

namespace ember {

namespace {

constexpr int kInitialBatchTableSize = 500;
// Put in place of the last material after a command that must not be batched, so that the next
// command differs from it and opens a row of its own.
constexpr uint32_t kNoMaterial = 0xFFFFFFFFu;

bool supportsVAO()
{
    const Configuration* configuration = Configuration::getInstance();
    // Without a configuration the answer is no, and the renderer takes the path with plain
    // buffers.
    return configuration && configuration->supportsShareableVAO();
}

bool supportsMapBuffer()
{
    const Configuration* configuration = Configuration::getInstance();
    return configuration && configuration->supportsMapBuffer();
}

// Points attributes 0-2 at the batch vertex layout in the bound buffer.
void setBatchVertexPointers()
{
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
}

// True when the matrix's first three columns are the identity's, bit for
// bit (a -0.0 only sends the caller down its general path).
bool isTranslation(const float* m)
{
    static constexpr float kIdentityColumns[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // Row 3 (m[3], m[7], m[11]) plays no part in the batch's vertices.
    uint32_t row[12];
    std::memcpy(row, m, sizeof row);
    uint32_t difference = 0;
    // XOR leaves a bit wherever the two patterns differ, and OR gathers them without a branch. A
    // scale of 2 in m[0] gives 0x40000000 ^ 0x3F800000 = 0x7F800000, so the matrix is not taken
    // for a translation.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) difference |= row[i] ^ std::bit_cast<uint32_t>(kIdentityColumns[i]);
    return difference == 0;
}

void setCapability(GLenum capability, bool enabled)
{
    if (enabled) {
        glDispatch.enable(capability);
    } else {
        glDispatch.disable(capability);
    }
}

} // namespace

Renderer::Renderer()
    : _verts(std::make_unique<V3F_C4B_T2F[]>(VBO_SIZE)),
      _indices(std::make_unique<GLushort[]>(INDEX_VBO_SIZE)),
      _triBatchesToDraw(kInitialBatchTableSize)
{
    // Queue 0 is the root that render() visits. _renderGroups and _queueInUse are indexed by the
    // same id and have to grow together, here and in createRenderQueue.
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _queueInUse.push_back(false);
    _queuedTriangleCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _groupCommandManager = new GroupCommandManager(this);
}

Renderer::~Renderer()
{
    _renderGroups.clear();
    // The manager is reference counted and can outlive this release, so it is told beforehand that
    // its renderer is going.
    _groupCommandManager->detachRenderer();
    _groupCommandManager->release();

    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    if (_buffersVAO && supportsVAO()) {
        glExtensions.deleteVertexArraysOES(1, &_buffersVAO);
        GL::bindVAO(0);
    }
}

// Needs a current GL context. Until this has run, render() draws nothing and only discards the
// queued commands.
void Renderer::initGLView()
{
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer()
{
    if (supportsVAO()) {
        setupVBOAndVAO();
    } else {
        setupVBO();
    }
}

void Renderer::setupVBO()
{
    // Both names are generated together, so the first one tells whether they exist; a repeated
    // setup does not generate more.
    if (!_buffersVBO[0]) glGenBuffers(2, _buffersVBO);
}

void Renderer::setupVBOAndVAO()
{
    if (!_buffersVAO) glExtensions.genVertexArraysOES(1, &_buffersVAO);
    GL::bindVAO(_buffersVAO);

    setupVBO();
    // The vertex buffer must be bound before the attribute pointers are set, because each pointer
    // captures the buffer bound at that moment. The vertex array keeps these pointers and the
    // index buffer binding.
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, _verts.get(), GL_DYNAMIC_DRAW);

    glDispatch.enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glDispatch.enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glDispatch.enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setBatchVertexPointers();

    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, _indices.get(), GL_STATIC_DRAW);

    // The vertex array is unbound first. Unbinding the index buffer while it is still bound would
    // remove that buffer from it.
    GL::bindVAO(0);
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
}

// --- queuing ------------------------------------------------------------------

void Renderer::refuseCommand(int renderQueue)
{
    log("Renderer: no render queue %d; the command is dropped", renderQueue);
}

void Renderer::pushGroup(int renderQueueID)
{
    // With the stack at {0}, pushing 2 gives {0, 2} and one pop returns to {0}; a further pop
    // changes nothing.
    _commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup()
{
    // Queue 0 stays at the bottom.
    if (_commandGroupStack.size() > 1) _commandGroupStack.pop_back();
}

int Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    _queueInUse.push_back(false);
    // The id is the index of the new queue. The constructor has already made queue 0, so the first
    // call returns 1.
    return static_cast<int>(_renderGroups.size()) - 1;
}

// --- frame --------------------------------------------------------------------

void Renderer::clear()
{
    // glClear obeys the depth mask, so with depth writes off the depth buffer would keep its old
    // contents.
    glDispatch.depthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    noteDepthClear();
    glDispatch.depthMask(GL_FALSE);
    // The mask was changed directly, so the default block is told that depth writes are off.
    if (auto* defaults = RenderState::StateBlock::getDefaultState()) defaults->setDepthWrite(false);
}

bool Renderer::mayLeaveOutTransparent(const GLProgram* program, const BlendFunc& blend, bool premultipliedColour) const
{
    // Triangles of zero alpha can be dropped only if drawing them would leave no trace. They could
    // still mark the stencil or write depth even when the colour stays the same, so both cases
    // rule it out, as does a program or blend function that does not fade out with alpha.
    return _stencilVisits == 0 && !_isDepthTestFor2D && program && program->fadesWithVertexColour() &&
           blend.keepsDestinationAtZeroAlpha(premultipliedColour);
}

// Records which framebuffer had its whole depth buffer cleared and to what value. It reads the
// current GL state, so it has to be called right at the clear, before the framebuffer, scissor or
// clear value changes.
void Renderer::noteDepthClear()
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        // A scissored clear covers only part of the buffer.
        if (framebuffer == _depthClearFramebuffer) _depthCleared = false;
        // A partial clear of another framebuffer says nothing about the recorded one, so that
        // record stays.
        return;
    }
    _depthCleared = true;
    _depthClearFramebuffer = framebuffer;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &_depthClearValue);
}

void Renderer::setDepthTest(bool enable)
{
    RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState();
    if (enable) {
        glClearDepthf(1.0f);
        glDispatch.enable(GL_DEPTH_TEST);
        // GL_LEQUAL lets a later draw at the same depth pass, where GL_LESS would reject it. As it
        // differs from the engine default, recording it below sets the override bit that lets
        // StateBlock::restore undo it.
        glDispatch.depthFunc(GL_LEQUAL);
        if (defaults) {
            defaults->setDepthTest(true);
            defaults->setDepthFunction(GL_LEQUAL);
        }
    } else {
        glDispatch.disable(GL_DEPTH_TEST);
        if (defaults) defaults->setDepthTest(false);
    }
    // setGroupGLState reads this for the 2D groups; without it the next group would switch the
    // test back.
    _isDepthTestFor2D = enable;
}

void Renderer::render()
{
    // A depth clear recorded in an earlier frame says nothing about this one.
    _depthCleared = false;
    if (_glViewAssigned) {
        // Every queue is sorted before any is drawn, since a group command can lead into any of
        // them. A queue that no group command reaches is emptied by clean() without being drawn.
        for (RenderQueue& queue : _renderGroups) queue.sort();
        visitRenderQueue(0);
    }
    clean();
}

void Renderer::clean()
{
    for (RenderQueue& queue : _renderGroups) queue.clear();
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    // No postBatchDraw is needed here: visitRenderQueue flushes after each group it draws, so no
    // mesh batch is open after a render.
    _lastBatchedMeshCommand = nullptr;
}

// Draws one queue group by group and calls itself through processRenderCommand for nested queues.
// The in-use mark keeps a queue from being entered twice, which would also overwrite its saved GL
// flags. A command filed during the visit into a group already passed is not reached by this
// visit.
void Renderer::visitRenderQueue(int queueID)
{
    const auto id = static_cast<size_t>(queueID);
    _queueInUse[id] = true;
    _renderGroups[id].saveRenderState();

    for (int group = 0; group < RenderQueue::QUEUE_COUNT; ++group) {
        const auto kind = static_cast<RenderQueue::Group>(group);
        if (_renderGroups[id].getSubQueueSize(kind) == 0) continue;
        setGroupGLState(kind);
        // By index and re-fetched: a command may add commands or queues.
        for (size_t i = 0; i < _renderGroups[id].getSubQueueSize(kind); ++i) {
            RenderCommand* command = _renderGroups[id].getSubQueue(kind)[i];
            // Triangles, by far the most common, skip the dispatch.
            if (command->getType() == RenderCommand::Type::TRIANGLES) {
                queueTriangles(static_cast<TrianglesCommand*>(command));
            } else {
                processRenderCommand(command);
            }
        }
        // Whatever is still batched has to be drawn under this group's state, before the next
        // group or the restore changes it.
        flush();
    }

    _renderGroups[id].restoreRenderState();
    _queueInUse[id] = false;
}

// The 2D groups blend, do not cull, and test and write depth only when setDepthTest asked for it.
// Opaque 3D replaces pixels and writes depth. Transparent 3D is tested against that depth but does
// not write its own, so one transparent surface does not hide another; their sorting, far first,
// gives the blending order.
void Renderer::setGroupGLState(RenderQueue::Group group)
{
    bool depthTest = _isDepthTestFor2D;
    bool depthWrite = _isDepthTestFor2D;
    bool blend = true;
    bool cull = false;
    if (group == RenderQueue::OPAQUE_3D) {
        depthTest = depthWrite = cull = true;
        blend = false;
    } else if (group == RenderQueue::TRANSPARENT_3D) {
        depthTest = cull = true;
        depthWrite = false;
    }

    setCapability(GL_DEPTH_TEST, depthTest);
    glDispatch.depthMask(depthWrite ? GL_TRUE : GL_FALSE);
    GL::setBlendEnabled(blend);
    setCapability(GL_CULL_FACE, cull);

    // StateBlock::bindNoRestore skips values the default block already has, so a stale record
    // would leave a material with the wrong state.
    if (auto* defaults = RenderState::StateBlock::getDefaultState()) {
        defaults->setDepthTest(depthTest);
        defaults->setDepthWrite(depthWrite);
        defaults->setCullFace(cull);
    }
}

void Renderer::processRenderCommand(RenderCommand* command)
{
    switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES:
        queueTriangles(static_cast<TrianglesCommand*>(command));
        break;
    case RenderCommand::Type::MESH: {
        // Triangles queued earlier must reach the target before the mesh does.
        drawBatchedTriangles();
        auto* mesh = static_cast<MeshCommand*>(command);
        if (!mesh->isSkipBatching() && _lastBatchedMeshCommand &&
            _lastBatchedMeshCommand->getMaterialID() == mesh->getMaterialID()) {
            // The remembered command stays the first of the run, so postBatchDraw goes to the same
            // mesh that got preBatchDraw. For meshes A1, A2 and B with materials 7, 7 and 9 the
            // calls are pre A1, draw A1, draw A2, post A1, pre B, draw B; B is closed by a later
            // flush.
            mesh->batchDraw();
            break;
        }
        closeMeshBatch();
        if (mesh->isSkipBatching()) {
            mesh->execute();
        } else {
            mesh->preBatchDraw();
            mesh->batchDraw();
            _lastBatchedMeshCommand = mesh;
        }
        break;
    }
    case RenderCommand::Type::CUSTOM:
        // The pending batch is drawn first to keep the queue order, here and for the other kinds
        // that execute themselves.
        flush();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::GROUP: {
        flush();
        const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
        // Queue 0 and a queue being drawn would draw into themselves.
        if (queueID <= 0 || queueID >= static_cast<int>(_renderGroups.size()) ||
            _queueInUse[static_cast<size_t>(queueID)]) {
            return;
        }
        visitRenderQueue(queueID);
        break;
    }
    case RenderCommand::Type::PRIMITIVE:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    default:
        // Unknown kinds are skipped.
        break;
    }
}

void Renderer::queueTriangles(TrianglesCommand* triangles)
{
    // Closing the mesh batch here, and drawing the triangles before a mesh, means that at most one
    // of the two kinds is pending at a time.
    if (_lastBatchedMeshCommand) closeMeshBatch();
    const int vertexCount = triangles->getVertexCount();
    const int indexCount = triangles->getIndexCount();
    if (indexCount <= 0 || vertexCount <= 0) return; // nothing to draw
    // A command larger than the whole buffer would not fit even into an empty batch, so it is
    // refused rather than split.
    if (vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE || !triangles->getVertices() ||
        !triangles->getIndices()) {
        log("Renderer: a triangles command of %d vertices and %d indices does not fit the batch (at most %d "
            "and %d, with both arrays set); it is not drawn",
            vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
        return;
    }
    // Drawing the pending commands resets both counters, so this command starts a new batch. One
    // that fills the buffer exactly still fits.
    if (_filledVertex + vertexCount > VBO_SIZE || _filledIndex + indexCount > INDEX_VBO_SIZE) {
        drawBatchedTriangles();
    }
    // Only the pointer and the counts are taken now; vertices, indices and matrix are read in
    // drawBatchedTriangles.
    _queuedTriangleCommands.push_back(triangles);
    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

void Renderer::flush()
{
    drawBatchedTriangles();
    closeMeshBatch();
}

void Renderer::closeMeshBatch()
{
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

// Works in three steps: copy the queued commands into the buffers while building a table of draw
// calls, upload, then issue one call per table row. Queue order is kept throughout, so only
// neighbouring commands can share a call.
void Renderer::drawBatchedTriangles()
{
    if (_queuedTriangleCommands.empty()) return;
    if (_countsCoverage) countCoverage();

    // The totals are kept aside because the two counters are reset below and serve as write
    // positions for fillVerticesAndIndices.
    const int vertexTotal = _filledVertex;
    const int indexTotal = _filledIndex;
    const auto vertexBytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F) * static_cast<size_t>(vertexTotal));
    const bool useVAO = supportsVAO() && _buffersVAO != 0;

    // With a mappable buffer the vertices are written once, straight into
    // GL's storage; otherwise into our array, which GL then copies.
    V3F_C4B_T2F* vertices = _verts.get();
    bool mapped = false;
    if (useVAO) {
        GL::bindVAO(_buffersVAO);
        glDispatch.bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (supportsMapBuffer()) {
            // Orphans the old storage so the driver need not wait for it.
            glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STATIC_DRAW);
            // If mapping fails, the vertices go into _verts and the upload below sends them with
            // glBufferData.
            if (void* storage = glExtensions.mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)) {
                vertices = static_cast<V3F_C4B_T2F*>(storage);
                mapped = true;
            }
        }
    }

    _filledVertex = 0;
    _filledIndex = 0;
    // Row 0 may be added to without being opened first, so it must not keep counts from the last
    // batch. Later rows get their offset, command and count when they are opened.
    _triBatchesToDraw[0] = TriangleBatchToDraw{};
    uint32_t previousMaterial = kNoMaterial;
    size_t batch = 0;
    bool first = true;

    for (TrianglesCommand* command : _queuedTriangleCommands) {
        fillVerticesAndIndices(command, vertices);
        const uint32_t material = command->getMaterialID();
        const bool skip = command->isSkipBatching();

        // A new row starts when the material changes or the command refuses batching. Three
        // commands of 6 indices with materials 5, 5 and 8 give row 0 with offset 0 and 12 indices,
        // and row 1 with offset 12 and 6 indices: two draw calls.
        if ((!first && material != previousMaterial) || skip) {
            if (!first) {
                ++batch;
                _triBatchesToDraw[batch].offset =
                    _triBatchesToDraw[batch - 1].offset + _triBatchesToDraw[batch - 1].indicesToDraw;
            }
            _triBatchesToDraw[batch].cmd = command;
            _triBatchesToDraw[batch].indicesToDraw = command->getIndexCount();
            previousMaterial = skip ? kNoMaterial : material;
        } else {
            _triBatchesToDraw[batch].indicesToDraw += command->getIndexCount();
            _triBatchesToDraw[batch].cmd = command;
            previousMaterial = material;
        }
        first = false;

        // Grows before the next command might need another row, so ++batch stays inside the table.
        // The initial 500 rows become about 700 once row 499 is in use.
        if (batch + 1 >= _triBatchesToDraw.size()) {
            const auto grown = static_cast<size_t>(static_cast<float>(_triBatchesToDraw.size()) * 1.4f);
            _triBatchesToDraw.resize(grown);
        }
    }

    // Upload.
    if (mapped) {
        // GL does not allow drawing from a buffer while it is mapped, so this has to come before
        // the draw calls.
        glExtensions.unmapBufferOES(GL_ARRAY_BUFFER);
        glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    } else if (useVAO) {
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, _verts.get(), GL_DYNAMIC_DRAW);
        glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glDispatch.bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, _verts.get(), GL_DYNAMIC_DRAW);
        // Without a vertex array nothing remembers the attribute setup, so it is repeated for each
        // batch while the vertex buffer is bound.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setBatchVertexPointers();
    }
    glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * static_cast<size_t>(indexTotal)),
                 _indices.get(), GL_STATIC_DRAW);

    // Draw.
    for (size_t i = 0; i <= batch; ++i) {
        const TriangleBatchToDraw& row = _triBatchesToDraw[i];
        // The row keeps its last command; as the commands of a row share one material id, it can
        // set the material for them all.
        row.cmd->useMaterial();
        // With an index buffer bound, the last argument is an offset in bytes: a row starting at
        // index 12 begins at byte 24.
        glDispatch.drawElements(GL_TRIANGLES, static_cast<GLsizei>(row.indicesToDraw), GL_UNSIGNED_SHORT,
                                reinterpret_cast<const void*>(static_cast<uintptr_t>(row.offset) * sizeof(GLushort)));
        _drawnBatches += 1;
        // This counts indices, so a quad of 4 vertices adds 6.
        _drawnVertices += row.indicesToDraw;
    }

    if (useVAO) {
        GL::bindVAO(0);
    } else {
        glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
        glDispatch.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

void Renderer::fillVerticesAndIndices(const TrianglesCommand* command, V3F_C4B_T2F* vertices)
{
    const int vertexCount = command->getVertexCount();
    const int indexCount = command->getIndexCount();
    const V3F_C4B_T2F* source = command->getVertices();
    const unsigned short* sourceIndices = command->getIndices();
    // Written once and never read back: the storage may be GL's mapped
    // buffer, slow to read.
    V3F_C4B_T2F* destination = vertices + _filledVertex;
    GLushort* indices = _indices.get() + _filledIndex;
    // Added to each index, since the commands share one vertex buffer. The second of two quads
    // starts at vertex 4, so its indices 0, 1, 2 become 4, 5, 6.
    const auto base = static_cast<GLushort>(_filledVertex);
    _filledVertex += vertexCount;
    _filledIndex += indexCount;

    // To world space: the batch programs take only the projection.
    const float* m = command->getModelView().m;
    // One comparison checks all six indices: values 0 to 3 use only the two lowest bits, so their
    // OR stays below 4, while any larger index sets a higher bit.
    if (vertexCount == 4 && indexCount == 6 && isTranslation(m) &&
        (sourceIndices[0] | sourceIndices[1] | sourceIndices[2] | sourceIndices[3] | sourceIndices[4] |
         sourceIndices[5]) < 4) {
        // A moved quad, every index in range: the sprite's case, unrolled.
        // Adding the translation is the general product without its
        // products by 0 and 1, so the numbers are the same.
        const float tx = m[12], ty = m[13], tz = m[14];
        for (int i = 0; i < 4; ++i) {
            destination[i].vertices = {source[i].vertices.x + tx, source[i].vertices.y + ty, source[i].vertices.z + tz};
            destination[i].colors = source[i].colors;
            destination[i].texCoords = source[i].texCoords;
        }
        for (int i = 0; i < 6; ++i) indices[i] = static_cast<GLushort>(base + sourceIndices[i]);
        return;
    }

    // The matrix is read into locals once; the stores below could alias it.
    const float m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6];
    const float m8 = m[8], m9 = m[9], m10 = m[10], m12 = m[12], m13 = m[13], m14 = m[14];
    for (int i = 0; i < vertexCount; ++i) {
        const V3F_C4B_T2F& in = source[i];
        const float x = in.vertices.x, y = in.vertices.y, z = in.vertices.z;
        V3F_C4B_T2F& out = destination[i];
        // The matrix is stored by columns, with the translation in m[12] to m[14]. The vertex
        // counts as having w = 1 and no division follows.
        out.vertices.x = m0 * x + m4 * y + m8 * z + m12;
        out.vertices.y = m1 * x + m5 * y + m9 * z + m13;
        out.vertices.z = m2 * x + m6 * y + m10 * z + m14;
        out.colors = in.colors;
        out.texCoords = in.texCoords;
    }

    // An index past the command's own vertices would make GL read another
    // command's vertices or past the upload: it draws vertex 0 instead.
    const auto last = static_cast<unsigned short>(vertexCount - 1);
    // Remembered rather than logged in the loop, so a command gives one message however many
    // indices are out of range.
    bool outOfRange = false;
    for (int i = 0; i < indexCount; ++i) {
        const unsigned short index = sourceIndices[i];
        outOfRange |= index > last;
        // With 4 vertices and a base of 8, index 3 becomes 11, while index 5 is out of range and
        // becomes 8.
        indices[i] = static_cast<GLushort>(base + (index > last ? 0 : index));
    }
    if (outOfRange) {
        log("Renderer: a triangles command has indices past its %d vertices; they draw vertex 0 instead",
            vertexCount);
    }
}

// Adds up the pixels the queued triangles cover, split into opaque and blended. It runs just
// before the batch is drawn, so the viewport and scissor read from GL are the ones that apply to
// it. Without a host there is no projection, and nothing is counted.
void Renderer::countCoverage()
{
    const RenderHost* host = RenderHost::get();
    if (!host) return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL reports origin and size, while the box holds edges: {10, 20, 100, 50} becomes 10, 20,
    // 110, 70.
    const PixelBox view{static_cast<float>(viewport[0]), static_cast<float>(viewport[1]),
                        static_cast<float>(viewport[0] + viewport[2]), static_cast<float>(viewport[1] + viewport[3])};
    PixelBox box = view;
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        GLint scissor[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        // Intersects scissor and viewport. If they do not meet, the box comes out reversed: a
        // viewport from 0 to 100 with a scissor at 150 gives x0 = 150 and x1 = 100.
        box.x0 = std::max(box.x0, static_cast<float>(scissor[0]));
        box.y0 = std::max(box.y0, static_cast<float>(scissor[1]));
        box.x1 = std::min(box.x1, static_cast<float>(scissor[0] + scissor[2]));
        box.y1 = std::min(box.y1, static_cast<float>(scissor[1] + scissor[3]));
    }
    const Mat4& projection = host->getProjectionMatrix(0);
    for (const TrianglesCommand* command : _queuedTriangleCommands) {
        const double pixels = triangleCoverage(*command, projection, view, box);
        if (command->getBlendType() == BlendFunc::DISABLE) {
            _opaquePixels += pixels;
        } else {
            _blendedPixels += pixels;
        }
        if (_coverageListener) _coverageListener(*command, pixels);
    }
}

bool Renderer::checkVisibility(const CullingView& view, const Mat4& transform, const Size& size)
{
    return checkVisibility(view, transform, Rect(0.0f, 0.0f, size.width, size.height));
}

// Reuses the last answer while both the transform and the view id stay the same. A new size alone
// does not refresh it.
bool Renderer::checkVisibility(const CullingView& view, CullingMemo& memo, bool transformChanged,
                               const Mat4& transform, const Size& size)
{
    if (!view.culls) {
        memo.inside = true;
    } else if (transformChanged || memo.viewId != view.id) {
        memo.inside = checkVisibility(view, transform, size);
        memo.viewId = view.id;
    }
    return memo.inside;
}

// Projects the four corners and compares the rectangle around them with the view's edges. For a
// rotated box that rectangle is larger than the box itself, so the test may keep a node that is
// just outside, but it does not drop one that reaches into view.
bool Renderer::checkVisibility(const CullingView& view, const Mat4& transform, const Rect& box)
{
    if (!view.culls) return true;

    // The box's corners in clip space: columns 0, 1 and 3 of projection x
    // transform carry x, y and the translation; rows 0, 1 and 3 give x, y, w.
    const float* p = view.viewProjection.m;
    const float* m = transform.m;
    // Computes a single element of projection x transform, so only the nine that are needed are
    // worked out. Column 2 is left out because the box lies at z = 0.
    auto row = [p, m](int r, int column) {
        const float* c = m + 4 * column;
        return p[r] * c[0] + p[4 + r] * c[1] + p[8 + r] * c[2] + p[12 + r] * c[3];
    };
    const float ax = row(0, 0), ay = row(1, 0), aw = row(3, 0);
    const float bx = row(0, 1), by = row(1, 1), bw = row(3, 1);
    const float tx = row(0, 3), ty = row(1, 3), tw = row(3, 3);

    const float xs[2] = {box.origin.x, box.origin.x + box.size.width};
    const float ys[2] = {box.origin.y, box.origin.y + box.size.height};
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    bool first = true;
    for (float x : xs) {
        for (float y : ys) {
            // The negated test that follows also catches NaN, so a broken transform keeps the
            // node.
            const float w = tw + aw * x + bw * y;
            // A corner at or behind the eye has no place on the target: the
            // node may reach anywhere, so it is kept.
            if (!(w > 0.0f)) return true;
            const float nx = (tx + ax * x + bx * y) / w;
            const float ny = (ty + ay * x + by * y) / w;
            // The first corner sets all four edges; starting from 0 would stretch the rectangle to
            // the centre of the view. Minimum and maximum also make the result independent of
            // corner order, so a negative width or height works.
            left = first ? nx : std::min(left, nx);
            right = first ? nx : std::max(right, nx);
            bottom = first ? ny : std::min(bottom, ny);
            top = first ? ny : std::max(top, ny);
            first = false;
        }
    }
    // Edges included: a node touching the shown part is kept.
    return right >= view.left && left <= view.right && top >= view.bottom && bottom <= view.top;
}

} // namespace ember
