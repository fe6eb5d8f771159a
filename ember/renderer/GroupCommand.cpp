/*
 * Gives each group command a render queue of its own by lending out queue ids. A command takes an
 * id when constructed, may swap it in init and returns it when destroyed, and the manager serves
 * returned ids before asking the renderer for a new queue.
 */
#include "ember/renderer/GroupCommand.h"

#include "ember/base/Log.h"
#include "ember/renderer/RenderHost.h"
#include "ember/renderer/Renderer.h"

namespace ember {

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer)
{
    _groupMapping.max_load_factor(1.0f);
}

int GroupCommandManager::getGroupID()
{
    int groupID = 0;
    if (!_unusedIDs.empty()) {
        groupID = _unusedIDs.back();
        _unusedIDs.pop_back();
    } else if (_renderer) {
        groupID = _renderer->createRenderQueue();
    } else {
        log("GroupCommandManager: no renderer to make a render queue; the group draws nothing");
        return 0;
    }
    // True means lent out, false means waiting in _unusedIDs.
    _groupMapping[groupID] = true;
    return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    // Id 0 is the main queue, never handed out.
    if (groupID <= 0) return;
    auto found = _groupMapping.find(groupID);
    // A second release must not list the id twice, or two groups would later share one queue.
    if (found == _groupMapping.end() || !found->second) return; // already free
    found->second = false;
    _unusedIDs.push_back(groupID);
}

GroupCommand::GroupCommand()
{
    _type = Type::GROUP;
    RenderHost* host = RenderHost::get();
    Renderer* renderer = host ? host->getRenderer() : nullptr;
    if (renderer) {
        _manager = renderer->getGroupCommandManager();
        _manager->retain();
        _renderQueueID = _manager->getGroupID();
    } else {
        log("GroupCommand: no renderer is installed; the group draws nothing");
    }
}

GroupCommand::~GroupCommand()
{
    if (_manager) {
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::init(float globalZOrder)
{
    _globalOrder = globalZOrder;
    if (!_manager) return;
    // Releasing first matters: the list is last in, first out, so releasing 3 and asking again
    // yields 3, while the reverse order would take a second id.
    _manager->releaseGroupID(_renderQueueID);
    _renderQueueID = _manager->getGroupID();
}

} // namespace ember
