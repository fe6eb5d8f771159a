// A light text node for single-byte strings drawn straight from a
// character-map image: one atlas quad per byte, all drawn with one command.
// The director's statistics use it.
#pragma once

#include <string>

#include "ember/2d/AtlasNode.h"
#include "ember/2d/text/LabelProtocol.h"

namespace ember {

class LabelAtlas : public AtlasNode, public LabelProtocol
{
public:
    static LabelAtlas* create();
    static LabelAtlas* create(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                              int startCharMap);

    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);

    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    void updateColor() override;
    std::string getDescription() const override;

protected:
    LabelAtlas() = default;

    std::string _string;
    int _mapStartChar = 0;
};

} // namespace ember
