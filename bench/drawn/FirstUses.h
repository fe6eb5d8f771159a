// What a drawn battle uses for the first time, and in which frame: textures
// entering the texture cache, GL programs and draw states (program,
// blending, stencil, the bits per texel of the texture drawn) first drawn
// with, files first read. Whatever the battle needs should be loaded and drawn
// once by the end of frame 0, the frame its screen enters: a first use in a
// later frame reads, uploads or compiles in the middle of the fight.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GLCounts.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

// The texture cache's keys by GL texture.
inline std::map<GLuint, std::string> cachedTextureNames(const ember::TextureCache* cache)
{
    std::map<GLuint, std::string> names;
    for (const std::string& key : cache->getTextureKeys())
        names[cache->getTextureForKey(key)->getName()] = key;
    return names;
}

class FirstUses
{
public:
    struct Use
    {
        int frame;
        std::string what;
    };

    // Starts watching draws and file reads; the texture cache's present
    // entries count as used before the first frame.
    explicit FirstUses(ember::TextureCache* cache, std::string resources)
        : _cache(cache), _resources(std::move(resources))
    {
        _knownTextures = textureKeys();
        GLCounts::onDraw = [this](DrawState state) {
            if (_programs.insert(state.program).second) _newPrograms.push_back(state.program);
            // A driver compiles for the kind of texture, not for each one;
            // the first texture drawn with a state names it in the report.
            const GLuint texture = state.texture;
            state.texture = texelBits(texture);
            // Without blending the blend function is not part of the draw.
            if (!state.blend) {
                state.source = GL_ONE;
                state.destination = GL_ZERO;
            }
            if (_states.insert(state).second) _newStates.push_back({state, texture});
        };
        ember::FileUtils::setReadObserver([this](const std::string& path) {
            if (_files.insert(path).second) _newFiles.push_back(path);
        });
    }

    ~FirstUses()
    {
        GLCounts::onDraw = nullptr;
        ember::FileUtils::setReadObserver({});
    }

    FirstUses(const FirstUses&) = delete;
    FirstUses& operator=(const FirstUses&) = delete;

    // Files everything new since the last call under `frame`.
    void endFrame(int frame)
    {
        const std::set<std::string> textures = textureKeys();
        for (const std::string& key : textures) {
            if (!_knownTextures.count(key)) _textures.push_back({frame, shortName(key)});
        }
        _knownTextures = textures;
        for (GLuint program : _newPrograms) _programUses.push_back({frame, programName(program)});
        for (const auto& [state, texture] : _newStates)
            _stateUses.push_back({frame, describe(state, texture)});
        for (const std::string& path : _newFiles) _fileUses.push_back({frame, shortName(path)});
        _newPrograms.clear();
        _newStates.clear();
        _newFiles.clear();
    }

    // Uses after `frame`, by kind.
    std::vector<Use> texturesAfter(int frame) const { return after(_textures, frame); }
    std::vector<Use> programsAfter(int frame) const { return after(_programUses, frame); }
    std::vector<Use> statesAfter(int frame) const { return after(_stateUses, frame); }
    std::vector<Use> filesAfter(int frame) const { return after(_fileUses, frame); }

    // Prints one kind's uses after frame 0 (or that there were none); the
    // number of them.
    static size_t print(const char* kind, const std::vector<Use>& uses)
    {
        if (uses.empty()) {
            std::printf("no %s first used after frame 0\n", kind);
            return 0;
        }
        std::printf("%s first used after frame 0 (%zu):\n", kind, uses.size());
        for (const Use& use : uses) std::printf("  frame %d: %s\n", use.frame, use.what.c_str());
        return uses.size();
    }

private:
    static std::vector<Use> after(const std::vector<Use>& uses, int frame)
    {
        std::vector<Use> later;
        for (const Use& use : uses) {
            if (use.frame > frame) later.push_back(use);
        }
        return later;
    }

    std::set<std::string> textureKeys() const
    {
        const std::vector<std::string> keys = _cache->getTextureKeys();
        return {keys.begin(), keys.end()};
    }

    // Bits per texel of a texture of the cache; 0 for one outside it (font
    // pages, render targets).
    unsigned texelBits(GLuint texture)
    {
        auto found = _bits.find(texture);
        if (found == _bits.end()) {
            for (const std::string& key : _cache->getTextureKeys()) {
                const ember::Texture2D* cached = _cache->getTextureForKey(key);
                _bits[cached->getName()] = cached->getBitsPerPixel();
            }
            found = _bits.emplace(texture, 0).first;
        }
        return found->second;
    }

    std::string shortName(std::string path) const
    {
        if (!_resources.empty() && path.rfind(_resources + "/", 0) == 0) path.erase(0, _resources.size() + 1);
        return path;
    }

    static std::string programName(GLuint program)
    {
        ember::GLProgramCache* programs = ember::GLProgramCache::getInstance();
        for (int kind = 0; kind < ember::GLProgramCache::kProgramKindCount; ++kind) {
            const char* key = ember::GLProgramCache::keyForKind(kind);
            const ember::GLProgram* built = key ? programs->getGLProgram(key) : nullptr;
            if (built && built->getProgram() == program) return key;
        }
        return "program " + std::to_string(program);
    }

    // A state (its texture field holding bits per texel) and the first
    // texture drawn with it.
    std::string describe(const DrawState& state, GLuint texture) const
    {
        const std::map<GLuint, std::string> names = cachedTextureNames(_cache);
        const auto found = names.find(texture);
        const std::string name
            = found != names.end() ? shortName(found->second) : "texture " + std::to_string(texture);
        char text[512];
        std::snprintf(text, sizeof text, "%s, %s 0x%x/0x%x%s, %u-bit texels (%s)",
                      programName(state.program).c_str(), state.blend ? "blend" : "no blend", state.source,
                      state.destination, state.stencil ? ", stencil" : "", state.texture, name.c_str());
        return text;
    }

    ember::TextureCache* _cache;
    std::string _resources;
    std::set<std::string> _knownTextures;
    std::map<GLuint, unsigned> _bits;
    std::set<GLuint> _programs;
    std::set<DrawState> _states;
    std::set<std::string> _files;
    std::vector<GLuint> _newPrograms;
    std::vector<std::pair<DrawState, GLuint>> _newStates;
    std::vector<std::string> _newFiles;
    std::vector<Use> _textures;
    std::vector<Use> _programUses;
    std::vector<Use> _stateUses;
    std::vector<Use> _fileUses;
};
