// A command that stands for a nested render queue: the renderer draws the
// whole queue at the command's place. Owners queue the group command, then
// push its id on the renderer, queue the inner commands and pop.
#pragma once

#include <unordered_map>
#include <vector>

#include "ember/base/Ref.h"
#include "ember/renderer/RenderCommand.h"

namespace ember {

class Renderer;

// Hands out render-queue ids for group commands and takes them back; ids and
// their queues are reused, never destroyed.
class GroupCommandManager : public Ref
{
public:
    explicit GroupCommandManager(Renderer* renderer);

    // A free id, or a new queue's id when none is free; 0 (the main queue,
    // never a valid group) when there is no renderer to make one.
    int getGroupID();
    void releaseGroupID(int groupID);

    // The renderer calls this as it goes; later requests get id 0.
    void detachRenderer() { _renderer = nullptr; }

private:
    Renderer* _renderer; // owns this manager
    std::unordered_map<int, bool> _groupMapping;
    std::vector<int> _unusedIDs;
};

class GroupCommand : public RenderCommand
{
public:
    // Takes an id from the director's renderer.
    GroupCommand();
    ~GroupCommand() override;

    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    // Stores the global order and renews the id (normally the same one).
    void init(float globalZOrder);

    int getRenderQueueID() const { return _renderQueueID; }

private:
    // Retained, so that the id can go back even after the renderer is gone.
    GroupCommandManager* _manager = nullptr;
    int _renderQueueID = 0;
};

} // namespace ember
