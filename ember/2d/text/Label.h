// The engine's text node. One class shows text from four kinds of font: a
// TrueType or OpenType file rendered through FreeType into a font atlas, a
// bitmap font, a character-map image, or a system font rendered by the
// platform into one texture. Atlas text becomes one quad per letter in
// sprite batches (one per atlas page); system-font text is one sprite.
//
// Setters only store values and raise dirty flags: the layout runs the next
// time the label is visited, measured or asked for a letter.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ember/2d/Layer.h" // BlendProtocol
#include "ember/2d/Node.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/text/LabelPassStates.h"
#include "ember/2d/text/LabelProtocol.h"
#include "ember/2d/text/TTFConfig.h"
#include "ember/base/Vector.h"
#include "ember/math/Colors.h"
#include "ember/platform/FontDefinition.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/QuadCommand.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Types.h"

namespace ember {

class DrawNode;
class EventListenerCustom;
class FontAtlas;
class LabelLetter;
class Sprite;
class Texture2D;
struct FontLetterDefinition;

// The label's current effect is one of NORMAL, OUTLINE or GLOW as far as updateShaderProgram() is
// concerned, which returns without choosing a program for the others. Shadow, bold, italics,
// underline and strikethrough are kept apart from it, so they combine with whichever of the three
// is on; here their values serve as arguments to disableEffect().
enum class LabelEffect : std::int32_t
{
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ITALICS = 4,
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8,
};

class Label : public Node, public LabelProtocol, public BlendProtocol
{
public:
    // The type picks the way of drawing. TTF text takes its colour from shader uniforms, BMFONT
    // and CHARMAP text carries its colour in the quads, and STRING_TEXTURE text is a picture
    // already coloured by the platform.
    enum class LabelType : std::int32_t
    {
        TTF = 0,
        BMFONT = 1,
        CHARMAP = 2,
        STRING_TEXTURE = 3,
    };

    // buildFontDefinition() hands the value to the platform as a plain integer, so renumbering
    // these would change what system-font rendering is asked to do.
    enum class Overflow : std::int32_t
    {
        NONE = 0,
        CLAMP = 1,
        SHRINK = 2,
        RESIZE_HEIGHT = 3,
    };

    // One record per UTF-16 unit of the text.
    struct LetterInfo
    {
        char16_t utf16Char = 0;
        bool valid = false;
        float positionX = 0.0f;
        float positionY = 0.0f;
        // Starts at -1, which no quad has, so a record without a quad cannot be mistaken for the
        // first letter.
        int atlasIndex = -1;
        int lineIndex = 0;
    };

    // --- creation ---------------------------------------------------------
    static Label* create();
    // Null only when the font file does not exist.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                      const Size& dimensions = Size::ZERO,
                                      TextHAlignment hAlignment = TextHAlignment::LEFT,
                                      TextVAlignment vAlignment = TextVAlignment::TOP);

    bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                     const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                     TextVAlignment vAlignment = TextVAlignment::TOP);

    ~Label() override;

    // --- fonts ------------------------------------------------------------
    virtual bool setTTFConfig(const TTFConfig& config);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0.0f);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMapFile(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMapPlist(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // Renders nothing by itself: the next visit sees the flag and runs updateContent() before it
    // draws.
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    LabelType getLabelType() const { return _currentLabelType; }
    float getRenderingFontSize() const;

    // --- text and layout --------------------------------------------------
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    const std::u16string& getUTF16String() const { return _utf16Text; }
    int getStringLength();
    int getStringNumLines();
    void setDimensions(float width, float height);
    Size getDimensions() const { return Size(_labelWidth, _labelHeight); }
    // Goes through setDimensions() with the other side unchanged, so a change of size has one
    // place where it is handled.
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineHeight(float height);
    float getLineHeight() const;
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return _enableWrap; }
    // Stores the flag and raises no dirty flag, so the call by itself does not lead to a new
    // layout.
    void setClipMarginEnabled(bool clipEnabled) { _clipEnabled = clipEnabled; }
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // The sprite of the letter at `index` (made on first request), or null.
    virtual Sprite* getLetter(int index);
    // Runs the layout now (it otherwise waits for the next visit).
    virtual void updateContent();
    // This getter and the four after it return what the last layout left and do not start one.
    // After a setter, call updateContent() first, or the numbers still describe the earlier text.
    // The references point into the label and change with its next layout.
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    const std::vector<float>& getLinesWidth() const { return _linesWidth; }
    const std::vector<float>& getLinesOffsetX() const { return _linesOffsetX; }
    float getTextDesiredHeight() const { return _textDesiredHeight; }
    float getLetterOffsetY() const { return _letterOffsetY; }
    bool isContentDirty() const { return _contentDirty; }
    const Vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    // Null for atlas text. The label keeps the reference, so a caller that holds on to the sprite
    // must retain it, as a new layout may replace it.
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowSprite() const { return _shadowNode; }

    // --- effects ----------------------------------------------------------
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    // With the default size of -1 the call does nothing unless an outline is already on. On a
    // TrueType label it then changes the colour and leaves the font's outline size alone.
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();
    virtual void disableEffects() { disableEffect(LabelEffect::ALL); }
    virtual void disableEffect(LabelEffect effect);
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    // Outline and glow share this one colour, so turning on either overwrites what the other had.
    Color4F getEffectColor() const { return _effectColorF; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    Size getShadowOffset() const { return _shadowOffset; }
    Color4F getShadowColor() const { return _shadowColor4F; }
    float getOutlineSize() const { return _outlineSize; }
    bool isBold() const { return _boldEnabled; }
    bool isStrikethrough() const { return _strikethroughEnabled; }
    DrawNode* getUnderlineNode() const { return _underlineNode; }
    bool usesDistanceField() const { return _useDistanceField; }
    bool usesA8Shader() const { return _useA8Shader; }
    const CustomCommand& getCustomCommand() const { return _customCommand; }
    const QuadCommand& getQuadCommand() const { return _quadCommand; }

    // --- blending ---------------------------------------------------------
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    // --- node overrides ---------------------------------------------------
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void updateColor() override;

protected:
    Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);

    void reset();
    bool applyTTFConfig(const TTFConfig& config);
    bool useCharMapAtlas(FontAtlas* atlas);
    void scaleFontSize(float fontSize);
    void restoreFontSize();
    void rescaleWithOriginalFontSize();
    virtual bool layoutLetters();
    virtual void updateShaderProgram();
    void updateLetterSpriteScale(Sprite* sprite) const;
    void updateLetterSprites();
    void placeLetterSprite(Sprite* sprite, const LetterInfo& info, const FontLetterDefinition& definition);
    void updateUnderlineLines();
    void createSpriteForSystemFont(const FontDefinition& fontDefinition);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDefinition);
    FontDefinition buildFontDefinition() const;
    // Runs when the renderer executes _customCommand, later than the visit that queued it, and so
    // reads the label's members as they are at that moment.
    void onDraw(const Mat4& transform, bool transformUpdated);
    void drawShadow(const Color4F& shadowColor);
    // TrueType text that is neither a distance field nor blended otherwise
    // than by its alpha draws, shadow and all, as quad commands the renderer
    // batches with its neighbours' (recordPassQuads); the rest through onDraw.
    bool drawsPassesAsQuads() const;
    // The runs of quads the label's drawing lays: the text, and its outline
    // and shadow when on.
    int passRunCount() const;
    // The program the batched drawing draws with.
    GLProgram* batchedProgram() const;
    void recordPassQuads(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void drawAllBatches();
    void updateAllLetterTransforms();
    void drawTextSprite(Renderer* renderer, uint32_t parentFlags);
    void onPurgeFontAtlas(FontAtlas* atlas);
    void onResetFontAtlas(FontAtlas* atlas);

    // Layout (in its own file).
    using TokenLength = int (Label::*)(const std::u16string&, int, int) const;
    // One wrapping routine serves both modes. The member function passed in tells how many units
    // from a start index must stay together, and a line can break only between such runs.
    bool wrapText(TokenLength tokenLength);
    bool wrapByWord() { return wrapText(&Label::wordLength); }
    bool wrapByChar() { return wrapText(&Label::charLength); }
    void wrapTextForLayout();
    int wordLength(const std::u16string& text, int startIndex, int textLength) const;
    // Ignores its arguments, which are there to match TokenLength. A token of one unit lets a line
    // break after any character.
    int charLength(const std::u16string&, int, int) const { return 1; }
    void computeAlignmentOffset();
    void updateBMFontScale();
    // False under SHRINK at the first letter that sticks out of the box, to
    // have the font shrunk; unless `mayAskToShrink` is false, when such a
    // letter is hidden as under CLAMP.
    bool updateQuads(bool mayAskToShrink = true);
    bool isHorizontalClamp() const;
    // Compares with the content size, not with _labelHeight. Text 120 high in a box 100 high is
    // clamped; text exactly as high as the box is not.
    bool isVerticalClamp() const { return _contentSize.height < _textDesiredHeight; }
    bool isLetterHorizontallyClamped(float letterPositionX, float letterWidth, int lineIndex) const;
    // True when it made the font smaller (which lays the label out again).
    bool shrinkToFit(bool (Label::*fits)() const);
    void recordLetter(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex);
    void recordPlaceholder(int letterIndex, char16_t utf16Char);

    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    // While this or _systemFontDirty is set, the letters, line widths and sprites may belong to an
    // earlier text. visit() clears up both through updateContent() before it computes transforms,
    // and enableShadow() builds no shadow sprite in that state.
    bool _contentDirty = false;
    std::u16string _utf16Text;
    std::string _utf8Text;
    int _numberOfLines = 0;

    std::string _bmFontPath;
    TTFConfig _fontConfig;
    // Can be -1 after an outline was only recoloured, which is why buildFontDefinition() asks for
    // a size above zero before it turns the stroke on.
    float _outlineSize = 0.0f;
    bool _systemFontDirty = false;
    std::string _systemFont;
    float _systemFontSize = 12.0f;
    // Set for system-font text, and visit() draws it instead of the batches whenever it is not
    // null. It is retained by hand and is not a child, so camera mask, global z order, colour and
    // opacity do not reach it through the tree and must be passed on.
    Sprite* _textSprite = nullptr;
    // Held like _textSprite. It may show the very texture of the text sprite when text and shadow
    // would look the same.
    Sprite* _shadowNode = nullptr;

    FontAtlas* _fontAtlas = nullptr;
    Vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterInfo> _lettersInfo;
    Sprite* _reusedLetter = nullptr;
    Rect _reusedRect;
    // draw() leaves at once while this is zero, even if batches exist.
    int _lengthOfString = 0;

    float _lineHeight = 0.0f;
    float _lineSpacing = 0.0f;
    float _additionalKerning = 0.0f;
    std::vector<int> _horizontalKernings;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0.0f;
    Size _labelDimensions;
    // The size asked for, as opposed to the node's _contentSize. Both sides go to the platform as
    // the dimensions of system-font text.
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;

    // The height of all lines together: divided by _numberOfLines it gives the line step for
    // underlines, so the two must come from the same layout.
    float _textDesiredHeight = 0.0f;
    // Indexed by line, like _linesOffsetX. updateUnderlineLines() takes 0 for a line that has no
    // entry.
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0.0f;
    float _tailoredTopY = 0.0f;
    float _tailoredBottomY = 0.0f;

    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF = Color4F::BLACK;
    // The byte form goes into the system-font definition, the float form below into uniforms and
    // program states. Both have to hold the same colour, or the font kinds would differ.
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F::WHITE;

    // The renderer is given the address of this command and reads it after draw() has returned, so
    // it has to be a member and cannot be a local.
    QuadCommand _quadCommand;
    // Holds the program states, commands and quad buffers of recordPassQuads(), numbered by slot.
    // The commands point into the buffers, which must stay unchanged until the renderer has run.
    LabelPasses _passes;
    CustomCommand _customCommand;
    // The label's transform with the shadow offset added in the parent's space. visit() recomputes
    // it when the transform changed or _shadowDirty is set; otherwise the last one is used again.
    Mat4 _shadowTransform;
    // A copy of the transform given to draw(), kept because onDraw() runs after that argument is
    // gone.
    Mat4 _drawTransform;
    bool _drawTransformUpdated = false;
    // Locations belong to one program and are looked up again by updateShaderProgram(). A value of
    // -1 means the program has no such uniform, and the setting is then skipped.
    int _uniformEffectColor = -1;
    int _uniformEffectType = -1;
    int _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    // Makes the next visit recompute _shadowTransform even if the label itself has not moved, as
    // after a change of offset alone.
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    // The float form is for the drawing of atlas text; _shadowColor3B and _shadowOpacity hold the
    // same colour in bytes for the shadow sprite's font definition.
    Color4F _shadowColor4F;
    Color3B _shadowColor3B;
    uint8_t _shadowOpacity = 0;
    float _shadowBlurRadius = 0.0f;

    bool _clipEnabled = false;
    // The system-font sprites are given _blendFunc only when this is set; otherwise they keep the
    // blending they were created with.
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Renderer::CullingMemo _culling;
    bool _isOpacityModifyRGB = false;

    std::unordered_map<int, Sprite*> _letters; // children, held by the tree

    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;

    bool _enableWrap = true;
    float _bmFontSize = -1.0f;
    float _bmfontScale = 1.0f;
    Overflow _overflow = Overflow::NONE;
    float _originalFontSize = 0.0f;
    // Bold is drawn as a shadow in the text's colour, so it uses the _shadow fields and a label
    // cannot have a bold face and a separate shadow at once.
    bool _boldEnabled = false;
    // A child shared by underline and strikethrough; null when neither is on.
    DrawNode* _underlineNode = nullptr;
    // Only moves the line up to the middle of the text. Without _underlineNode there is nothing to
    // move.
    bool _strikethroughEnabled = false;
};

} // namespace ember
