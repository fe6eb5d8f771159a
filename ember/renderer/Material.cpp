/*
 * Implements the material, technique and pass chain, in which ownership runs downwards by
 * retaining and parent pointers run upwards without it, so no cycle forms. Drawing brackets each
 * pass with bind and unbind; bind climbs the parents when the pass has no program state of its
 * own.
 */
#include "ember/renderer/Material.h"

#include <new>

#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/VertexAttribBinding.h"

namespace ember {

namespace {

template <typename T>
T* autoreleased(T* object)
{
    // The caller gets an object it doesn't own and must retain it, or hand it to a holder that
    // does, to keep it.
    if (object) object->autorelease();
    return object;
}

} // namespace

// --- Pass ---------------------------------------------------------------------

Pass::Pass(Technique* technique) : RenderState(technique) {}

Pass* Pass::create(Technique* technique)
{
    return autoreleased(new (std::nothrow) Pass(technique));
}

Pass::~Pass()
{
    safeRelease(_programState);
    safeRelease(_binding);
}

void Pass::setGLProgramState(GLProgramState* programState)
{
    safeAssign(_programState, programState);
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding)
{
    safeAssign(_binding, binding);
}

void Pass::bind(const Mat4& modelView, bool bindAttributes)
{
    if (bindAttributes && _binding) _binding->bind();
    GLProgramState* programState = _programState;
    if (!programState) {
        // The constructor accepts only a Technique as parent, which makes this cast valid. The
        // parent isn't retained, so it must still be alive here.
        const auto* technique = static_cast<const Technique*>(getParent());
        const Material* material = technique ? technique->getMaterial() : nullptr;
        programState = material ? material->getOwnerProgramState() : nullptr;
    }
    if (programState) {
        // The program has to be current before its uniforms are uploaded. The state's own
        // attribute values are not applied; vertex data comes from the binding or from what is
        // already bound.
        programState->applyGLProgram(modelView);
        programState->applyUniforms();
    }
    RenderState::bind(this);
}

void Pass::unbind()
{
    RenderState::StateBlock::restore(0);
    if (_binding) _binding->unbind();
}

// --- Technique ------------------------------------------------------------------

Technique::Technique(Material* material) : RenderState(material) {}

Technique* Technique::create(Material* material)
{
    return autoreleased(new (std::nothrow) Technique(material));
}

void Technique::addPass(Pass* pass)
{
    if (pass) _passes.pushBack(pass);
}

Material* Technique::getMaterial() const
{
    // Valid because a technique's parent can only be the Material given to its constructor.
    return static_cast<Material*>(getParent());
}

// --- Material -----------------------------------------------------------------

Material* Material::create()
{
    return autoreleased(new (std::nothrow) Material());
}

Material::~Material()
{
    safeRelease(_technique);
}

void Material::setTechnique(Technique* technique)
{
    safeAssign(_technique, technique);
}

} // namespace ember
