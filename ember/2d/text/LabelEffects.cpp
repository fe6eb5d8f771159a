// How a label looks: outline, shadow, glow, bold, italics, underline and
// strikethrough; the program chosen for each; the visit and the draw, with
// the shadow pass and the per-letter sprites.
#include <GLES2/gl2.h>

#include "ember/2d/Camera.h"
#include "ember/2d/DrawNode.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/LabelPassStates.h"
#include "ember/2d/text/Label.h"
#include "ember/2d/text/TextSupport.h"
#include "ember/2d/Director.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"

namespace ember {

namespace {


// A negative location is how GL reports a uniform the program lacks, so callers need not know
// which program is in use.
void setUniformColor(GLProgram* program, int location, const Color4F& color)
{
    if (location >= 0) program->setUniformLocationWith4f(location, color.r, color.g, color.b, color.a);
}

} // namespace

// --- program selection ------------------------------------------------------------------

void Label::updateShaderProgram()
{
    // Picks the program from the effect and the two glyph flags, then looks up the uniform
    // locations in it. It has to run again after any of these change, because locations found in
    // one program mean nothing in another.
    Texture2D* firstPage = _fontAtlas ? _fontAtlas->getTexture(0) : nullptr;
    const char* name = nullptr;
    bool withTexture = false;
    switch (_currLabelEffect) {
    case LabelEffect::NORMAL:
        if (_useDistanceField) {
            name = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
        } else if (_useA8Shader) {
            name = GLProgram::SHADER_NAME_LABEL_NORMAL;
        } else {
            // With a shadow, onDraw() draws the same quads twice under two transforms, so the
            // program must take its matrix as a uniform.
            name = _shadowEnabled ? GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR
                                  : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
            withTexture = true;
        }
        break;
    case LabelEffect::OUTLINE: name = GLProgram::SHADER_NAME_LABEL_OUTLINE; break;
    case LabelEffect::GLOW:
        // Without a distance field no name is set: the label keeps its present program and only
        // the locations below are refreshed.
        if (_useDistanceField) name = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
        break;
    default: return;
    }
    if (name) {
        GLProgramState* state = withTexture ? GLProgramState::getOrCreateWithGLProgramName(name, firstPage)
                                            : GLProgramState::getOrCreateWithGLProgramName(name);
        if (state) setGLProgramState(state);
    }
    // Read back from the node rather than from `state`, so the lookup also works when no new
    // program was chosen.
    GLProgram* program = getGLProgram();
    if (!program) return;
    const GLuint handle = program->getProgram();
    if (_currLabelEffect == LabelEffect::OUTLINE) {
        _uniformEffectColor = glGetUniformLocation(handle, "u_effectColor");
        _uniformEffectType = glGetUniformLocation(handle, "u_effectType");
    } else if (_currLabelEffect == LabelEffect::GLOW && _useDistanceField) {
        _uniformEffectColor = glGetUniformLocation(handle, "u_effectColor");
    }
    _uniformTextColor = glGetUniformLocation(handle, "u_textColor");
}

// --- effects -----------------------------------------------------------------------------

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    // A size of zero or less means "keep the size", which makes sense only for a label that
    // already has an outline.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE) return;
    if (_currentLabelType == LabelType::TTF) {
        // The colour is handed over at each draw, so recolouring TrueType text needs neither new
        // glyphs nor a new layout.
        _effectColorF = text::toColor4F(outlineColor);
        // The outline's width is part of the font configuration. Changing it means setting a whole
        // new configuration, and an unchanged width avoids that work.
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (!(_effectColorF == text::toColor4F(outlineColor)) || _outlineSize != static_cast<float>(outlineSize)) {
        // For the other label types the change waits for a layout; in system-font text the stroke
        // is rendered into the texture. The test above spares a repeated identical call that cost.
        _effectColorF = text::toColor4F(outlineColor);
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
    }
    _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius)
{
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;
    _shadowBlurRadius = static_cast<float>(blurRadius);

    // With a layout pending the text sprite is out of date, so no shadow is made from it here.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const FontDefinition definition = buildFontDefinition();
        if (!_shadowNode) {
            createShadowSpriteForSystemFont(definition);
        } else if (!(_shadowColor4F == text::toColor4F(shadowColor))) {
            // The colour is rendered into the shadow's texture, so a new colour needs a new
            // sprite, while a new offset alone just moves the old one.
            safeRelease(_shadowNode);
            createShadowSpriteForSystemFont(definition);
        } else {
            _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
        }
    }
    // Must follow the comparison above, which needs the previous colour. Stored earlier, the two
    // would be equal and the sprite would keep its old colour.
    _shadowColor4F = text::toColor4F(shadowColor);
    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) {
        // With a shadow these labels leave the single quad command for onDraw(), which sets one
        // matrix for the shadow and another for the text.
        Texture2D* firstPage = _fontAtlas ? _fontAtlas->getTexture(0) : nullptr;
        if (GLProgramState* state
            = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, firstPage))
            setGLProgramState(state);
    }
}

void Label::enableGlow(const Color4B& glowColor)
{
    if (_currentLabelType != LabelType::TTF) return;
    // The glow is computed from a distance field, so the font is switched to one, with the outline
    // size set to 0 in the same step.
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    // Effect and colour are set after the font change, and the program is chosen last because the
    // choice depends on the effect.
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = text::toColor4F(glowColor);
    updateShaderProgram();
}

void Label::enableItalics()
{
    // Leans the whole node by 12 degrees, children included, and replaces a skew set by the
    // caller. Turning italics off sets it to 0, not to the earlier value.
    setRotationSkewX(12.0f);
}

void Label::enableBold()
{
    // Bold is a second copy of the text 0.9 to the right, with one more unit between letters for
    // the added width. Without this test a second call would widen the spacing again.
    if (_boldEnabled) return;
    // The white is not what atlas text shows: onDraw() and recordPassQuads() use the text's colour
    // for the shadow while _boldEnabled is set. A shadow the label already had is replaced.
    enableShadow(Color4B::WHITE, Size(0.9f, 0.0f), 0);
    setAdditionalKerning(_additionalKerning + 1.0f);
    _boldEnabled = true;
}

void Label::enableUnderline()
{
    if (_underlineNode) return;
    _underlineNode = DrawNode::create(2.0f);
    if (!_underlineNode) return;
    // The high z order places the lines after the label's own drawing and above its other usual
    // children.
    addChild(_underlineNode, 100000);
    // The new node is still empty; its lines depend on line widths and offsets, so a layout is
    // requested.
    _contentDirty = true;
}

void Label::enableStrikethrough()
{
    if (_strikethroughEnabled) return;
    // Strikethrough has no node of its own. It uses the underline's, so a label shows one line
    // through or under each text line, not both.
    enableUnderline();
    _strikethroughEnabled = true;
}

void Label::disableEffect(LabelEffect effect)
{
    switch (effect) {
    case LabelEffect::OUTLINE:
        if (_currLabelEffect != LabelEffect::OUTLINE) break;
        // For TrueType text the glyphs themselves have to be replaced by ones without an outline;
        // setting the effect back would not do that.
        if (_currentLabelType == LabelType::TTF) {
            TTFConfig config = _fontConfig;
            config.outlineSize = 0;
            setTTFConfig(config);
        }
        _currLabelEffect = LabelEffect::NORMAL;
        _contentDirty = true;
        break;
    case LabelEffect::SHADOW:
        if (!_shadowEnabled) break;
        _shadowEnabled = false;
        safeRelease(_shadowNode);
        // Without the shadow a plain label may need a different program, since the choice for
        // NORMAL depends on _shadowEnabled.
        updateShaderProgram();
        break;
    case LabelEffect::GLOW:
        if (_currLabelEffect != LabelEffect::GLOW) break;
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
        break;
    case LabelEffect::ITALICS: setRotationSkewX(0.0f); break;
    case LabelEffect::BOLD:
        if (!_boldEnabled) break;
        _boldEnabled = false;
        _additionalKerning -= 1.0f;
        // Bold and shadow are the same fields, so a shadow enabled after bold disappears with it.
        disableEffect(LabelEffect::SHADOW);
        break;
    case LabelEffect::UNDERLINE:
        if (_underlineNode) {
            removeChild(_underlineNode, true);
            // Removal can destroy the node, so the pointer is cleared for the null tests
            // elsewhere.
            _underlineNode = nullptr;
        }
        break;
    case LabelEffect::STRIKETHROUGH:
        _strikethroughEnabled = false;
        // Takes the line node away entirely, even if an underline had been turned on before the
        // strikethrough.
        disableEffect(LabelEffect::UNDERLINE);
        break;
    case LabelEffect::ALL:
        // Effects that are off are skipped by their own cases. Shadow comes before bold, so bold's
        // nested call finds it already off and only the spacing is left to restore.
        for (LabelEffect each : {LabelEffect::SHADOW, LabelEffect::GLOW, LabelEffect::OUTLINE, LabelEffect::ITALICS,
                                 LabelEffect::BOLD, LabelEffect::UNDERLINE, LabelEffect::STRIKETHROUGH})
            disableEffect(each);
        break;
    default: break;
    }
}

void Label::updateUnderlineLines()
{
    if (!_underlineNode) return;
    // A DrawNode keeps what was drawn into it, so the lines of the last layout have to go first.
    _underlineNode->clear();
    if (_numberOfLines > 0 && _fontAtlas) {
        // Three lines with a height of 60 give 20 a line and a stroke of about 3.3. Counting from
        // the bottom, the underlines lie at y = 40, 20 and 0; as strikethrough they move up by 10,
        // to 50, 30 and 10.
        const float charHeight = _textDesiredHeight / static_cast<float>(_numberOfLines);
        _underlineNode->setLineWidth(charHeight / 6.0f);
        const Color4F color(_displayedColor, 1.0f);
        for (int i = 0; i < _numberOfLines; ++i) {
            const float offsetX = static_cast<size_t>(i) < _linesOffsetX.size() ? _linesOffsetX[static_cast<size_t>(i)] : 0.0f;
            const float width = static_cast<size_t>(i) < _linesWidth.size() ? _linesWidth[static_cast<size_t>(i)] : 0.0f;
            float y = static_cast<float>(_numberOfLines - i - 1) * charHeight;
            if (_strikethroughEnabled) y += charHeight / 2.0f;
            _underlineNode->drawLine(Vec2(offsetX, y), Vec2(offsetX + width, y), color);
        }
    } else if (_textSprite) {
        // A system-font text is one picture with no record of its lines, so a single line spans
        // the whole sprite.
        const Size size = _textSprite->getContentSize();
        _underlineNode->setLineWidth(size.height / 6.0f);
        const float y = _strikethroughEnabled ? size.height / 2.0f : 0.0f;
        _underlineNode->drawLine(Vec2(0.0f, y), Vec2(size.width, y), Color4F(_textSprite->getDisplayedColor(), 1.0f));
    }
}

// --- system-font sprites -------------------------------------------------------------

FontDefinition Label::buildFontDefinition() const
{
    FontDefinition definition;
    definition._fontName = _systemFont;
    // The fraction is cut off: a size of 12.9 is rendered as 12.
    definition._fontSize = static_cast<int>(_systemFontSize);
    definition._alignment = _hAlignment;
    definition._vertAlignment = _vAlignment;
    definition._dimensions = Size(_labelWidth, _labelHeight);
    definition._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition._fontAlpha = _textColor.a;
    // The platform must not paint a shadow into the texture, because the label shows its own as a
    // separate sprite behind the text.
    definition._shadow._shadowEnabled = false;
    definition._enableWrap = _enableWrap;
    definition._overflow = static_cast<std::int32_t>(_overflow);
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0.0f) {
        definition._stroke._strokeEnabled = true;
        definition._stroke._strokeSize = _outlineSize;
        definition._stroke._strokeColor = Color3B(static_cast<uint8_t>(_effectColorF.r * 255),
                                                  static_cast<uint8_t>(_effectColorF.g * 255),
                                                  static_cast<uint8_t>(_effectColorF.b * 255));
        definition._stroke._strokeAlpha = static_cast<uint8_t>(_effectColorF.a * 255);
    }
    return definition;
}

void Label::createSpriteForSystemFont(const FontDefinition& fontDefinition)
{
    // Overwrites _textSprite without releasing an earlier one, so the caller has to let go of that
    // first. On failure the label is left without a text sprite and visit() falls back to the
    // batches.
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return;
    texture->initWithString(_utf8Text.c_str(), fontDefinition);
    _textSprite = Sprite::createWithTexture(texture);
    // Gives up the reference from `new`; from here the sprite keeps the texture alive, and without
    // a sprite the texture goes too.
    texture->release();
    if (!_textSprite) return;
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    _textSprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty) _textSprite->setBlendFunc(_blendFunc);
    // The sprite is not added as a child, so this reference is what keeps it beyond the current
    // frame.
    _textSprite->retain();
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDefinition)
{
    if (!_textSprite) return;
    // With the same colour and opacity and no stroke, the shadow's picture would equal the text's,
    // so the texture is shared. White opaque text with a white opaque shadow is such a case.
    if (!fontDefinition._stroke._strokeEnabled && fontDefinition._fontFillColor == _shadowColor3B &&
        fontDefinition._fontAlpha == _shadowOpacity) {
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowDefinition = fontDefinition;
        shadowDefinition._fontFillColor = _shadowColor3B;
        shadowDefinition._fontAlpha = _shadowOpacity;
        // Fill and stroke both take the shadow's colour, so the shadow is one even shape with no
        // visible outline.
        shadowDefinition._stroke._strokeColor = _shadowColor3B;
        shadowDefinition._stroke._strokeAlpha = _shadowOpacity;
        auto* texture = new (std::nothrow) Texture2D();
        if (!texture) return;
        texture->initWithString(_utf8Text.c_str(), shadowDefinition);
        _shadowNode = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (!_shadowNode) return;
    if (_blendFuncDirty) _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ZERO);
    // The sprite is visited under the label's own transform, so here the offset turns and scales
    // with the label.
    _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    _shadowNode->retain();
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

// --- visiting and drawing -------------------------------------------------------------------

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A label without text still has to pass the visit on to its children.
    if (!_visible || (_utf8Text.empty() && _children.empty())) return;
    // Comes first because a layout can change the content size, and with it the transform computed
    // next, and can add or replace sprites.
    if (_systemFontDirty || _contentDirty) updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!_utf8Text.empty() && _shadowEnabled && ((flags & FLAGS_DIRTY_MASK) || _shadowDirty)) {
        // Moves the label for a moment to get the shadow's transform. At (100, 50) with an offset
        // of (2, -2) it is computed for (102, 48), then the position is put back. Both changes
        // must mark the transforms dirty, or a cached one would be returned.
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        setDirtyTransforms();
        _shadowTransform = parentTransform * getNodeToParentTransform();
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        setDirtyTransforms();
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // A text sprite is not dropped here, as its own visit decides about the camera; children
    // likewise get their visit.
    if (_children.empty() && !visibleByCamera && !_textSprite) return;

    if (_director) _director->pushModelView(_modelViewTransform);
    auto drawSelf = [&] {
        if (_textSprite) drawTextSprite(renderer, flags);
        else if (visibleByCamera && !_utf8Text.empty()) draw(renderer, _modelViewTransform, flags);
    };
    if (_children.empty()) {
        drawSelf();
    } else {
        sortAllChildren();
        // Children below zero go first, then the label, then the rest, which gives the drawing
        // order within one global z.
        size_t i = visitChildrenBelowZero(_children, renderer, flags);
        drawSelf();
        for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    if (_director) _director->popModelView();
}

void Label::drawTextSprite(Renderer* renderer, uint32_t parentFlags)
{
    // The shadow is visited first so that the text is drawn over it.
    if (_shadowNode) _shadowNode->visit(renderer, _modelViewTransform, parentFlags);
    _textSprite->visit(renderer, _modelViewTransform, parentFlags);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_batchNodes.empty() || _lengthOfString <= 0 || !renderer) return;

    const bool inside = Renderer::checkVisibility(Camera::getCullingView(), _culling,
                                                  (flags & FLAGS_TRANSFORM_DIRTY) != 0, transform, _contentSize);
    // The shadow of a bitmap or character-map label keeps its own opacity.
    const bool shadowKeepsOpacity
        = _shadowEnabled && (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP);
    const bool asQuads = drawsPassesAsQuads();
    if (!inside || (_displayedOpacity == 0 && !shadowKeepsOpacity &&
                    renderer->mayLeaveOutTransparent(asQuads ? batchedProgram() : getGLProgram(), _blendFunc,
                                                     _isOpacityModifyRGB))) {
        renderer->addSkippedDrawable();
        return;
    }

    if (asQuads) {
        recordPassQuads(renderer, transform, flags);
        return;
    }
    if (!_shadowEnabled && (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)) {
        // Letter sprites write their changes into the atlas quads, which the command below refers
        // to.
        updateAllLetterTransforms();
        TextureAtlas* atlas = _batchNodes.at(0)->getTextureAtlas();
        _quadCommand.init(_globalZOrder, atlas->getTexture(), getGLProgramState(), _blendFunc, atlas->getQuads(),
                          static_cast<int>(atlas->getTotalQuads()), transform, flags);
        renderer->addCommand(&_quadCommand);
        return;
    }
    _customCommand.init(_globalZOrder);
    _drawTransform = transform;
    _drawTransformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
    // The function captures the label itself, so the label must still exist when the renderer gets
    // to the command.
    _customCommand.func = [this] { onDraw(_drawTransform, _drawTransformUpdated); };
    renderer->addCommand(&_customCommand);
}

namespace {

// The runs of a label's quads, in the order its own drawing lays them: the
// shadow, the outline, the text.
enum class PassRun
{
    Shadow,
    Outline,
    Text,
};

// A shadow's quad: the text's, moved (by `move`, a transform in the
// label's space), tinted by the shadow and marked for the batched programs
// (texture coordinates negated, less a 2048th).
V3F_C4B_T2F_Quad shadowQuad(const V3F_C4B_T2F_Quad& text, const Mat4& move, const Color4F& shadow)
{
    V3F_C4B_T2F_Quad quad = text;
    const float* m = move.m;
    for (V3F_C4B_T2F* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        // A copy, because each new coordinate is computed from all three old ones. The matrix is
        // stored by columns, with the translation in m[12] to m[14].
        const Vertex3F v = corner->vertices;
        corner->vertices = {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
        const Color4B c = corner->colors;
        // Adding a half rounds to the nearest value: 255 * 0.5 gives 128, not 127.
        auto tint = [](uint8_t channel, float by) { return static_cast<uint8_t>(channel * by + 0.5f); };
        corner->colors = Color4B(tint(c.r, shadow.r), tint(c.g, shadow.g), tint(c.b, shadow.b), tint(c.a, shadow.a));
        // The extra 2048th keeps the mark for u = 0, which plain negation would leave unchanged. A
        // u of 0 becomes about -0.0005 and 0.25 about -0.2505, so a negative u means shadow.
        corner->texCoords.u = -corner->texCoords.u - 1.0f / 2048.0f;
    }
    return quad;
}

// An outline's quad: the text's, marked for the outlined program (its v
// negated, less a 2048th).
V3F_C4B_T2F_Quad outlineQuad(const V3F_C4B_T2F_Quad& text)
{
    V3F_C4B_T2F_Quad quad = text;
    // Here v carries the mark and u stays as it was, so a shadow and an outline can be told apart
    // in one command.
    for (V3F_C4B_T2F* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr})
        corner->texCoords.v = -corner->texCoords.v - 1.0f / 2048.0f;
    return quad;
}

} // namespace

int Label::passRunCount() const
{
    // Between 1 and 3, which is also the room in the `runs` array of recordPassQuads(). A page of
    // 1000 letters with outline and shadow needs 3000 quads.
    return 1 + (_shadowEnabled ? 1 : 0) + (_currLabelEffect == LabelEffect::OUTLINE ? 1 : 0);
}

bool Label::drawsPassesAsQuads() const
{
    // The passes' blending must be the one the single outline pass stands in
    // for; distance fields and colour glyphs keep their own drawing.
    if (_currentLabelType != LabelType::TTF || _useDistanceField || _blendFunc != BlendFunc::ALPHA_NON_PREMULTIPLIED)
        return false;
    // NORMAL text qualifies only with alpha glyphs, whose colour comes from the program; glow is
    // left out.
    if (!((_currLabelEffect == LabelEffect::NORMAL && _useA8Shader) || _currLabelEffect == LabelEffect::OUTLINE))
        return false;
    // Every run of a page goes in one command, which holds only so many
    // quads: a longer text keeps its own drawing.
    for (SpriteBatchNode* batch : _batchNodes)
        if (batch->getTextureAtlas()->getTotalQuads() * passRunCount() > QuadCommand::kMaxQuads) return false;
    return true;
}

// Must choose by the same rule as recordPassQuads(), since draw() uses this program to decide
// whether a transparent label can be left out.
GLProgram* Label::batchedProgram() const
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    if (!programs) return nullptr;
    return programs->getGLProgram(_currLabelEffect == LabelEffect::OUTLINE ? GLProgram::SHADER_NAME_LABEL_OUTLINED_BATCHED
                                                                         : GLProgram::SHADER_NAME_LABEL_BATCHED);
}

void Label::recordPassQuads(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    const bool outlined = _currLabelEffect == LabelEffect::OUTLINE;
    // The colours are part of the state. The plain program has no second colour to show, so the
    // text's is passed twice.
    GLProgramState* state = outlined
        ? _passes.state(GLProgram::SHADER_NAME_LABEL_OUTLINED_BATCHED, _textColorF, _effectColorF)
        : _passes.state(GLProgram::SHADER_NAME_LABEL_BATCHED, _textColorF, _textColorF);
    if (!state) return;
    // Has to happen before any quad is read or copied below, or moved letters would show their
    // former place.
    updateAllLetterTransforms();

    // The shadow is the text moved in the parent's space: in the label's own
    // space that is the label's transform undone after the shadow's. A label
    // squashed to nothing shows no shadow.
    Mat4 toShadow;
    bool shadowed = _shadowEnabled;
    // getInversed() also reports whether an inverse exists, and `shadowed` turns false if not. For
    // an offset of (2, -2) on a label scaled by 2, `toShadow` moves by (1, -1); drawing with
    // `transform` doubles that to the offset wanted.
    if (shadowed) toShadow = transform.getInversed(&shadowed) * _shadowTransform;
    const Color4F& shadowColor = _boldEnabled ? _textColorF : _shadowColor4F;

    // The runs as the label's own drawing lays them, each over every page:
    // the shadow, the outline (the whole text's before any of its fill, so
    // a letter's outline never covers its neighbour's fill), the text.
    PassRun runs[3];
    int runCount = 0;
    if (shadowed) runs[runCount++] = PassRun::Shadow;
    if (outlined) runs[runCount++] = PassRun::Outline;
    runs[runCount++] = PassRun::Text;
    auto append = [&](PassRun run, const V3F_C4B_T2F_Quad* text, size_t count, std::vector<V3F_C4B_T2F_Quad>& quads) {
        for (size_t i = 0; i < count; ++i) {
            switch (run) {
            case PassRun::Shadow: quads.push_back(shadowQuad(text[i], toShadow, shadowColor)); break;
            case PassRun::Outline: quads.push_back(outlineQuad(text[i])); break;
            case PassRun::Text: quads.push_back(text[i]); break;
            }
        }
    };

    // In one command a page when the text has only one (the runs then
    // follow each other in it, and neighbouring labels of the style join
    // the same draw call); else one command a run and page.
    size_t pages = 0;
    for (SpriteBatchNode* batch : _batchNodes) pages += batch->getTextureAtlas()->getTotalQuads() > 0 ? 1 : 0;
    // With a single page in use nothing on another page can come between the runs, so one command
    // keeps their order.
    const bool together = pages == 1;
    size_t slot = 0;
    auto record = [&](TextureAtlas* atlas, const PassRun* first, int count) {
        V3F_C4B_T2F_Quad* text = atlas->getQuads();
        const auto letters = static_cast<size_t>(atlas->getTotalQuads());
        QuadCommand& command = _passes.command(slot);
        // Unchanged text needs no copy: the command points straight at the atlas quads.
        if (count == 1 && *first == PassRun::Text) {
            command.init(_globalZOrder, atlas->getTexture(), state, _blendFunc, text, static_cast<int>(letters),
                         transform, flags);
        } else {
            std::vector<V3F_C4B_T2F_Quad>& quads = _passes.quads(slot);
            // The buffer is used again from frame to frame. It must be completely filled before
            // data() is taken, since growing it can move the quads.
            quads.clear();
            for (int r = 0; r < count; ++r) append(first[r], text, letters, quads);
            command.init(_globalZOrder, atlas->getTexture(), state, _blendFunc, quads.data(),
                         static_cast<int>(quads.size()), transform, flags);
        }
        ++slot;
        renderer->addCommand(&command);
    };
    // The run is the outer loop, so one run is finished on all pages before the next begins. Two
    // pages with shadow and outline give six commands: both shadows, both outlines, both texts.
    for (int r = 0; r < (together ? 1 : runCount); ++r) {
        for (SpriteBatchNode* batch : _batchNodes) {
            TextureAtlas* atlas = batch->getTextureAtlas();
            if (atlas->getTotalQuads() == 0) continue;
            if (together) record(atlas, runs, runCount);
            else record(atlas, runs + r, 1);
        }
    }
}

void Label::updateAllLetterTransforms()
{
    // Called before each use of the atlas quads, so that letters moved through their sprites are
    // drawn in their new place.
    for (auto& entry : _letters) entry.second->updateTransform();
}

void Label::drawAllBatches()
{
    // Draws immediately with whatever program, uniforms and blending are set, so callers set these
    // first.
    for (SpriteBatchNode* batch : _batchNodes) batch->getTextureAtlas()->drawQuads();
}

void Label::onDraw(const Mat4& transform, bool)
{
    GLProgram* program = getGLProgram();
    if (!program) return;
    // The program must be current before any uniform is set.
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The shadow goes first to lie beneath the text. Bold uses the same pass, in the text's
    // colour.
    if (_shadowEnabled) {
        if (_boldEnabled) drawShadow(_textColorF);
        else drawShadow(_shadowColor4F);
    }

    // Set after the shadow pass, which leaves its own matrix in the program.
    program->setUniformsForBuiltins(transform);
    updateAllLetterTransforms();
    if (_currentLabelType == LabelType::TTF) {
        switch (_currLabelEffect) {
        case LabelEffect::OUTLINE:
            // The outlined program draws in passes chosen by the effect type: 2 for the shadow, 1
            // for the outline, 0 for the fill. The outlines of the whole text come before any
            // fill, so no letter's outline covers its neighbour.
            if (_uniformEffectType >= 0) program->setUniformLocationWith1i(_uniformEffectType, 1);
            setUniformColor(program, _uniformEffectColor, _effectColorF);
            drawAllBatches();
            if (_uniformEffectType >= 0) program->setUniformLocationWith1i(_uniformEffectType, 0);
            setUniformColor(program, _uniformTextColor, _textColorF);
            break;
        case LabelEffect::GLOW:
            // Glow and text come out of one pass, so both colours are set before the single draw
            // below.
            setUniformColor(program, _uniformEffectColor, _effectColorF);
            setUniformColor(program, _uniformTextColor, _textColorF);
            break;
        case LabelEffect::NORMAL: setUniformColor(program, _uniformTextColor, _textColorF); break;
        default: break;
        }
    }
    // The last pass for every kind of label; for outlined text it is the fill.
    drawAllBatches();
}

void Label::drawShadow(const Color4F& shadowColor)
{
    GLProgram* program = getGLProgram();
    if (_currentLabelType == LabelType::TTF) {
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            if (_uniformEffectType >= 0) program->setUniformLocationWith1i(_uniformEffectType, 2);
            setUniformColor(program, _uniformEffectColor, shadowColor);
        } else {
            setUniformColor(program, _uniformTextColor, shadowColor);
            // The glow takes the shadow's colour too, or the shadow would have a halo in the
            // glow's colour.
            if (_currLabelEffect == LabelEffect::GLOW) setUniformColor(program, _uniformEffectColor, shadowColor);
        }
        program->setUniformsForBuiltins(_shadowTransform);
        updateAllLetterTransforms();
        drawAllBatches();
        return;
    }
    // Bitmap and character-map text has its colour in the quads and not in a uniform, so the label
    // takes on the shadow's colour for one draw and is then set back.
    const Color3B oldColor = _realColor;
    const uint8_t oldOpacity = _displayedOpacity;
    // Opacity is changed before setColor(), so that a recolouring of the quads sees both new
    // values.
    _displayedOpacity = static_cast<uint8_t>(shadowColor.a * 255.0f);
    setColor(Color3B(static_cast<uint8_t>(shadowColor.r * 255.0f), static_cast<uint8_t>(shadowColor.g * 255.0f),
                     static_cast<uint8_t>(shadowColor.b * 255.0f)));
    program->setUniformsForBuiltins(_shadowTransform);
    updateAllLetterTransforms();
    drawAllBatches();
    // Restored in the same order, so the text pass that follows in onDraw() finds the quads in the
    // label's own colour again.
    _displayedOpacity = oldOpacity;
    setColor(oldColor);
}

} // namespace ember
