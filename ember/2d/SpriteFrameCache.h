// The process-wide cache of sprite frames by name, filled from sprite-sheet
// property lists (one texture page each). Main thread only.
//
// Sheet format: a dictionary with "frames" (frame name to frame dictionary)
// and optional "metadata" ("format" 0-3, "size", "textureFileName",
// "pixelFormat"). Geometry is in pixels of the page; see SpriteFrameCache.cpp
// for the keys of each format.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "ember/2d/SpriteFrame.h"
#include "ember/base/Map.h"
#include "ember/base/Ref.h"
#include "ember/base/Value.h"

namespace ember {

class Texture2D;

class SpriteFrameCache : public Ref
{
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;

    bool init();

    // Loads the sheet once (by the name as given). The page is the sheet's
    // "textureFileName" relative to the sheet, else the sheet's name with
    // ".png". A sheet that cannot be resolved or read, whose page fails to
    // load or that has no frames is logged and adds nothing.
    void addSpriteFramesWithFile(const std::string& plist);
    // The page a sheet's frames are cut from: the file its metadata names
    // (beside the sheet), else the sheet's name with ".png".
    static std::string sheetTexturePath(const std::string& plist, const ValueMap& dictionary);
    // The page given explicitly, as a file name or a texture.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // A sheet already read; `texturePath` is loaded through the texture cache.
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, const std::string& texturePath);
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);

    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Keeps an earlier frame of the same name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    // By name, else by alias; null when neither is known.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    // Drops the frames only the cache holds; when any went, every sheet
    // loads again on its next request.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();

    size_t getSpriteFrameCount() const { return _spriteFrames.size(); }

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

protected:
    SpriteFrameCache() = default;

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::unique_ptr<std::set<std::string>> _loadedFileNames;
};

} // namespace ember
