// Sprite-sheet keys by "metadata"."format" (all geometry in page pixels):
//   0: "x" "y" "width" "height" "offsetX" "offsetY" "originalWidth"
//      "originalHeight" (never rotated; the absolute original size is used)
//   1: "frame" {{x,y},{w,h}}, "offset" {x,y}, "sourceSize" {w,h}
//   2: as 1, plus "rotated"
//   3: "spriteSize", "spriteOffset", "spriteSourceSize", "textureRect" (its
//      origin), "textureRotated", optional "aliases", "anchor", and a
//      polygon: "vertices", "verticesUV" (numbers, which may have
//      decimals, split at single spaces) and "triangles" (whole numbers).
// Any format: "textureFileName", the page the frame is cut from when it is
// not the sheet's (beside the sheet's page; a polygon's "verticesUV" are
// then read against that page's own size).
// A missing key or a malformed geometry text reads as 0, and a polygon whose
// lists do not fit is left off; only a frame with nothing to draw (no
// rectangle of positive size) is left out. Each sheet says in one log line
// how many frames it read that way.
#include "ember/2d/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/PolygonInfo.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/base/Log.h"
#include "ember/math/GeometryText.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/Image.h"
#include "ember/platform/image/NinePatchImageParser.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

namespace {

SpriteFrameCache* sharedSpriteFrameCache = nullptr;

TextureCache* textureCache()
{
    Director* director = Director::getInstance();
    return director ? director->getTextureCache() : nullptr;
}

float contentScale()
{
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

// "pixelFormat" names; null for names the table does not hold.
const PixelFormat* pixelFormatNamed(const std::string& name)
{
    static const std::unordered_map<std::string, PixelFormat> kFormats = {
        {"RGBA8888", PixelFormat::RGBA8888}, {"RGBA4444", PixelFormat::RGBA4444},
        {"RGB5A1", PixelFormat::RGB5A1},     {"RGBA5551", PixelFormat::RGB5A1},
        {"RGB565", PixelFormat::RGB565},     {"A8", PixelFormat::A8},
        {"ALPHA", PixelFormat::A8},          {"I8", PixelFormat::I8},
        {"AI88", PixelFormat::AI88},         {"ALPHA_INTENSITY", PixelFormat::AI88},
        {"RGB888", PixelFormat::RGB888},
    };
    const auto found = kFormats.find(name);
    return found == kFormats.end() ? nullptr : &found->second;
}

const Value* find(const ValueMap& map, const char* key)
{
    const auto found = map.find(key);
    return found == map.end() || found->second.isNull() ? nullptr : &found->second;
}

// The map under `key`; null when absent or not a map.
const ValueMap* findMap(const ValueMap& map, const char* key)
{
    const Value* value = find(map, key);
    return value && value->getType() == Value::Type::MAP ? &value->asValueMap() : nullptr;
}

// Whole numbers split at single spaces: one entry more than there are
// spaces, each its leading decimal integer ("7.5" is 7), an empty piece (or
// one that is no number) giving 0. Points and triangles alike.
std::vector<int> integersFromText(const std::string& text)
{
    std::vector<int> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = text.find(' ', start);
        values.push_back(std::atoi(text.substr(start, space - start).c_str()));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return values;
}

struct FrameGeometry
{
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// Reads one frame's values the way the format defines them: a missing key or
// a malformed geometry text gives 0, and is noted.
class FrameReader
{
public:
    explicit FrameReader(const ValueMap& dictionary) : _dictionary(dictionary) {}

    bool has(const char* key) const { return find(_dictionary, key) != nullptr; }
    // Some value was missing or malformed.
    bool readAsZero() const { return _readAsZero; }

    float number(const char* key)
    {
        const Value* value = require(key);
        return value ? value->asFloat() : 0.0f;
    }
    // A missing flag is simply off.
    bool boolean(const char* key)
    {
        const Value* value = find(_dictionary, key);
        return value && value->asBool();
    }
    Vec2 pair(const char* key)
    {
        Vec2 point;
        if (const Value* value = require(key); value && !parsePoint(value->asString(), &point)) _readAsZero = true;
        return point;
    }
    Size size(const char* key)
    {
        const Vec2 point = pair(key);
        return Size(point.x, point.y);
    }
    Rect rect(const char* key)
    {
        Rect rect;
        if (const Value* value = require(key); value && !parseRect(value->asString(), &rect)) _readAsZero = true;
        return rect;
    }

private:
    const Value* require(const char* key)
    {
        const Value* value = find(_dictionary, key);
        if (!value) _readAsZero = true;
        return value;
    }

    const ValueMap& _dictionary;
    bool _readAsZero = false;
};

FrameGeometry readGeometry(int format, FrameReader& reader)
{
    FrameGeometry geometry;
    switch (format) {
    case 0:
        geometry.rect = Rect(reader.number("x"), reader.number("y"), reader.number("width"), reader.number("height"));
        geometry.offset = Vec2(reader.number("offsetX"), reader.number("offsetY"));
        // Whole pixels, as the format writes them; the sign is not kept.
        geometry.originalSize = Size(static_cast<float>(std::abs(static_cast<int>(reader.number("originalWidth")))),
                                     static_cast<float>(std::abs(static_cast<int>(reader.number("originalHeight")))));
        break;
    case 1:
    case 2:
        geometry.rect = reader.rect("frame");
        geometry.offset = reader.pair("offset");
        geometry.originalSize = reader.size("sourceSize");
        if (format == 2) geometry.rotated = reader.boolean("rotated");
        break;
    default: {
        const Size spriteSize = reader.size("spriteSize");
        geometry.offset = reader.pair("spriteOffset");
        geometry.originalSize = reader.size("spriteSourceSize");
        geometry.rect = Rect(reader.rect("textureRect").origin, spriteSize);
        geometry.rotated = reader.boolean("textureRotated");
        break;
    }
    }
    return geometry;
}

// Every value of the frame's place finite: an infinite or NaN one would put
// its sprites' vertices nowhere. A size of 0 or below is a frame all the same.
bool isFinite(const FrameGeometry& geometry)
{
    const float values[] = {geometry.rect.origin.x, geometry.rect.origin.y, geometry.rect.size.width,
                            geometry.rect.size.height, geometry.offset.x, geometry.offset.y,
                            geometry.originalSize.width, geometry.originalSize.height};
    for (float value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

// The polygon of a format-3 frame; false when its lists do not fit together
// (the frame then draws its rectangle).
bool readPolygon(const ValueMap& dictionary, const Size& untrimmed, const Size& pageSize, PolygonInfo* info)
{
    const Value* uvText = find(dictionary, "verticesUV");
    const Value* trianglesText = find(dictionary, "triangles");
    if (!uvText || !trianglesText) return false;
    const std::vector<int> v = integersFromText(find(dictionary, "vertices")->asString());
    const std::vector<int> t = integersFromText(uvText->asString());
    const std::vector<int> i = integersFromText(trianglesText->asString());
    const std::size_t n = v.size() / 2;
    // Odd or unequal lists, more points than 16-bit indices reach, a
    // triangle naming a point the polygon does not have, or no page size.
    if (v.size() % 2 != 0 || t.size() != v.size() || n > 65536) return false;
    for (int index : i)
        if (index < 0 || static_cast<std::size_t>(index) >= n) return false;
    if (!(pageSize.width > 0.0f && pageSize.height > 0.0f)) return false;

    auto* verts = new (std::nothrow) V3F_C4B_T2F[n]();
    auto* indices = new (std::nothrow) unsigned short[i.size()]();
    if (!verts || !indices) {
        delete[] verts;
        delete[] indices;
        return false;
    }
    const float scale = contentScale();
    for (std::size_t k = 0; k < n; ++k) {
        verts[k].vertices = {float(v[2 * k]) / scale, (untrimmed.height - float(v[2 * k + 1])) / scale, 0.0f};
        verts[k].colors = Color4B::WHITE;
        verts[k].texCoords = {float(t[2 * k]) / pageSize.width, float(t[2 * k + 1]) / pageSize.height};
    }
    for (std::size_t j = 0; j < i.size(); ++j) indices[j] = static_cast<unsigned short>(i[j]);

    TrianglesCommand::Triangles triangles;
    triangles.verts = verts;
    triangles.indices = indices;
    triangles.vertCount = static_cast<int>(n);
    triangles.indexCount = static_cast<int>(i.size());
    info->setTriangles(triangles);
    info->rect = Rect(0.0f, 0.0f, untrimmed.width, untrimmed.height);
    return true;
}

bool endsWithNinePatch(const std::string& name)
{
    static const std::string kSuffix = ".9.png";
    return name.size() >= 7 && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// The page a frame is cut from: the one its dictionary names, beside the
// sheet's page, else the sheet's page.
std::string framePagePath(const Value& entry, const std::string& sheetPage)
{
    if (entry.getType() != Value::Type::MAP) return sheetPage;
    const Value* name = find(entry.asValueMap(), "textureFileName");
    FileUtils* files = FileUtils::getInstance();
    if (!name || name->asString().empty() || !files) return sheetPage;
    return files->fullPathFromRelativeFile(name->asString(), sheetPage);
}

// Every page the frames of `dictionary` are cut from, each once, sorted;
// the sheet's page alone when there are no frames.
std::vector<std::string> pagePathsOf(const ValueMap& dictionary, const std::string& sheetPage)
{
    std::set<std::string> pages;
    if (const ValueMap* frames = findMap(dictionary, "frames"))
        for (const auto& entry : *frames) pages.insert(framePagePath(entry.second, sheetPage));
    if (pages.empty()) pages.insert(sheetPage);
    return {pages.begin(), pages.end()};
}

// A page through the texture cache, in the sheet's "pixelFormat" where it
// names one; null (logged) when it cannot be loaded.
Texture2D* loadPage(TextureCache* cache, const std::string& path, const ValueMap& dictionary)
{
    const ValueMap* metadata = findMap(dictionary, "metadata");
    const Value* formatName = metadata ? find(*metadata, "pixelFormat") : nullptr;
    const PixelFormat* format = formatName ? pixelFormatNamed(formatName->asString()) : nullptr;
    Texture2D* texture = nullptr;
    if (format) {
        const PixelFormat saved = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(*format);
        texture = cache->addImage(path);
        Texture2D::setDefaultAlphaPixelFormat(saved);
    } else {
        texture = cache->addImage(path);
    }
    if (!texture)
        log("SpriteFrameCache: the page \"%s\" of a sprite sheet cannot be loaded; its frames are not added",
            path.c_str());
    return texture;
}

// The pixels of the pages nine-patch frames are cut from, each read once.
class PageImages
{
public:
    ~PageImages()
    {
        for (auto& [path, image] : _images) safeRelease(image);
    }
    // Null when the page's file cannot be read.
    Image* of(const std::string& path)
    {
        const auto [at, added] = _images.emplace(path, nullptr);
        if (added && !path.empty()) {
            at->second = new (std::nothrow) Image();
            if (at->second && !at->second->initWithImageFile(path)) safeRelease(at->second);
        }
        return at->second;
    }

private:
    std::map<std::string, Image*> _images;
};

} // namespace

// --- life cycle ------------------------------------------------------------------

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (!sharedSpriteFrameCache) {
        sharedSpriteFrameCache = new (std::nothrow) SpriteFrameCache();
        if (sharedSpriteFrameCache && !sharedSpriteFrameCache->init()) safeRelease(sharedSpriteFrameCache);
    }
    return sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance()
{
    safeRelease(sharedSpriteFrameCache);
}

SpriteFrameCache::~SpriteFrameCache() = default;

bool SpriteFrameCache::init()
{
    _spriteFramesAliases.reserve(20);
    _loadedFileNames = std::make_unique<std::set<std::string>>();
    return true;
}

// --- loading ---------------------------------------------------------------------

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(plist) : std::string();
    if (fullPath.empty()) {
        log("SpriteFrameCache: cannot find the sprite sheet \"%s\"", plist.c_str());
        return;
    }
    if (_loadedFileNames->count(plist)) return;

    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    addSpriteFramesWithDictionary(dictionary, sheetTexturePath(plist, dictionary));
    _loadedFileNames->insert(plist);
}

std::vector<std::string> SpriteFrameCache::sheetTexturePaths(const std::string& plist, const ValueMap& dictionary)
{
    return pagePathsOf(dictionary, sheetTexturePath(plist, dictionary));
}

std::string SpriteFrameCache::sheetTexturePath(const std::string& plist, const ValueMap& dictionary)
{
    std::string texturePath;
    if (const ValueMap* metadata = findMap(dictionary, "metadata"))
        if (const Value* name = find(*metadata, "textureFileName")) texturePath = name->asString();
    FileUtils* files = FileUtils::getInstance();
    if (!texturePath.empty() && files)
        return files->fullPathFromRelativeFile(texturePath, plist);
    texturePath = plist;
    const std::size_t dot = texturePath.rfind('.');
    if (dot != std::string::npos) texturePath.erase(dot);
    return texturePath + ".png";
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(plist) : std::string();
    if (fullPath.empty()) {
        log("SpriteFrameCache: cannot find the sprite sheet \"%s\"", plist.c_str());
        return;
    }
    if (_loadedFileNames->count(plist)) return;
    addSpriteFramesWithDictionary(files->getValueMapFromFile(fullPath), textureFileName);
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(plist) : std::string();
    if (fullPath.empty()) {
        log("SpriteFrameCache: cannot find the sprite sheet \"%s\"", plist.c_str());
        return;
    }
    if (_loadedFileNames->count(plist)) return;
    addSpriteFramesWithDictionary(files->getValueMapFromFile(fullPath), texture);
    _loadedFileNames->insert(plist);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return _loadedFileNames->count(plist) != 0;
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, const std::string& texturePath)
{
    TextureCache* cache = textureCache();
    if (!cache) return;
    // No page is loaded for a sheet that has nothing to cut from it.
    if (!findMap(dictionary, "frames")) {
        log("SpriteFrameCache: a sprite sheet of page \"%s\" has no \"frames\" dictionary; no frames added",
            texturePath.c_str());
        return;
    }
    std::map<std::string, Texture2D*> pages;
    for (const std::string& path : pagePathsOf(dictionary, texturePath))
        pages[path] = loadPage(cache, path, dictionary);
    addFramesFromPages(dictionary, texturePath, pages);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture)
{
    if (!texture) return;
    if (!findMap(dictionary, "frames")) {
        log("SpriteFrameCache: a sprite sheet of page \"%s\" has no \"frames\" dictionary; no frames added",
            texture->getPath().c_str());
        return;
    }
    // Pages the frames name lie beside the given one.
    TextureCache* cache = textureCache();
    const std::string sheetPage = cache ? cache->getTextureFilePath(texture) : texture->getPath();
    std::map<std::string, Texture2D*> pages{{sheetPage, texture}};
    for (const std::string& path : pagePathsOf(dictionary, sheetPage))
        if (!pages.count(path)) pages[path] = cache ? loadPage(cache, path, dictionary) : nullptr;
    addFramesFromPages(dictionary, sheetPage, pages);
}

void SpriteFrameCache::addFramesFromPages(const ValueMap& dictionary, const std::string& sheetPage,
                                          const std::map<std::string, Texture2D*>& pages)
{
    const ValueMap* frames = findMap(dictionary, "frames");
    if (!frames) return;

    int format = 0;
    Size sheetPageSize;
    if (const ValueMap* metadata = findMap(dictionary, "metadata")) {
        if (const Value* value = find(*metadata, "format")) format = value->asInt();
        if (const Value* value = find(*metadata, "size")) sheetPageSize = SizeFromString(value->asString());
    }
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: sprite-sheet format %d (page \"%s\") is not supported; no frames added", format,
            sheetPage.c_str());
        return;
    }

    TextureCache* cache = textureCache();
    PageImages pageImages;

    int readAsZero = 0;
    int polygonsLeftOff = 0;
    int leftOut = 0;
    for (const auto& [name, entry] : *frames) {
        if (_spriteFrames.at(name)) continue;

        if (entry.getType() != Value::Type::MAP) {
            ++leftOut;
            continue;
        }
        // A frame of a page that failed to load: that page's log line says so.
        const std::string pagePath = framePagePath(entry, sheetPage);
        const auto page = pages.find(pagePath);
        Texture2D* texture = page == pages.end() ? nullptr : page->second;
        if (!texture) continue;
        const Size pageSize = pagePath == sheetPage
                                  ? sheetPageSize
                                  : Size(float(texture->getPixelsWide()), float(texture->getPixelsHigh()));

        const ValueMap& frameDictionary = entry.asValueMap();
        FrameReader reader(frameDictionary);
        const FrameGeometry geometry = readGeometry(format, reader);
        if (!isFinite(geometry)) {
            ++leftOut;
            continue;
        }

        PolygonInfo polygon;
        bool hasPolygon = false;
        Vec2 anchor;
        bool hasAnchor = false;
        if (format == 3) {
            if (reader.has("vertices")) {
                hasPolygon = readPolygon(frameDictionary, geometry.originalSize, pageSize, &polygon);
                if (!hasPolygon) ++polygonsLeftOff;
            }
            if (reader.has("anchor")) {
                anchor = reader.pair("anchor");
                hasAnchor = true;
            }
            if (const Value* aliases = find(frameDictionary, "aliases"))
                for (const Value& alias : aliases->asValueVector())
                    if (const std::string aliasName = alias.asString(); !aliasName.empty())
                        _spriteFramesAliases[aliasName] = Value(name);
        }

        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, geometry.rect, geometry.rotated, geometry.offset,
                                                            geometry.originalSize);
        if (!frame) continue;
        if (hasPolygon) frame->setPolygonInfo(polygon);
        if (hasAnchor) frame->setAnchorPoint(anchor);

        if (endsWithNinePatch(name) && cache) {
            if (Image* image = pageImages.of(cache->getTextureFilePath(texture))) {
                NinePatchImageParser parser(image, geometry.rect, geometry.rotated);
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }

        _spriteFrames.insert(name, frame);
        if (reader.readAsZero()) ++readAsZero;
    }
    if (readAsZero || polygonsLeftOff || leftOut) {
        log("SpriteFrameCache: sheet of page \"%s\": %d frames with missing or malformed values (read as 0), %d "
            "polygons that do not fit (drawn as rectangles), %d frames that are no dictionary or lie at no finite "
            "place (left out)",
            sheetPage.c_str(), readAsZero, polygonsLeftOff, leftOut);
    }
}

// --- frames ------------------------------------------------------------------------

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName)
{
    if (frame && !_spriteFrames.at(frameName)) _spriteFrames.insert(frameName, frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    if (SpriteFrame* frame = _spriteFrames.at(name)) return frame;
    const auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) return nullptr;
    const std::string target = alias->second.asString();
    return target.empty() ? nullptr : _spriteFrames.at(target);
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    std::vector<std::string> unused;
    for (const auto& [name, frame] : _spriteFrames) {
        if (frame->getReferenceCount() != 1) continue;
        if (Texture2D* texture = frame->getTexture()) texture->removeSpriteFrameCapInset(frame);
        unused.push_back(name);
    }
    for (const std::string& name : unused) _spriteFrames.erase(name);
    // Sheets load again on request; frames still held stay as they are.
    if (!unused.empty()) _loadedFileNames->clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    if (name.empty()) return;
    std::string key = name;
    if (!_spriteFrames.at(key)) {
        const auto alias = _spriteFramesAliases.find(name);
        if (alias == _spriteFramesAliases.end()) return;
        key = alias->second.asString();
        _spriteFramesAliases.erase(alias);
    }
    if (_spriteFrames.erase(key)) _loadedFileNames->clear();
}

void SpriteFrameCache::removeSpriteFrames()
{
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames->clear();
}

} // namespace ember
