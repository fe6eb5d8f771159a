// One render queue: the commands of a pass filed into five groups, drawn in
// group order, and the GL flags saved around drawing the queue.
#pragma once

#include <cstddef>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/renderer/RenderCommand.h"

namespace ember {

class RenderQueue
{
public:
    enum Group
    {
        GLOBALZ_NEG = 0, // global order below 0
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3, // 2D commands of global order 0
        GLOBALZ_POS = 4, // global order above 0
        QUEUE_COUNT = 5,
    };

    // Files the command by its global order and its 3D and transparent
    // flags. Once per node and frame, hence inline.
    void push_back(RenderCommand* command)
    {
        const float z = command->getGlobalOrder();
        if (z < 0.0f) {
            _commands[GLOBALZ_NEG].push_back(command);
        } else if (z > 0.0f) {
            _commands[GLOBALZ_POS].push_back(command);
        } else if (!command->is3D()) {
            // 0, and also NaN
            _commands[GLOBALZ_ZERO].push_back(command);
        } else if (command->isTransparent()) {
            _commands[TRANSPARENT_3D].push_back(command);
        } else {
            _commands[OPAQUE_3D].push_back(command);
        }
    }
    // Number of commands in all groups.
    size_t size() const;
    // Transparent 3D by depth (far first); negative and positive groups by
    // global order, equals in their queuing order. The other two keep their
    // queuing order.
    void sort();
    // Empties every group; the saved GL flags stay.
    void clear();
    // Empties the groups and forgets their storage.
    void realClear();

    const std::vector<RenderCommand*>& getSubQueue(Group group) const { return _commands[group]; }
    size_t getSubQueueSize(Group group) const { return _commands[group].size(); }

    // Reads depth test, cull face and depth write from GL.
    void saveRenderState();
    // Puts them back and records them in the default render-state block.
    void restoreRenderState();

private:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

} // namespace ember
