// The sprite scenario through SFML 2.5: one sf::Sprite draw per sprite, the
// way an SFML game would write it; with --vertex-array, all sprites in one
// sf::VertexArray per texture, the bound a hand-batched SFML program reaches.
// SFML 2.5 creates its contexts through GLX only, so it needs an X server.
#include <GL/gl.h>

#include <SFML/Graphics.hpp>
#include <cstdio>
#include <vector>

#include "scenario.h"

namespace {

// The image reads w * h * 4 bytes from pixels without checking the vector's size, so a 32 by 32
// texture needs 4096 bytes. Smoothing is off so that a sample takes one texel; with it on, the
// edges of an atlas region could blend with the region beside it.
bool makeTexture(sf::Texture& texture, int w, int h, const std::vector<uint8_t>& pixels) {
    sf::Image image;
    image.create(static_cast<unsigned>(w), static_cast<unsigned>(h), pixels.data());
    if (!texture.loadFromImage(image)) return false;
    texture.setSmooth(false);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    sprites::Options options;
    if (!sprites::parseOptions(argc, argv, options, {"--vertex-array"})) return 2;
    const bool vertexArray = options.has("--vertex-array");

    sf::RenderWindow window(sf::VideoMode(sprites::kWindowWidth, sprites::kWindowHeight), "sfml_sprites",
                            sf::Style::Titlebar | sf::Style::Close);
    if (!window.isOpen()) {
        std::fprintf(stderr, "sfml_sprites: no window\n");
        return 1;
    }
    // A frame must not wait for the display or a limiter, or the figures would show that pace and
    // not the cost of drawing.
    window.setVerticalSyncEnabled(false);
    window.setFramerateLimit(0);

    const int size = options.size;
    // textureOf[k] and regionOf[k]: what sprites with texture index k sample.
    std::vector<sf::Texture> textures(options.variant == sprites::Variant::Multi ? sprites::kTextureCount : 1);
    // Each entry starts at textures[0], which is already right for the atlas and for a single
    // texture; separate textures are repointed below. These are pointers into the vector, so
    // textures must not grow from here on.
    std::vector<const sf::Texture*> textureOf(sprites::kTextureCount, &textures[0]);
    std::vector<sf::IntRect> regionOf(sprites::kTextureCount, sf::IntRect(0, 0, size, size));
    bool ok = true;
    if (options.variant == sprites::Variant::Atlas) {
        // The atlas is twice the sprite size each way: for size 32 it is 64 by 64, and regionOf[k]
        // narrows index k to its own part.
        ok = makeTexture(textures[0], 2 * size, 2 * size, sprites::atlasPixels(size));
        for (int k = 0; k < sprites::kTextureCount; ++k) {
            const sprites::Region r = sprites::atlasRegion(size, k);
            regionOf[k] = sf::IntRect(r.x, r.y, r.w, r.h);
        }
    } else {
        for (size_t k = 0; k < textures.size() && ok; ++k) {
            ok = makeTexture(textures[k], size, size, sprites::texturePixels(size, static_cast<int>(k)));
            textureOf[k] = &textures[k];
        }
    }
    if (!ok) {
        std::fprintf(stderr, "sfml_sprites: texture creation failed\n");
        return 1;
    }

    sprites::Scene scene(options);
    std::vector<sf::Sprite> drawables;
    // One quad array per distinct texture. With four separate textures that
    // reorders the sprites by texture, which the per-sprite path cannot do.
    std::vector<sf::VertexArray> batches;
    if (vertexArray) {
        // batches runs parallel to textures: batch k is drawn with textures[k].
        batches.assign(textures.size(), sf::VertexArray(sf::Quads));
        for (auto& b : batches) b.resize(0);
    } else {
        drawables.reserve(scene.sprites.size());
        for (const sprites::Sprite& s : scene.sprites) {
            // An sf::Sprite keeps only a pointer to its texture, so textures must outlive
            // drawables. Region and tint are set once here; the frame loop changes positions only,
            // and relies on drawables[i] matching scene.sprites[i].
            sf::Sprite d(*textureOf[s.texture], regionOf[s.texture]);
            d.setColor(sf::Color(s.tint.r, s.tint.g, s.tint.b, s.tint.a));
            drawables.push_back(d);
        }
    }

    const sf::RenderStates blend(sf::BlendAlpha);
    const float side = static_cast<float>(size);
    const sprites::Result result = sprites::run(options, scene, [&] {
        // Events are drained and dropped, so a close request does not cut the run short.
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        window.clear(sf::Color::Black);
        if (vertexArray) {
            // clear keeps the allocated memory, so later frames can append without growing the
            // arrays again.
            for (auto& b : batches) b.clear();
            for (const sprites::Sprite& s : scene.sprites) {
                const sf::IntRect& r = regionOf[s.texture];
                const sf::Color c(s.tint.r, s.tint.g, s.tint.b, s.tint.a);
                // SFML takes texture coordinates in pixels, not in 0..1: a region with left 32 and
                // width 32 gives u0 = 32 and u1 = 64.
                const float u0 = static_cast<float>(r.left), v0 = static_cast<float>(r.top);
                const float u1 = u0 + static_cast<float>(r.width), v1 = v0 + static_cast<float>(r.height);
                // With one texture everything goes to batch 0, since s.texture still selects a
                // region there and can exceed the last batch.
                sf::VertexArray& b = batches[textures.size() == 1 ? 0 : s.texture];
                // sf::Quads takes the vertices in fours, so each sprite must append exactly four,
                // going round the square from its top left corner.
                b.append(sf::Vertex({s.x, s.y}, c, {u0, v0}));
                b.append(sf::Vertex({s.x + side, s.y}, c, {u1, v0}));
                b.append(sf::Vertex({s.x + side, s.y + side}, c, {u1, v1}));
                b.append(sf::Vertex({s.x, s.y + side}, c, {u0, v1}));
            }
            for (size_t k = 0; k < batches.size(); ++k) {
                // A vertex array has no texture of its own; it has to come with the render states.
                sf::RenderStates states = blend;
                states.texture = &textures[k];
                window.draw(batches[k], states);
            }
        } else {
            for (size_t i = 0; i < drawables.size(); ++i) {
                drawables[i].setPosition(scene.sprites[i].x, scene.sprites[i].y);
                window.draw(drawables[i], blend);
            }
        }
        window.display();
        // Waits until GL has carried out the frame's commands, so that the work is finished before
        // the callback returns.
        glFinish();
    });
    sprites::printResult(vertexArray ? "sfml-vertex-array" : "sfml", options, result);
    window.close();
    return 0;
}
