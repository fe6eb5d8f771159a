// Where every node of the battle, and every picture and label of the other
// screens, comes from. A missing image, frame, sheet or particle
// description is logged once by name and a stand-in node is handed back,
// never null; an animation whose pictures are missing becomes
// a wait of the same length. So the rules, which only see nodes and
// durations, run alike with the full art, with parts of it missing, or with
// none at all (stand-in mode, which loads nothing: tests and benchmarks).
#pragma once

#include <set>
#include <string>
#include <utility>

#include "game/ui/BattleText.h"

namespace ember {
class ActionInterval;
struct Size;
class Node;
class Sprite;
class SpriteBatchNode;
class Texture2D;
}

class BoardArt
{
public:
    enum class Mode
    {
        Full,
        StandIn,
    };

    // `owner` names the screen in the log lines of missing art.
    explicit BoardArt(Mode mode = Mode::Full, std::string owner = "battle") : _mode(mode), _owner(std::move(owner))
    {
    }

    Mode mode() const { return _mode; }

    // An autoreleased sprite of an image file.
    ember::Sprite* sprite(const std::string& fileName);
    // The same from the frame a loaded sheet packs the image under, when
    // there is one (the family then draws in one call).
    ember::Sprite* packedSprite(const std::string& fileName);
    // An autoreleased sprite of a frame of the loaded sheets.
    ember::Sprite* frameSprite(const std::string& frameName);
    // Loads a sheet's frames into the frame cache.
    void loadSheet(const std::string& plistFile);
    // Loads an image into the texture cache ahead of its first sprite.
    void preloadImage(const std::string& fileName);
    // A retained batch node of an image (the caller releases it), or null
    // when the image is missing or nothing is loaded. The frame list beside
    // an effect grid ("<name>.plist", its cells trimmed) is loaded with it.
    ember::SpriteBatchNode* retainedSheet(const std::string& fileName);

    // An autoreleased sprite showing the first cell of a sheet of square
    // cells; an empty sprite without the texture. Cells come from the grid's
    // trimmed frames where they are loaded (the same picture in the same
    // place, on a smaller quad), else as rectangles of the texture.
    ember::Sprite* cellSprite(ember::Texture2D* texture, float cell);
    // Cells first to first + count - 1 of the sheet (perRow cells a row),
    // each shown for `delay` seconds, once; a wait of count x delay without
    // the texture.
    ember::ActionInterval* cellAnimation(ember::Texture2D* texture, float cell, int perRow, int first, int count,
                                         float delay);
    // The same over cells of any size.
    ember::ActionInterval* cellAnimation(ember::Texture2D* texture, const ember::Size& cell, int perRow, int first,
                                         int count, float delay);
    // The frames of the loaded sheets named by a printf pattern with the
    // numbers first to last, each shown for `delay` seconds, once; a wait
    // as long where none is loaded.
    ember::ActionInterval* frameAnimation(const char* pattern, int first, int last, float delay);
    // An autoreleased particle system from a description, or a bare node.
    ember::Node* particle(const std::string& fileName);
    // Reads a particle description ahead of its first use and keeps it
    // parsed, and loads its texture.
    void preloadParticle(const std::string& fileName);
    // An autoreleased label in the font, or a stand-in keeping the text.
    ember::Node* label(const std::string& text, const std::string& fontFile, const TextStyle& style);
    // An autoreleased label of a character-map image (glyphs of the given
    // size, from the first character), or a stand-in.
    ember::Node* charMapLabel(const std::string& imageFile, int glyphWidth, int glyphHeight, int firstCharacter,
                              const std::string& text);

    // Logs the first time a name is found missing.
    void reportMissing(const char* what, const std::string& name);

private:

    Mode _mode;
    std::string _owner;
    std::set<std::string> _reported;
};
