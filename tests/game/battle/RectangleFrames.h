// The battle drawn as it was before meshes and the map drawn once: the
// frames of the given sheets loaded without their meshes (so every sprite
// made from them draws its rectangle) and the map pieces drawn whole. The
// pixels must come out the same; tests and the drawn-frame benchmark
// compare them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

namespace rectangleframes {

// Loads the sheets' frames without their polygons, in place of any cached,
// ahead of the battle: a sheet loaded again later keeps the frames cached.
inline void loadWithoutMeshes(const std::vector<std::string>& plists)
{
    ember::FileUtils* files = ember::FileUtils::getInstance();
    ember::TextureCache* textures = ember::Director::getInstance()->getTextureCache();
    for (const std::string& plist : plists) {
        ember::ValueMap sheet = files->getValueMapFromFile(plist);
        const auto metadata = sheet.find("metadata");
        const auto frames = sheet.find("frames");
        if (metadata == sheet.end() || frames == sheet.end()) continue;
        const std::string page = plist.substr(0, plist.rfind('/') + 1) +
                                 metadata->second.asValueMap().at("textureFileName").asString();
        ember::Texture2D* texture = textures->addImage(page);
        if (!texture) continue;
        ember::SpriteFrameCache* cache = ember::SpriteFrameCache::getInstance();
        for (auto& [name, frame] : frames->second.asValueMap()) {
            frame.asValueMap().erase("vertices");
            // A frame cached already would stay as it is.
            cache->removeSpriteFrameByName(name);
        }
        cache->addSpriteFramesWithDictionary(sheet, texture);
    }
}

// Every sheet of the effect folder under the resource folder.
inline std::vector<std::string> effectSheets(const std::string& resources)
{
    std::vector<std::string> plists;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(resources + "/effect", error)) {
        if (entry.path().extension() == ".plist") plists.push_back("effect/" + entry.path().filename().string());
    }
    std::sort(plists.begin(), plists.end());
    return plists;
}

// Draws the sprites under `node` whose texture is a map picture as their
// whole rectangle again.
inline void drawMapWhole(ember::Node* node)
{
    for (ember::Node* child : node->getChildren()) {
        auto* sprite = dynamic_cast<ember::Sprite*>(child);
        ember::Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
        if (texture && texture->getPath().find("/map/map_") != std::string::npos &&
            sprite->getRenderMode() == ember::Sprite::RenderMode::POLYGON) {
            sprite->setSpriteFrame(ember::SpriteFrame::createWithTexture(texture, sprite->getTextureRect()));
        }
        drawMapWhole(child);
    }
}

} // namespace rectangleframes
