// Shaders of sprites, labels, draw nodes and the other 2D drawables.
#include "ember/renderer/BuiltinShaders.h"

namespace ember::shaders {

const char* const kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = EM_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The renderer's batched vertices are already in world space.
const char* const kPositionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = EM_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = EM_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const kPositionColorTexAsPointsizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = EM_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)";

const char* const kPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = EM_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const kPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = EM_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// "a_texcoord" is deliberately not one of the predefined attribute names.
const char* const kPositionLengthTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = EM_MVPMatrix * a_position;
}
)";

const char* const kPositionColorFrag = R"(
varying lowp vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

const char* const kPositionTextureColorFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(EM_Texture0, v_texCoord);
}
)";

const char* const kPositionTextureColorAlphaTestFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform float EM_alpha_value;

void main()
{
    vec4 texColor = texture2D(EM_Texture0, v_texCoord);
    if (texColor.a <= EM_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const kPositionTextureFrag = R"(
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(EM_Texture0, v_texCoord);
}
)";

const char* const kPositionTextureUColorFrag = R"(
uniform vec4 u_color;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(EM_Texture0, v_texCoord) * u_color;
}
)";

// An alpha-only texture tinted by the vertex colour.
const char* const kPositionTextureA8ColorFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(EM_Texture0, v_texCoord).a);
}
)";

// Colour inside the unit disc of the texture coordinate, clear outside.
const char* const kPositionLengthTextureColorFrag = R"(
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

const char* const kGrayScaleFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    vec4 c = v_fragmentColor * texture2D(EM_Texture0, v_texCoord);
    float gray = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
)";

const char* const kLabelDistanceFieldNormalFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(EM_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

const char* const kLabelDistanceFieldGlowFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(EM_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float glow = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, glow) * color.a);
}
)";

const char* const kLabelNormalFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(EM_Texture0, v_texCoord).a);
}
)";

// Glyph alpha in the texture's alpha, outline alpha in its red channel.
const char* const kLabelOutlineFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform int u_effectType;

void main()
{
    vec4 texel = texture2D(EM_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (u_effectType == 0) {
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * fontAlpha);
    } else if (u_effectType == 1) {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - fontAlpha));
    } else {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha);
    }
}
)";

// Label text the renderer batches: where the texture coordinates are as
// given, the text (as the normal program draws it); where they are negated,
// less a 2048th, the glyph in the vertex colour: the shadow's quads, drawn
// before the text's in the same call.
const char* const kLabelBatchedFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    if (v_texCoord.x < 0.0) {
        float glyph = texture2D(EM_Texture0, vec2(-v_texCoord.x - 1.0 / 2048.0, v_texCoord.y)).a;
        gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * glyph);
    } else {
        float glyph = texture2D(EM_Texture0, v_texCoord).a;
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * glyph);
    }
}
)";

// The same for outlined text (glyph alpha in the texture's alpha, outline
// alpha in its red channel), whose label draws three runs of its quads: the
// shadow's (negated u), in the outline's shape; the outline's (negated v,
// less a 2048th), as the outline program draws its outline pass; then the
// text's (as given), as it draws its text pass. Each run is laid over the one
// before by blending, as the outline program's passes are.
const char* const kLabelOutlinedBatchedFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    if (v_texCoord.x < 0.0) {
        float outline = texture2D(EM_Texture0, vec2(-v_texCoord.x - 1.0 / 2048.0, v_texCoord.y)).r;
        gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * outline);
    } else if (v_texCoord.y < 0.0) {
        vec4 texel = texture2D(EM_Texture0, vec2(v_texCoord.x, -v_texCoord.y - 1.0 / 2048.0));
        float fontAlpha = texel.a;
        float outlineAlpha = texel.r;
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - fontAlpha));
    } else {
        float fontAlpha = texture2D(EM_Texture0, v_texCoord).a;
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * fontAlpha);
    }
}
)";

// ETC1 colour on unit 0 with its alpha plane in the red channel of unit 1.
const char* const kETC1ASPositionTextureColorFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    vec4 texColor = vec4(texture2D(EM_Texture0, v_texCoord).rgb, texture2D(EM_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    gl_FragColor = v_fragmentColor * texColor;
}
)";

const char* const kETC1ASPositionTextureGrayFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    vec4 texColor = vec4(texture2D(EM_Texture0, v_texCoord).rgb, texture2D(EM_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    vec4 c = v_fragmentColor * texColor;
    float gray = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
)";

// Camera background: drawn in clip space at a given depth.
const char* const kCameraClearVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;
uniform float depth;

varying mediump vec2 v_texCoord;
varying mediump vec3 v_color;

void main()
{
    gl_Position = a_position;
    gl_Position.z = depth;
    gl_Position.w = 1.0;
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* const kCameraClearFrag = R"(
varying mediump vec3 v_color;

void main()
{
    gl_FragColor = vec4(v_color, 1.0);
}
)";

} // namespace ember::shaders
