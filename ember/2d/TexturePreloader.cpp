#include "ember/2d/TexturePreloader.h"

#include <algorithm>

#include "ember/2d/Director.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/base/Log.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"

namespace ember {

// Shared with the cache's callbacks, which may come after the preloader is
// gone (or cleared): they then hold nothing.
struct TexturePreloader::State
{
    ~State() { letGo(); }

    void letGo()
    {
        for (Texture2D* texture : held)
            texture->release();
        held.clear();
    }

    std::vector<Texture2D*> held;
    std::vector<std::string> failures;
    int pending = 0;
};

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The pictures a file names: itself, or every page of a sheet; none when a
// sheet cannot be read.
std::vector<std::string> picturesOf(const std::string& file)
{
    if (!endsWith(file, ".plist"))
        return {file};
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files ? files->fullPathForFilename(file) : std::string();
    if (path.empty())
        return {};
    const ValueMap sheet = files->getValueMapFromFile(path);
    if (sheet.empty())
        return {};
    return SpriteFrameCache::sheetTexturePaths(file, sheet);
}

TextureCache* directorsCache()
{
    Director* director = Director::getInstance();
    return director ? director->getTextureCache() : nullptr;
}

} // namespace

TexturePreloader::TexturePreloader() : TexturePreloader(directorsCache()) {}

TexturePreloader::TexturePreloader(TextureCache* cache) : _cache(cache), _state(std::make_shared<State>()) {}

TexturePreloader::~TexturePreloader() = default;

void TexturePreloader::add(const std::string& file, PixelFormat format)
{
    const std::vector<std::string> pictures = picturesOf(file);
    if (pictures.empty() || !_cache) {
        log("TexturePreloader: cannot read \"%s\"; its picture is not loaded ahead", file.c_str());
        _state->failures.push_back(file);
        return;
    }
    // The request takes the default alpha pixel format in force as it is
    // made.
    const PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
    if (format != PixelFormat::AUTO)
        Texture2D::setDefaultAlphaPixelFormat(format);
    // A sheet of several pages is resident once every page is.
    for (const std::string& picture : pictures) {
        ++_state->pending;
        std::weak_ptr<State> weak = _state;
        _cache->addImageAsync(picture, [weak, file](Texture2D* texture) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            --state->pending;
            if (!texture) {
                // Listed once, however many of its pages failed.
                if (std::find(state->failures.begin(), state->failures.end(), file) == state->failures.end())
                    state->failures.push_back(file);
                return;
            }
            texture->retain();
            state->held.push_back(texture);
        });
    }
    Texture2D::setDefaultAlphaPixelFormat(previous);
}

bool TexturePreloader::isResident() const
{
    return _state->pending == 0;
}

int TexturePreloader::pendingCount() const
{
    return _state->pending;
}

std::vector<std::string> TexturePreloader::failures() const
{
    return _state->failures;
}

void TexturePreloader::clear()
{
    // Callbacks still to come find the old state gone.
    _state = std::make_shared<State>();
}

} // namespace ember
