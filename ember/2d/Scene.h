// Root of a tree the director runs: every game screen is a layer placed in a
// scene, which covers the window.
#pragma once

#include <string>

#include "ember/2d/Node.h"

namespace ember {

class Scene : public Node
{
public:
    // A scene the size of the director's window; null on failure.
    static Scene* create();
    // A scene of the given size; null on failure.
    static Scene* createWithSize(const Size& size);

    bool init() override;
    bool initWithSize(const Size& size);

    std::string getDescription() const override;

    // Steps the physics and navigation hooks; called by the director each
    // frame before drawing. No hook is attached yet, so this does nothing.
    void stepPhysicsAndNavigation(float deltaTime);

protected:
    Scene();
    ~Scene() override;
};

} // namespace ember
