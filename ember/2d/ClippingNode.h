// Draws its children only where a stencil node draws (or, inverted, only
// where it does not), through one bit of the GL stencil buffer per level of
// nested clipping. The node touches no GL state itself: its visit wraps the
// stencil's and the children's commands in a group and places the stencil
// state manager's three callbacks around them.
#pragma once

#include <cstdint>

#include "ember/2d/Node.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/GroupCommand.h"

namespace ember {

class GLProgram;
class StencilStateManager;

class ClippingNode : public Node
{
public:
    // Without a stencil.
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    bool init() override;
    virtual bool init(Node* stencil);

    // The node whose drawing defines the clip region (retained; not a
    // child). The stencil follows this node on and off the stage.
    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);

    // Below 1, only the stencil's texels with alpha above it count: the
    // stencil and its descendants draw with the alpha-test program. Going
    // back to exactly 1 restores the program the stencil had when set.
    float getAlphaThreshold() const;
    void setAlphaThreshold(float threshold);

    bool isInverted() const;
    void setInverted(bool inverted);

    // True when there is a child to clip.
    virtual bool hasContent() const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    ClippingNode();
    ~ClippingNode() override;

    // setGLProgram on the node and every descendant, depth first.
    static void setProgramRecursively(Node* node, GLProgram* program);

private:
    Node* _stencil = nullptr;
    // Retained, so that a program owned only by the stencil's old state
    // outlives the switch to the alpha test.
    GLProgram* _originStencilProgram = nullptr;
    StencilStateManager* _stencilStateManager = nullptr;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;
};

} // namespace ember
