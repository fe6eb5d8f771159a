// A command that runs a callback at its place in the draw order, for
// drawing that does not fit the batch (clipping, render textures, brushes).
#pragma once

#include <functional>

#include "ember/renderer/RenderCommand.h"

namespace ember {

class CustomCommand : public RenderCommand
{
public:
    CustomCommand() { _type = Type::CUSTOM; }

    using RenderCommand::init;
    // Stores only the global order; the 3D flag and depth stay.
    void init(float globalZOrder) { _globalOrder = globalZOrder; }

    // Calls the callback when one is set.
    void execute() const
    {
        if (func) func();
    }

    std::function<void()> func;
};

} // namespace ember
