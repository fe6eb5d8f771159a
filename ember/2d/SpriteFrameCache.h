// The process-wide cache of sprite frames by name, filled from sprite-sheet
// property lists. Main thread only.
//
// Sheet format: a dictionary with "frames" (frame name to frame dictionary)
// and optional "metadata" ("format" 0-3, "size", "textureFileName",
// "pixelFormat"). Geometry is in pixels of the page; see SpriteFrameCache.cpp
// for the keys of each format. A sheet has one page, the sheet's, unless its
// frames name pages of their own: a frame's "textureFileName" (beside the
// sheet's page) is the page it is cut from. A picture too large for one
// texture a frame can afford to make is so cut into several pages under one
// sheet name.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

    // Loads the sheet once (by the name as given). The sheet's page is its
    // "textureFileName" relative to the sheet, else the sheet's name with
    // ".png". A sheet that cannot be resolved or read or that has no frames
    // is logged and adds nothing; so are the frames of a page that fails to
    // load.
    void addSpriteFramesWithFile(const std::string& plist);
    // The sheet's page: the file its metadata names (beside the sheet), else
    // the sheet's name with ".png".
    static std::string sheetTexturePath(const std::string& plist, const ValueMap& dictionary);
    // Every page the sheet's frames are cut from, each once, sorted: the
    // sheet's page unless every frame names a page of its own.
    static std::vector<std::string> sheetTexturePaths(const std::string& plist, const ValueMap& dictionary);
    // The sheet's page given explicitly, as a file name or a texture (pages
    // that frames name are found beside it).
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

    // Cuts the frames of `dictionary` from `pages` (page path to texture,
    // null for a page that failed to load), `sheetPage` being the path of
    // the sheet's own page.
    void addFramesFromPages(const ValueMap& dictionary, const std::string& sheetPage,
                            const std::map<std::string, Texture2D*>& pages);

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::unique_ptr<std::set<std::string>> _loadedFileNames;
};

} // namespace ember
