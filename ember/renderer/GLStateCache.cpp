/*
 * Filters GL calls through one file-wide record of the current state: a setter whose value is
 * already recorded returns early, otherwise it records the value and calls GL. The record holds
 * only while changes to this state go through these functions. After other code has called GL
 * directly, invalidateStateCache makes the next program, texture and blend requests reach GL
 * again.
 */
#include "ember/renderer/GLStateCache.h"

#include "ember/base/Log.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLExtensions.h"
#include "ember/renderer/RenderState.h"
#include "ember/renderer/Texture2D.h"

namespace ember::GL {

namespace {

// Marks an unknown binding. Zero can't serve, because GL uses name 0 for "nothing bound" and a
// request for it must still go through.
constexpr GLuint kNone = ~0u;
constexpr GLenum kNoEnum = ~0u;
constexpr int kMaxVertexAttributes = 16;

struct StateCache
{
    GLuint currentProgram = kNone;
    GLuint boundTextures[kMaxActiveTextures] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                                kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    GLenum activeTexture = kNoEnum;
    GLenum blendSource = kNoEnum;
    GLenum blendDestination = kNoEnum;
    GLuint vertexArray = 0;
    uint32_t attributeFlags = 0;
};

StateCache cache;

bool isValidUnit(GLuint unit)
{
    if (unit < static_cast<GLuint>(kMaxActiveTextures)) return true;
    log("GL: texture unit %u is out of range (0-%d)", unit, kMaxActiveTextures - 1);
    return false;
}

void activateTextureUnit(GLuint unit)
{
    const GLenum textureUnit = GL_TEXTURE0 + unit;
    if (cache.activeTexture != textureUnit) {
        cache.activeTexture = textureUnit;
        glDispatch.activeTexture(textureUnit);
    }
}

} // namespace

void invalidateStateCache()
{
    const GLenum activeTexture = cache.activeTexture;
    cache = StateCache{};
    cache.activeTexture = activeTexture;
}

void useProgram(GLuint program)
{
    if (program != cache.currentProgram) {
        cache.currentProgram = program;
        glDispatch.useProgram(program);
    }
}

void deleteProgram(GLuint program)
{
    // GL may hand the deleted name out again; were it still recorded, useProgram would skip the
    // new program.
    if (program == cache.currentProgram) cache.currentProgram = kNone;
    glDispatch.deleteProgram(program);
}

void blendFunc(GLenum source, GLenum destination)
{
    if (source != cache.blendSource || destination != cache.blendDestination) {
        cache.blendSource = source;
        cache.blendDestination = destination;
        setBlending(source, destination);
    }
}

void setBlending(GLenum source, GLenum destination)
{
    // The render state's default block is kept in step with GL here, so both agree on whether
    // blending is on and with which factors.
    RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState();
    if (source == GL_ONE && destination == GL_ZERO) {
        glDispatch.disable(GL_BLEND);
        if (defaults) defaults->setBlend(false);
    } else {
        glDispatch.enable(GL_BLEND);
        glDispatch.blendFunc(source, destination);
        if (defaults) {
            defaults->setBlend(true);
            defaults->setBlendSrc(source);
            defaults->setBlendDst(destination);
        }
    }
}

void setBlendEnabled(bool enabled)
{
    if (enabled) {
        glDispatch.enable(GL_BLEND);
    } else {
        glDispatch.disable(GL_BLEND);
    }
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState()) defaults->setBlend(enabled);
    const bool cachedOff = cache.blendSource == GL_ONE && cache.blendDestination == GL_ZERO;
    // True when record and request disagree. With {GL_ONE, GL_ZERO} recorded and `enabled` true,
    // both sides are true and the factors are forgotten; with other factors and `enabled` false,
    // both are false and the same happens.
    if (cachedOff == enabled) {
        cache.blendSource = kNoEnum;
        cache.blendDestination = kNoEnum;
    }
}

void bindTexture2D(GLuint texture)
{
    bindTexture2DN(0, texture);
}

void bindTexture2D(Texture2D* texture)
{
    if (!texture) return;
    bindTexture2DN(0, texture->getName());
    // Without an alpha texture, unit 1 keeps whatever was bound there.
    if (const GLuint alpha = texture->getAlphaTextureName(); alpha != 0) bindTexture2DN(1, alpha);
}

void bindTexture2DN(GLuint unit, GLuint texture)
{
    bindTextureN(unit, texture, GL_TEXTURE_2D);
}

void bindTextureN(GLuint unit, GLuint texture, GLenum target)
{
    // The unit is checked first because it indexes the array. A skipped bind also leaves the
    // active unit as it was, so callers can't count on `unit` being active afterwards.
    if (!isValidUnit(unit) || cache.boundTextures[unit] == texture) return;
    cache.boundTextures[unit] = texture;
    activateTextureUnit(unit);
    glDispatch.bindTexture(target, texture);
}

void deleteTexture(GLuint texture)
{
    // One texture can sit on several units, so every slot is searched; a stale entry would
    // suppress the bind of a new texture given the same name.
    for (GLuint& bound : cache.boundTextures) {
        if (bound == texture) bound = kNone;
    }
    glDispatch.deleteTextures(1, &texture);
}

void bindVAO(GLuint vertexArray)
{
    const Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO()) return;
    if (cache.vertexArray != vertexArray) {
        cache.vertexArray = vertexArray;
        glExtensions.bindVertexArrayOES(vertexArray);
    }
}

void enableVertexAttribs(uint32_t flags)
{
    // Enabled attributes belong to the bound vertex array object, and the recorded flags describe
    // object 0.
    bindVAO(0);
    for (int location = 0; location < kMaxVertexAttributes; ++location) {
        const uint32_t bit = 1u << location;
        const bool wanted = (flags & bit) != 0;
        // Only differences reach GL. Going from flags 0b011 to 0b101 skips location 0, disables 1
        // and enables 2.
        if (wanted == ((cache.attributeFlags & bit) != 0)) continue;
        if (wanted) {
            glDispatch.enableVertexAttribArray(location);
        } else {
            glDispatch.disableVertexAttribArray(location);
        }
    }
    cache.attributeFlags = flags;
}

void setProjectionMatrixDirty() {}

} // namespace ember::GL
