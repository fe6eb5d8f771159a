#include "ember/renderer/RenderQueue.h"

#include <algorithm>

#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/RenderCommand.h"
#include "ember/renderer/RenderState.h"

namespace ember {

namespace {

bool compareRenderCommand(const RenderCommand* a, const RenderCommand* b)
{
    return a->getGlobalOrder() < b->getGlobalOrder();
}

bool compare3DCommand(const RenderCommand* a, const RenderCommand* b)
{
    return a->getDepth() > b->getDepth();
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
    std::sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(), compare3DCommand);
    std::sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), compareRenderCommand);
    std::sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), compareRenderCommand);
}

void RenderQueue::clear()
{
    // Keeps the storage: no allocation per frame once the lists are grown.
    for (auto& group : _commands) group.clear();
}

void RenderQueue::realClear()
{
    for (auto& group : _commands) std::vector<RenderCommand*>().swap(group);
}

void RenderQueue::saveRenderState()
{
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
