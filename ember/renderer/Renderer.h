// Turns the commands that nodes queue during the visit into GL ES 2.0 draw
// calls: sorts the queues, draws queue 0 group by group, merges consecutive
// triangles commands of equal material into one draw call, and empties the
// queues. One renderer for the whole run; main thread, GL context current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/math/Colors.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/RenderQueue.h"
#include "ember/renderer/Types.h"

namespace ember {

class GLProgram;
class GroupCommandManager;
class MeshCommand;
class RenderCommand;
class TrianglesCommand;
struct Rect;
struct Size;

class Renderer
{
public:
    // The batch arrays hold this much; one triangles command larger than
    // either is refused with a log line.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static constexpr int MATERIAL_ID_DO_NOT_BATCH = 0;

    Renderer();
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Makes the GL buffers; until then render() draws nothing but still
    // empties the queues.
    void initGLView();

    // Queues on the queue on top of the group stack, or on `renderQueue`.
    void addCommand(RenderCommand* command) { addCommand(command, _commandGroupStack.back()); }
    void addCommand(RenderCommand* command, int renderQueue)
    {
        if (command && renderQueue >= 0 && renderQueue < static_cast<int>(_renderGroups.size())) {
            _renderGroups[static_cast<size_t>(renderQueue)].push_back(command);
        } else if (command) {
            refuseCommand(renderQueue);
        }
    }

    void pushGroup(int renderQueueID);
    void popGroup();
    // Appends an empty queue and returns its id.
    int createRenderQueue();

    // Sorts and draws what is queued, then empties the queues.
    void render();
    // Clears colour and depth with the clear colour.
    void clear();
    // Told by whoever just cleared the depth of the bound frame buffer with
    // GL's clear depth, as clear() does: until the renderer next draws, that
    // frame buffer's depth is all that value when the clear was whole (not
    // scissored). The last clear decides: a frame buffer cleared again
    // after clear() holds the depth of that later clear.
    void noteDepthClear();
    // True from the last depth clear noted until the renderer next draws,
    // for the frame buffer that clear was of: its depth is then all `depth`
    // (a window depth), and clearing it to that again would change nothing.
    bool isDepthClearedTo(float depth, GLint framebuffer) const
    {
        return _depthCleared && _depthClearFramebuffer == framebuffer && _depthClearValue == depth;
    }

    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Depth test for the 2D groups.
    void setDepthTest(bool enable);
    bool getDepthTest() const { return _isDepthTestFor2D; }

    // Draw statistics; the director zeroes them before each visit.
    void addDrawnBatches(int64_t number) { _drawnBatches += number; }
    int64_t getDrawnBatches() const { return _drawnBatches; }
    void addDrawnVertices(int64_t number) { _drawnVertices += number; }
    int64_t getDrawnVertices() const { return _drawnVertices; }
    // Drawables that recorded nothing because nothing of them would show:
    // wholly transparent, or outside the visible rectangle.
    void addSkippedDrawable() { ++_skippedDrawables; }
    int64_t getSkippedDrawables() const { return _skippedDrawables; }
    // Whether a drawable whose every vertex colour has alpha 0 (colour 0 too
    // when `premultipliedColour`), drawn through `program` with `blend`, may
    // record nothing, its drawing leaving every pixel as it was: only when
    // the program's colour is the vertex colour times something, the blend
    // then keeps the frame, and nothing else of the drawing counts. Not while
    // a stencil is recorded, whose shape counts whatever its colour (clipping
    // nodes bracket their stencil's visit), nor under the depth test, where
    // the drawing still writes the depth that hides what comes behind it.
    bool mayLeaveOutTransparent(const GLProgram* program, const BlendFunc& blend, bool premultipliedColour) const;
    void beginStencilVisit() { ++_stencilVisits; }
    void endStencilVisit()
    {
        if (_stencilVisits > 0) --_stencilVisits;
    }
    // Window pixels of the triangles drawn, with blending and without;
    // counted only while coverage counting is on (it reads every vertex
    // again, so it is for measuring, not for play).
    void setCountsCoverage(bool counts) { _countsCoverage = counts; }
    bool countsCoverage() const { return _countsCoverage; }
    double getBlendedPixels() const { return _blendedPixels; }
    double getOpaquePixels() const { return _opaquePixels; }
    // Told each counted command and its pixels, for tools that break the
    // figure down (by texture, say); empty for none.
    using CoverageListener = std::function<void(const TrianglesCommand& command, double pixels)>;
    void setCoverageListener(CoverageListener listener) { _coverageListener = std::move(listener); }
    void clearDrawStats()
    {
        _drawnBatches = 0;
        _drawnVertices = 0;
        _skippedDrawables = 0;
        _blendedPixels = 0.0;
        _opaquePixels = 0.0;
    }

    // The culling facts of one visit: the projection of the target being
    // drawn into (the window, or a texture) and the part of it that shows.
    struct CullingView
    {
        bool culls = false; // false: every node counts as visible
        // World to the target's clip space.
        Mat4 viewProjection;
        // What shows, in normalised device coordinates of the target.
        float left = -1.0f;
        float bottom = -1.0f;
        float right = 1.0f;
        float top = 1.0f;
        // Changes whenever the facts above do, so that an answer kept from
        // an earlier test is known to be stale.
        uint32_t id = 0;
    };

    // A drawable's last culling answer, kept while neither its transform nor
    // the view changed.
    struct CullingMemo
    {
        bool inside = true;
        uint32_t viewId = 0;
    };

    // False when a node of `size` under `transform` lies wholly outside what
    // the view shows. Depth counts: the node's corners are projected.
    static bool checkVisibility(const CullingView& view, const Mat4& transform, const Size& size);
    // The same for a box anywhere in the node's space.
    static bool checkVisibility(const CullingView& view, const Mat4& transform, const Rect& box);
    // checkVisibility, asked again only when the transform or the view
    // changed since the memo's answer.
    static bool checkVisibility(const CullingView& view, CullingMemo& memo, bool transformChanged,
                                const Mat4& transform, const Size& size);

    // Nodes visited between these draw into a texture of their own rather
    // than the window (render textures bracket their capture).
    void beginTextureTarget()
    {
        ++_textureTargets;
        ++_targetGeneration;
    }
    void endTextureTarget()
    {
        if (_textureTargets > 0) --_textureTargets;
        ++_targetGeneration;
    }
    bool drawsIntoTexture() const { return _textureTargets > 0; }
    // Changes whenever a texture target begins or ends.
    uint32_t getTargetGeneration() const { return _targetGeneration; }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // Rows of the batch table (grows by 1.4, never shrinks).
    int getBatchTableCapacity() const { return static_cast<int>(_triBatchesToDraw.size()); }
    size_t getRenderQueueCount() const { return _renderGroups.size(); }

private:
    struct TriangleBatchToDraw
    {
        TrianglesCommand* cmd = nullptr;
        int indicesToDraw = 0;
        int offset = 0;
    };

    void refuseCommand(int renderQueue);
    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();

    void visitRenderQueue(int queueID);
    void processRenderCommand(RenderCommand* command);
    // Adds the command to the batch being gathered; draws the batch first
    // when the command would not fit.
    void queueTriangles(TrianglesCommand* triangles);
    void setGroupGLState(RenderQueue::Group group);
    void drawBatchedTriangles();
    // Appends the command's vertices, moved to world space, to `vertices`
    // and its indices, offset, to the index array.
    void fillVerticesAndIndices(const TrianglesCommand* command, V3F_C4B_T2F* vertices);
    // Adds the window pixels of the queued commands to the coverage counts.
    void countCoverage();
    void flush();
    void closeMeshBatch();
    void clean();

    Color4F _clearColor = Color4F::BLACK;
    std::vector<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;
    // Queues being drawn right now; a group command naming one is skipped
    // rather than drawn into itself.
    std::vector<bool> _queueInUse;

    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _queuedTriangleCommands;

    // Allocated once with the renderer, never reallocated.
    std::unique_ptr<V3F_C4B_T2F[]> _verts;
    std::unique_ptr<GLushort[]> _indices;
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};

    std::vector<TriangleBatchToDraw> _triBatchesToDraw;

    int _filledVertex = 0;
    int _filledIndex = 0;

    bool _glViewAssigned = false;

    int64_t _drawnBatches = 0;
    int64_t _drawnVertices = 0;
    int64_t _skippedDrawables = 0;
    int _stencilVisits = 0;
    int _textureTargets = 0;
    uint32_t _targetGeneration = 0;
    bool _countsCoverage = false;
    double _blendedPixels = 0.0;
    double _opaquePixels = 0.0;
    CoverageListener _coverageListener;

    bool _isDepthTestFor2D = false;

    // What the last clear left in the depth buffer (see isDepthClearedTo).
    bool _depthCleared = false;
    GLint _depthClearFramebuffer = 0;
    GLfloat _depthClearValue = 1.0f;


    GroupCommandManager* _groupCommandManager = nullptr;
};

} // namespace ember
