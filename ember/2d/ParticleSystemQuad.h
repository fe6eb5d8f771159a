// The particle system that draws: one textured, coloured, rotated square per
// living particle, rewritten in place after every step and handed to the
// renderer as one quad command.
#pragma once

#include <string>

#include "ember/2d/ParticleSystem.h"
#include "ember/math/Geometry.h"
#include "ember/renderer/QuadCommand.h"

namespace ember {

class ParticleSystemQuad : public ParticleSystem
{
public:
    // Loads the property list; null (with a log line) when it is missing or
    // does not describe an emitter.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // An emitter to be configured in code.
    static ParticleSystemQuad* createWithTotalParticles(int count);

    ~ParticleSystemQuad() override;

    std::string getDescription() const override;

    bool initWithTotalParticles(int count) override;

    // A null texture drops the current one (nothing is drawn without one).
    void setTexture(Texture2D* texture) override;
    // The texture and the part of it (in points) every particle shows.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);

    // Lowering keeps the allocation; raising past it reallocates (keeping
    // the old arrays when that fails). Both re-arm the system.
    void setTotalParticles(int count) override;

    void updateParticleQuads() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }

protected:
    ParticleSystemQuad() = default;

    bool allocateBuffers(int count);
    void setTexCoordsFromRect(const Rect& pointRect);
    void resetTexCoords();

    V3F_C4B_T2F_Quad* _quads = nullptr;
    QuadCommand _quadCommand;
    // What the last rewrite of the quads left: the box (in the node's space)
    // holding every particle, and whether any particle is not wholly
    // transparent. The draw leaves out what would not show.
    Rect _particleBox;
    bool _anyParticleShows = false;
};

} // namespace ember
