/*
 * Sorts, empties and measures the five command groups of a queue, and saves and restores three GL
 * flags around its drawing. The groups hold bare pointers, so emptying them leaves the commands
 * alone. saveRenderState has to run before restoreRenderState, which also brings the default state
 * block up to date.
 */
#include "ember/renderer/RenderQueue.h"

#include <algorithm>
#include <vector>

#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/RenderCommand.h"
#include "ember/renderer/RenderState.h"

namespace ember {

namespace {

bool compareRenderCommand(const RenderCommand* a, const RenderCommand* b)
{
    // Strictly less, as the sort requires: equal orders compare false both ways. NaN does not
    // reach this, since push_back files it outside the two groups sorted by global order.
    return a->getGlobalOrder() < b->getGlobalOrder();
}

bool compare3DCommand(const RenderCommand* a, const RenderCommand* b)
{
    return a->getDepth() > b->getDepth();
}

// Most frames queue their commands in order already: those are only
// checked. Commands that compare equal keep the order they were queued in.
template <typename Compare>
void sortGroup(std::vector<RenderCommand*>& commands, Compare compare)
{
    if (commands.size() < 2 || std::is_sorted(commands.begin(), commands.end(), compare)) return;
    std::stable_sort(commands.begin(), commands.end(), compare);
}

} // namespace

size_t RenderQueue::size() const
{
    size_t total = 0;
    for (const auto& group : _commands) total += group.size();
    return total;
}

void RenderQueue::sort()
{
    sortGroup(_commands[TRANSPARENT_3D], compare3DCommand);
    sortGroup(_commands[GLOBALZ_NEG], compareRenderCommand);
    sortGroup(_commands[GLOBALZ_POS], compareRenderCommand);
}

void RenderQueue::clear()
{
    // Keeps the storage: no allocation per frame once the lists are grown.
    for (auto& group : _commands) group.clear();
}

void RenderQueue::realClear()
{
    // Swapping with an empty temporary gives up the storage, which clear() would keep.
    for (auto& group : _commands) std::vector<RenderCommand*>().swap(group);
}

void RenderQueue::saveRenderState()
{
    // Each flag has one slot, so a second save before the restore overwrites the first.
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
}

void RenderQueue::restoreRenderState()
{
    RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState();

    if (_isCullEnabled) {
        glDispatch.enable(GL_CULL_FACE);
    } else {
        glDispatch.disable(GL_CULL_FACE);
    }
    // The block has to agree with GL, because StateBlock::bindNoRestore leaves out calls for
    // values it already records.
    if (defaults) defaults->setCullFace(_isCullEnabled);

    if (_isDepthEnabled) {
        glDispatch.enable(GL_DEPTH_TEST);
    } else {
        glDispatch.disable(GL_DEPTH_TEST);
    }
    if (defaults) defaults->setDepthTest(_isDepthEnabled);

    glDispatch.depthMask(_isDepthWrite);
    if (defaults) defaults->setDepthWrite(_isDepthWrite == GL_TRUE);
}

} // namespace ember
