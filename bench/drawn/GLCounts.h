// GL calls counted through the engine's dispatch table: draw calls, texture
// binds, and what each draw is made with (program, blending, stencil test,
// the texture on unit 0). A software GL compiles code for each new draw
// state the first time it draws with it, so a state first seen late in a
// battle is a stall.
#pragma once

#include <GLES2/gl2.h>

#include <compare>
#include <cstdint>
#include <functional>
#include <map>

#include "ember/renderer/GLDispatch.h"

// What a draw is made with, as far as the GL calls through the engine show.
struct DrawState
{
    GLuint program = 0;
    bool blend = false;
    GLenum source = GL_ONE;
    GLenum destination = GL_ZERO;
    bool stencil = false;
    GLuint texture = 0; // on unit 0

    auto operator<=>(const DrawState&) const = default;
};

struct GLCounts
{
    static inline std::int64_t draws = 0;
    static inline std::int64_t binds = 0;
    static inline GLenum activeUnit = GL_TEXTURE0;
    static inline DrawState state;
    // With a tally set, draw calls by the texture bound on unit 0.
    static inline std::map<GLuint, int>* drawsByTexture = nullptr;
    // Called with the state of every draw.
    static inline std::function<void(const DrawState&)> onDraw;

    static void countDraw()
    {
        ++draws;
        if (drawsByTexture) ++(*drawsByTexture)[state.texture];
        if (onDraw) onDraw(state);
    }

    static void setCapability(GLenum capability, bool on)
    {
        if (capability == GL_BLEND) state.blend = on;
        if (capability == GL_STENCIL_TEST) state.stencil = on;
    }

    static void install()
    {
        ember::glDispatch.drawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
            countDraw();
            ember::defaultGLDispatch().drawElements(mode, count, type, indices);
        };
        ember::glDispatch.drawArrays = [](GLenum mode, GLint first, GLsizei count) {
            countDraw();
            ember::defaultGLDispatch().drawArrays(mode, first, count);
        };
        ember::glDispatch.activeTexture = [](GLenum unit) {
            activeUnit = unit;
            ember::defaultGLDispatch().activeTexture(unit);
        };
        ember::glDispatch.bindTexture = [](GLenum target, GLuint texture) {
            ++binds;
            if (activeUnit == GL_TEXTURE0 && target == GL_TEXTURE_2D) state.texture = texture;
            ember::defaultGLDispatch().bindTexture(target, texture);
        };
        ember::glDispatch.useProgram = [](GLuint program) {
            state.program = program;
            ember::defaultGLDispatch().useProgram(program);
        };
        ember::glDispatch.enable = [](GLenum capability) {
            setCapability(capability, true);
            ember::defaultGLDispatch().enable(capability);
        };
        ember::glDispatch.disable = [](GLenum capability) {
            setCapability(capability, false);
            ember::defaultGLDispatch().disable(capability);
        };
        ember::glDispatch.blendFunc = [](GLenum source, GLenum destination) {
            state.source = source;
            state.destination = destination;
            ember::defaultGLDispatch().blendFunc(source, destination);
        };
    }
};
