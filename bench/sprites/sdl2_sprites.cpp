// The sprite scenario through SDL2's SDL_Renderer on its OpenGL ES 2 back
// end: one SDL_RenderCopy per sprite, tint and alpha set per sprite, the way an
// SDL game would write it. The reference the other programs are compared to.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "scenario.h"

namespace {

// Returns null when SDL cannot create the texture; main checks for that after all are made. RGBA32
// names the byte order in memory, R first on either endianness, which is how texturePixels lays
// out its bytes.
SDL_Texture* makeTexture(SDL_Renderer* renderer, int w, int h, const std::vector<uint8_t>& pixels) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    // The pitch is in bytes and the rows are tightly packed: 64 pixels wide gives 256.
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    sprites::Options options;
    if (!sprites::parseOptions(argc, argv, options)) return 2;

    // Naming a driver turns batching off unless it is asked for explicitly.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl2_sprites: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("sdl2_sprites", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          sprites::kWindowWidth, sprites::kWindowHeight, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    // The driver hint is only a request, so the name of the renderer actually obtained is checked;
    // figures from another back end would not be comparable.
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strcmp(info.name, "opengles2") != 0) {
        std::fprintf(stderr, "sdl2_sprites: no opengles2 renderer: %s\n", renderer ? info.name : SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    // Looked up through SDL, so the program needs no GL link of its own. The renderer must exist
    // first, as it brings the GL context.
    auto glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    if (!glFinish) {
        std::fprintf(stderr, "sdl2_sprites: no glFinish\n");
        return 1;
    }

    const int size = options.size;
    std::vector<SDL_Texture*> textures;
    std::vector<SDL_Rect> sources(sprites::kTextureCount, SDL_Rect{0, 0, size, size});
    if (options.variant == sprites::Variant::Atlas) {
        // makeTexture runs once and its pointer fills all four slots, so the draw loop can index
        // by s.texture in each variant. At size 32, region 3 is {32, 32, 32, 32}.
        textures.assign(sprites::kTextureCount, makeTexture(renderer, 2 * size, 2 * size, sprites::atlasPixels(size)));
        for (int k = 0; k < sprites::kTextureCount; ++k) {
            const sprites::Region r = sprites::atlasRegion(size, k);
            sources[k] = {r.x, r.y, r.w, r.h};
        }
    } else {
        for (int k = 0; k < sprites::kTextureCount; ++k)
            textures.push_back(makeTexture(renderer, size, size, sprites::texturePixels(size, k)));
    }
    for (SDL_Texture* t : textures) {
        if (!t) {
            std::fprintf(stderr, "sdl2_sprites: texture: %s\n", SDL_GetError());
            return 1;
        }
    }

    sprites::Scene scene(options);
    const sprites::Result result = sprites::run(options, scene, [&] {
        SDL_PumpEvents();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const sprites::Sprite& s : scene.sprites) {
            SDL_Texture* t = textures[s.texture];
            // Tint and alpha are state of the texture, which many sprites share, so they are set
            // again before each copy.
            SDL_SetTextureColorMod(t, s.tint.r, s.tint.g, s.tint.b);
            SDL_SetTextureAlphaMod(t, s.tint.a);
            // SDL_RenderCopy takes whole pixels; 10.5 rounds to 11.
            const SDL_Rect dst{static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)), size, size};
            SDL_RenderCopy(renderer, t, &sources[s.texture], &dst);
        }
        SDL_RenderPresent(renderer);
        // Must follow the present, which flushes the copies SDL has batched.
        glFinish();
    });
    sprites::printResult("sdl2", options, result);

    // The four atlas slots hold one pointer; keeping one avoids destroying it four times.
    if (options.variant == sprites::Variant::Atlas) textures.resize(1);
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
