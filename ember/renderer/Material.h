// What a mesh draws with: a material holds one technique, the technique a
// list of passes, and a mesh is drawn once per pass. Each level is a render
// state (a block, a texture) that the levels below inherit and may override:
// a pass's parent is its technique, the technique's parent its material.
// Nothing in the 2D engine builds meshes; these carry what mesh commands need.
#pragma once

#include <functional>

#include "ember/base/Vector.h"
#include "ember/math/Mat4.h"
#include "ember/renderer/RenderState.h"

namespace ember {

class GLProgramState;
class Material;
class Technique;
class VertexAttribBinding;

class Pass : public RenderState
{
public:
    // A pass of `technique` (not retained: the technique holds its passes).
    static Pass* create(Technique* technique);

    // Retained; null draws with the program state of the material's owner.
    void setGLProgramState(GLProgramState* programState);
    GLProgramState* getGLProgramState() const { return _programState; }
    // Retained; null leaves the vertex data as it is bound.
    void setVertexAttribBinding(VertexAttribBinding* binding);
    VertexAttribBinding* getVertexAttribBinding() const { return _binding; }

    // Binds the vertex data (when asked and the pass has a binding), applies
    // the program with `modelView` and its uniforms, then the render state
    // of the chain.
    void bind(const Mat4& modelView, bool bindAttributes = true);
    // Puts the render state back to the engine default and unbinds the data.
    void unbind();

    ~Pass() override;

private:
    explicit Pass(Technique* technique);

    GLProgramState* _programState = nullptr;
    VertexAttribBinding* _binding = nullptr;
};

class Technique : public RenderState
{
public:
    // A technique of `material` (not retained: the material holds it).
    static Technique* create(Material* material);

    // Retained, drawn in the order added.
    void addPass(Pass* pass);
    const Vector<Pass*>& getPasses() const { return _passes; }
    Material* getMaterial() const;

private:
    explicit Technique(Material* material);

    Vector<Pass*> _passes;
};

class Material : public RenderState
{
public:
    // The program state of whoever owns the material (a node, which stands
    // above the renderer and so hands it over as a function).
    using ProgramStateSource = std::function<GLProgramState*()>;

    static Material* create();

    // Retained.
    void setTechnique(Technique* technique);
    Technique* getTechnique() const { return _technique; }

    void setProgramStateSource(ProgramStateSource source) { _programStateSource = std::move(source); }
    // Null without a source.
    GLProgramState* getOwnerProgramState() const { return _programStateSource ? _programStateSource() : nullptr; }

    ~Material() override;

private:
    Material() = default;

    Technique* _technique = nullptr;
    ProgramStateSource _programStateSource;
};

} // namespace ember
