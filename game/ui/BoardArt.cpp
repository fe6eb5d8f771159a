#include "game/ui/BoardArt.h"

#include <cstdio>

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Animation.h"
#include "ember/2d/ParticleSystemQuad.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/text/Label.h"
#include "ember/base/Log.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCache.h"
#include "ember/2d/Director.h"
#include "game/model/SpriteLoading.h"

void BoardArt::reportMissing(const char* what, const std::string& name)
{
    // insert() tells whether the name was new, so a name asked for again is not logged twice by
    // this object. The name alone is the key: the same name missing as another kind of art adds no
    // second line.
    if (_reported.insert(name).second) {
        ember::log("%s: missing %s \"%s\"; a stand-in is shown", _owner.c_str(), what, name.c_str());
    }
}

ember::Sprite* BoardArt::sprite(const std::string& fileName)
{
    if (_mode == Mode::Full) {
        if (ember::Sprite* made = ember::Sprite::create(fileName)) return made;
        reportMissing("image", fileName);
    }
    return ember::Sprite::create();
}

ember::Sprite* BoardArt::packedSprite(const std::string& fileName)
{
    if (_mode == Mode::Full) {
        // An image that no sheet packs is an ordinary case, so nothing is reported here. The call
        // to sprite() below loads the file itself and does the reporting if that fails too.
        if (ember::SpriteFrame* frame = packedFrame(fileName)) {
            if (ember::Sprite* made = ember::Sprite::createWithSpriteFrame(frame)) return made;
        }
    }
    return sprite(fileName);
}

ember::Sprite* BoardArt::frameSprite(const std::string& frameName)
{
    if (_mode == Mode::Full) {
        if (ember::Sprite* made = ember::Sprite::createWithSpriteFrameName(frameName)) return made;
        reportMissing("sprite frame", frameName);
    }
    return ember::Sprite::create();
}

void BoardArt::loadSheet(const std::string& plistFile)
{
    if (_mode != Mode::Full) return;
    if (!ember::FileUtils::getInstance()->isFileExist(plistFile)) {
        reportMissing("sprite sheet", plistFile);
        return;
    }
    ember::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistFile);
}

void BoardArt::preloadImage(const std::string& fileName)
{
    if (_mode != Mode::Full) return;
    ember::TextureCache* textures = ember::Director::getInstance()->getTextureCache();
    if (!textures || !textures->addImage(fileName)) reportMissing("image", fileName);
}

ember::SpriteBatchNode* BoardArt::retainedSheet(const std::string& fileName)
{
    if (_mode != Mode::Full) return nullptr;
    ember::SpriteBatchNode* sheet = ember::SpriteBatchNode::createRetained(fileName, 29);
    if (!sheet || !sheet->getTexture()) {
        reportMissing("effect sheet", fileName);
        // The batch node arrives retained, and the caller gets null and so cannot release it; it
        // has to be let go here.
        if (sheet) sheet->release();
        return nullptr;
    }
    const std::string frames = fileName.substr(0, fileName.rfind('.')) + ".plist";
    if (ember::FileUtils::getInstance()->isFileExist(frames)) {
        // The frames are bound to the batch node's own texture. trimmedCell compares texture
        // pointers, so frames tied to another texture object would be passed over.
        ember::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(frames, sheet->getTexture());
    }
    return sheet;
}

namespace {

// Cell `index` of a grid (perRow cells of `cell` a row) as its trimmed frame
// from the grid's frame list, named "<page path>_NN.png"; null when the list
// is not loaded or its frame is not that cell's.
ember::SpriteFrame* trimmedCell(ember::Texture2D* texture, const ember::Size& cell, int perRow, int index)
{
    // The names go by the page's path below the resource folder, which the
    // texture's full path ends with.
    const std::string& path = texture->getPath();
    // The dot ends the page name, and the loop then tries ever longer names, one folder more each
    // time. For "/res/effects/fire.png" and index 3 it asks for "fire_03.png" and then
    // "effects/fire_03.png"; the slash at position 0 ends the search.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return nullptr;
    char number[16];
    std::snprintf(number, sizeof number, "_%02d.png", index);
    ember::SpriteFrameCache* cache = ember::SpriteFrameCache::getInstance();
    for (size_t slash = path.rfind('/', dot); slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
        ember::SpriteFrame* frame = cache->getSpriteFrameByName(path.substr(slash + 1, dot - slash - 1) + number);
        // Another page may own a frame of the same short name, so a frame on a different texture
        // does not end the search; the next longer name is tried.
        if (!frame || frame->getTexture() != texture) continue;
        // The remainder gives the column and the whole quotient the row, so perRow must not be 0.
        // Index 7 with 5 cells a row of 100 x 100 starts at x 200, y 100.
        const ember::Rect whole(static_cast<float>(index % perRow) * cell.width,
                                static_cast<float>(index / perRow) * cell.height, cell.width, cell.height);
        const ember::Rect& trimmed = frame->getRect();
        const bool inside = trimmed.getMinX() >= whole.getMinX() && trimmed.getMaxX() <= whole.getMaxX() &&
                            trimmed.getMinY() >= whole.getMinY() && trimmed.getMaxY() <= whole.getMaxY();
        // The frame must lie within its cell and remember the full cell as its original size,
        // otherwise the picture would shift or show another cell. A mismatch gives null, and
        // cellFrame then cuts the plain rectangle.
        return inside && frame->getOriginalSize().equals(cell) ? frame : nullptr;
    }
    return nullptr;
}

ember::SpriteFrame* cellFrame(ember::Texture2D* texture, const ember::Size& cell, int perRow, int index)
{
    if (ember::SpriteFrame* trimmed = trimmedCell(texture, cell, perRow, index)) return trimmed;
    const ember::Rect rect(static_cast<float>(index % perRow) * cell.width,
                           static_cast<float>(index / perRow) * cell.height, cell.width, cell.height);
    return ember::SpriteFrame::createWithTexture(texture, rect);
}

} // namespace

ember::Sprite* BoardArt::cellSprite(ember::Texture2D* texture, float cell)
{
    if (texture) {
        // With index 0 the column and row are both 0 whatever the sheet's real width, so 1 cell a
        // row serves for any grid.
        if (ember::SpriteFrame* frame = cellFrame(texture, ember::Size(cell, cell), 1, 0)) {
            if (ember::Sprite* made = ember::Sprite::createWithSpriteFrame(frame)) return made;
        }
    }
    return ember::Sprite::create();
}

ember::ActionInterval* BoardArt::cellAnimation(ember::Texture2D* texture, float cell, int perRow, int first,
                                               int count, float delay)
{
    return cellAnimation(texture, ember::Size(cell, cell), perRow, first, count, delay);
}

ember::ActionInterval* BoardArt::cellAnimation(ember::Texture2D* texture, const ember::Size& cell, int perRow,
                                               int first, int count, float delay)
{
    // The wait keeps the timing of sequences built on this action: 8 cells at 0.05 seconds wait
    // 0.4 seconds. A negative count is taken as 0, so the duration does not go negative on its
    // account.
    if (!texture || count < 1) return ember::DelayTime::create(delay * static_cast<float>(count > 0 ? count : 0));
    ember::Animation* animation = ember::Animation::create();
    animation->setDelayPerUnit(delay);
    for (int k = first; k < first + count; ++k) {
        if (ember::SpriteFrame* frame = cellFrame(texture, cell, perRow, k)) animation->addSpriteFrame(frame);
    }
    return ember::Animate::create(animation);
}

ember::ActionInterval* BoardArt::frameAnimation(const char* pattern, int first, int last, float delay)
{
    // A reversed range counts as 0 frames, giving a wait of no length; 3 to 7 counts 5.
    const int count = last >= first ? last - first + 1 : 0;
    ember::Animation* animation = ember::Animation::create();
    animation->setDelayPerUnit(delay);
    if (_mode == Mode::Full) {
        ember::SpriteFrameCache* cache = ember::SpriteFrameCache::getInstance();
        for (int k = first; k <= last; ++k) {
            char name[128];
            // The pattern needs exactly one int conversion, as k is the one argument passed:
            // "hit_%02d.png" with 4 gives "hit_04.png". Names are cut at 127 characters.
            std::snprintf(name, sizeof name, pattern, k);
            if (ember::SpriteFrame* frame = cache->getSpriteFrameByName(name)) animation->addSpriteFrame(frame);
        }
    }
    if (animation->getFrames().empty()) return ember::DelayTime::create(delay * static_cast<float>(count));
    return ember::Animate::create(animation);
}

ember::Node* BoardArt::particle(const std::string& fileName)
{
    if (_mode == Mode::Full) {
        if (ember::ParticleSystemQuad* made = ember::ParticleSystemQuad::create(fileName)) return made;
        reportMissing("particle description", fileName);
    }
    return ember::Node::create();
}

void BoardArt::preloadParticle(const std::string& fileName)
{
    if (_mode != Mode::Full) return;
    // Returning here keeps a description that could not be read from being tried again through
    // particle().
    if (!ember::ParticleSystem::keepList(fileName)) {
        reportMissing("particle description", fileName);
        return;
    }
    // An emitter of it loads its texture; the frame's pool lets it go.
    particle(fileName);
}

ember::Node* BoardArt::label(const std::string& text, const std::string& fontFile, const TextStyle& style)
{
    if (_mode == Mode::Full) {
        // The alignment numbers are cast straight to the engine's enums, so the 0, 1, 2 of
        // TextStyle must match their order.
        ember::Label* made = ember::Label::createWithTTF(text, fontFile, style.fontSize, style.box,
                                                         static_cast<ember::TextHAlignment>(style.horizontalAlignment),
                                                         static_cast<ember::TextVAlignment>(style.verticalAlignment));
        if (made) {
            // Outline and shadow are switched on after creation because the factory call takes
            // neither. A width of 0 leaves the outline off.
            if (style.outline > 0) made->enableOutline(ember::Color4B::BLACK, style.outline);
            if (style.shadow) made->enableShadow(ember::Color4B::BLACK, style.shadowOffset, style.shadowBlur);
            return made;
        }
        reportMissing("font", fontFile);
    }
    return makeTextStandIn(text, style);
}

ember::Node* BoardArt::charMapLabel(const std::string& imageFile, int glyphWidth, int glyphHeight,
                                    int firstCharacter, const std::string& text)
{
    if (_mode == Mode::Full) {
        if (ember::Label* made = ember::Label::createWithCharMap(imageFile, glyphWidth, glyphHeight, firstCharacter)) {
            made->setString(text);
            return made;
        }
        reportMissing("character map", imageFile);
    }
    // There is no style to pass on for a character map, so the substitute takes the defaults, with
    // a zero box and hence no size; the text can still be read and changed through BattleText's
    // functions.
    return makeTextStandIn(text, TextStyle{});
}
