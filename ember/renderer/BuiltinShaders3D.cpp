// Shaders of meshes, particles, the skybox and terrain. The lighting ones
// expect MAX_DIRECTIONAL_LIGHT_NUM, MAX_POINT_LIGHT_NUM and
// MAX_SPOT_LIGHT_NUM to be defined in front of them, and USE_NORMAL_MAPPING
// for the bump-mapped variants.
#include "ember/renderer/BuiltinShaders.h"

#include <array>
#include <cstddef>

namespace ember::shaders {

namespace {

// Palette skinning: up to four joints, three vec4 rows each. A joint whose
// weight is 0 ends the chain.
constexpr char kSkinningFunctions[] = R"(
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

vec4 matrixPalette1;
vec4 matrixPalette2;
vec4 matrixPalette3;

void addJoint(float weight, float index)
{
    int row = int(index) * 3;
    matrixPalette1 += u_matrixPalette[row] * weight;
    matrixPalette2 += u_matrixPalette[row + 1] * weight;
    matrixPalette3 += u_matrixPalette[row + 2] * weight;
}

void buildPalette()
{
    matrixPalette1 = vec4(0.0);
    matrixPalette2 = vec4(0.0);
    matrixPalette3 = vec4(0.0);
    addJoint(a_blendWeight[0], a_blendIndex[0]);
    if (a_blendWeight[1] > 0.0) {
        addJoint(a_blendWeight[1], a_blendIndex[1]);
        if (a_blendWeight[2] > 0.0) {
            addJoint(a_blendWeight[2], a_blendIndex[2]);
            if (a_blendWeight[3] > 0.0) {
                addJoint(a_blendWeight[3], a_blendIndex[3]);
            }
        }
    }
}

vec4 skinPosition(vec3 position)
{
    vec4 p = vec4(position, 1.0);
    return vec4(dot(p, matrixPalette1), dot(p, matrixPalette2), dot(p, matrixPalette3), 1.0);
}

vec3 skinDirection(vec3 direction)
{
    return vec3(dot(direction, matrixPalette1.xyz), dot(direction, matrixPalette2.xyz),
                dot(direction, matrixPalette3.xyz));
}
)";

// Lighting vertex stage, shared by the plain and the skinned meshes. With
// normal mapping the light directions are carried into the tangent frame.
constexpr char kLightingVertexFunctions[] = R"(
#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif

attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif

varying vec2 TextureCoordOut;
#ifndef USE_NORMAL_MAPPING
varying vec3 v_normal;
#endif

#ifdef USE_NORMAL_MAPPING
vec3 toTangentFrame(vec3 v, vec3 tangent, vec3 binormal, vec3 normal)
{
    return vec3(dot(tangent, v), dot(binormal, v), dot(normal, v));
}
#endif

void lightVertex(vec4 modelPosition, vec3 normal
#ifdef USE_NORMAL_MAPPING
                 , vec3 tangent, vec3 binormal
#endif
                )
{
    vec4 ePosition = EM_MVMatrix * modelPosition;
#ifdef USE_NORMAL_MAPPING
    vec3 eTangent = normalize(EM_NormalMatrix * tangent);
    vec3 eBinormal = normalize(EM_NormalMatrix * binormal);
    vec3 eNormal = normalize(EM_NormalMatrix * normal);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        v_dirLightDirection[i] = toTangentFrame(u_DirLightSourceDirection[i], eTangent, eBinormal, eNormal);
    }
#endif
#endif

#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 toLight = u_PointLightSourcePosition[i] - ePosition.xyz;
#ifdef USE_NORMAL_MAPPING
        v_vertexToPointLightDirection[i] = toTangentFrame(toLight, eTangent, eBinormal, eNormal);
#else
        v_vertexToPointLightDirection[i] = toLight;
#endif
    }
#endif

#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 toLight = u_SpotLightSourcePosition[i] - ePosition.xyz;
#ifdef USE_NORMAL_MAPPING
        v_vertexToSpotLightDirection[i] = toTangentFrame(toLight, eTangent, eBinormal, eNormal);
        v_spotLightDirection[i] = toTangentFrame(u_SpotLightSourceDirection[i], eTangent, eBinormal, eNormal);
#else
        v_vertexToSpotLightDirection[i] = toLight;
#endif
    }
#endif

#ifndef USE_NORMAL_MAPPING
    v_normal = EM_NormalMatrix * normal;
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = EM_PMatrix * ePosition;
}
)";

// Lighting fragment stage: ambient plus every directional, point and spot
// light. LIGHTING_TEXTURED multiplies the texture in.
constexpr char kLightingFragment[] = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#else
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#else
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;

varying mediump vec2 TextureCoordOut;
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#else
varying mediump vec3 v_normal;
#endif

vec3 computeLighting(vec3 normal, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, lightDirection), 0.0) * attenuation;
}

void main()
{
#ifdef USE_NORMAL_MAPPING
    vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);
#else
    vec3 normal = normalize(v_normal);
#endif
    vec4 combinedColor = vec4(u_AmbientLightSourceColor, 1.0);

#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 lightDirection = normalize(v_dirLightDirection[i] * 2.0);
#else
        vec3 lightDirection = normalize(u_DirLightSourceDirection[i] * 2.0);
#endif
        combinedColor.rgb += computeLighting(normal, -lightDirection, u_DirLightSourceColor[i], 1.0);
    }
#endif

#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        combinedColor.rgb += computeLighting(normal, normalize(v_vertexToPointLightDirection[i]),
                                             u_PointLightSourceColor[i], attenuation);
    }
#endif

#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);
#ifdef USE_NORMAL_MAPPING
        vec3 spotDirection = normalize(v_spotLightDirection[i] * 2.0);
#else
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
#endif
        float angleCos = dot(spotDirection, -toLight);
        attenuation *= smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i], angleCos);
        attenuation = clamp(attenuation, 0.0, 1.0);
        combinedColor.rgb += computeLighting(normal, toLight, u_SpotLightSourceColor[i], attenuation);
    }
#endif

#ifdef LIGHTING_TEXTURED
    vec4 baseColor = texture2D(EM_Texture0, TextureCoordOut) * u_color;
#else
    vec4 baseColor = u_color;
#endif
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0)
    gl_FragColor = baseColor * combinedColor;
#else
    gl_FragColor = baseColor;
#endif
}
)";

// Joins string literals at compile time, keeping one terminating NUL.
template <size_t... Lengths>
constexpr auto join(const char (&... parts)[Lengths])
{
    // Each length counts its literal's own NUL, so taking one off per part and adding one back
    // leaves room for the text and a single terminator. join("ab", "cde") has lengths 3 and 4 and
    // gives 3 + 4 - 2 + 1 = 6: five characters and the NUL. The braces zero the array, which C++17
    // needs before a constexpr function may fill it.
    std::array<char, (Lengths + ...) - sizeof...(Lengths) + 1> text{};
    size_t position = 0;
    // Captures position by reference, so each call goes on where the last one stopped; the comma
    // fold below runs the calls from left to right, which keeps the parts in argument order.
    auto append = [&](const char* part, size_t length) {
        // Stops one short of length to leave out the part's NUL. A NUL copied into the middle
        // would end the shader there for anything that reads it as a C string.
        for (size_t i = 0; i + 1 < length; ++i) text[position++] = part[i];
    };
    (append(parts, Lengths), ...);
    // By now position is the last index of the array, 5 in the "ab", "cde" example.
    text[position] = '\0';
    // Returned by value, so the result must be kept in a named static object before a pointer into
    // it is handed out.
    return text;
}

} // namespace

// The v coordinate is flipped, so 0.25 in the mesh becomes 0.75 at the sampler. The fragment
// shader paired with this must call its varying TextureCoordOut too, because GLSL links varyings
// by name.
const char* const k3DPositionVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    gl_Position = EM_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// The skinning text has to stand before main, as GLSL needs functions declared before use.
// buildPalette must run before skinPosition, which reads the three blended rows from globals. With
// weights 0.75, 0.25, 0, 0 each row is 0.75 of the first joint's plus 0.25 of the second's, and
// the other two are skipped. Nothing normalises the weights, so they must add up to 1. Joint
// indices run from 0 to 59: joint 59 reads rows 177 to 179, the last of the 180.
constexpr auto kSkinPositionVertText = join(R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;
)", kSkinningFunctions, R"(
void main()
{
    buildPalette();
    gl_Position = EM_MVPMatrix * skinPosition(a_position);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)");
// Points into a namespace-scope array, so it stays valid for the whole run. It is a constant
// expression as well, set before any dynamic initialiser runs. The other pointers taken from
// joined texts work the same way.
const char* const k3DSkinPositionVert = kSkinPositionVertText.data();

// lightVertex takes two more parameters under USE_NORMAL_MAPPING, so the call has to switch with
// its definition. It subtracts the EM_MVMatrix-transformed vertex from the point and spot light
// positions, so those uniforms must be given in eye space. With normal mapping the light
// directions are projected onto eye-space tangent axes and need the same space. A light count of 0
// removes that kind's arrays, since GLSL ES has no zero-sized arrays.
constexpr auto kPositionNormalVertText = join(R"(
attribute vec4 a_position;
)", kLightingVertexFunctions, R"(
void main()
{
#ifdef USE_NORMAL_MAPPING
    lightVertex(a_position, a_normal, a_tangent, a_binormal);
#else
    lightVertex(a_position, a_normal);
#endif
}
)");
const char* const k3DPositionNormalVert = kPositionNormalVertText.data();

// Position and directions are skinned first, and lightVertex then treats them as an ordinary
// mesh's, so the palette must yield positions in the space EM_MVMatrix starts from. buildPalette
// has to come first, because both skin functions read what it leaves in the globals. skinDirection
// uses only the xyz of each row: the translation in w moves positions but must not bend normals,
// tangents or binormals.
constexpr auto kSkinPositionNormalVertText = join(R"(
attribute vec3 a_position;
)", kSkinningFunctions, kLightingVertexFunctions, R"(
void main()
{
    buildPalette();
#ifdef USE_NORMAL_MAPPING
    lightVertex(skinPosition(a_position), skinDirection(a_normal), skinDirection(a_tangent),
                skinDirection(a_binormal));
#else
    lightVertex(skinPosition(a_position), skinDirection(a_normal));
#endif
}
)");
const char* const k3DSkinPositionNormalVert = kSkinPositionNormalVertText.data();

// Reads no varying, so it links with a vertex shader that writes TextureCoordOut as well. u_color
// has no precision of its own, so under GLSL ES a default float precision must be declared ahead
// of this text.
const char* const k3DColorFrag = R"(
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// Unlit: the texel is multiplied by u_color in all four channels, so a white u_color leaves the
// texture as it is and an alpha below 1 fades it.
const char* const k3DColorTexFrag = R"(
varying mediump vec2 TextureCoordOut;
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(EM_Texture0, TextureCoordOut) * u_color;
}
)";

// Used without LIGHTING_TEXTURED, so the base colour is u_color alone. A point light fades with
// the square of distance over range: at distance 5 with a range of 10 the factor is 1 - 0.25 =
// 0.75, and from 10 outwards it is 0. A spot light also fades between its cone angles, and
// smoothstep needs the outer cosine below the inner one. Light never changes alpha, as the sum
// starts with alpha 1 and only rgb is added to. With all three light counts at 0, the ambient
// colour is left out too.
const char* const k3DColorNormalFrag = kLightingFragment;

// The define must come before the fragment text, since the preprocessor meets #ifdef
// LIGHTING_TEXTURED in reading order. With normal mapping, u_normalTex is sampled beside
// EM_Texture0 and needs a texture unit of its own. Its texels are unpacked from 0..1 to -1..1, so
// (0.5, 0.5, 1.0) becomes (0, 0, 1), the unbent surface normal.
constexpr auto kColorNormalTexFragText = join("#define LIGHTING_TEXTURED 1\n", kLightingFragment);
const char* const k3DColorNormalTexFrag = kColorNormalTexFragText.data();

// Applies the projection alone, so particle vertices must arrive already in view space; a model or
// view transform set for the draw has no effect on them.
const char* const k3DParticleVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = EM_PMatrix * a_position;
}
)";

// Three factors multiply in every channel: a texel alpha of 0.5, a particle alpha of 0.5 and a
// u_color alpha of 1 give 0.25.
const char* const k3DParticleTextureFrag = R"(
varying mediump vec2 TextureCoordOut;
varying mediump vec4 ColorOut;
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(EM_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

// Pairs with the same vertex shader as the textured version. That one still writes
// TextureCoordOut, which GLSL allows a fragment shader to leave undeclared.
const char* const k3DParticleColorFrag = R"(
varying mediump vec4 ColorOut;
uniform vec4 u_color;

void main()
{
    gl_FragColor = ColorOut * u_color;
}
)";

// Drawn at the far plane, looked up along the camera's rotation.
const char* const k3DSkyboxVert = R"(
attribute vec3 a_position;
uniform mat4 u_cameraRot;

varying vec3 v_reflect;

void main()
{
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// The cube lookup uses only the direction of v_reflect, so it needs no normalising: (2, 0.5, -1)
// picks the +X face. The vertex stage puts every pixel at depth 1.0, the default clear value, so
// with depth testing on the function must accept equal depths, as GL_LEQUAL does; GL_LESS would
// reject the sky.
const char* const k3DSkyboxFrag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying mediump vec3 v_reflect;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// The normal is passed on without any matrix, so the light direction it is compared with must be
// in the terrain's model space. Unlike the mesh shaders, v is not flipped here.
const char* const k3DTerrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    gl_Position = EM_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// u_lightDir points from the light towards the ground, hence the minus; left at zero it makes the
// terrain black. Neither vector is normalised, so their lengths scale the brightness. Without an
// alpha map u_texture0 is sampled once at the plain coordinates and the detail sizes are ignored.
// With one, r, g and b weigh the first three layers and 1 - a the fourth: (0.5, 0.3, 0.0, 0.8)
// gives 0.5, 0.3, 0 and 0.2. The weights should add up to 1, as nothing here rescales them.
const char* const k3DTerrainFrag = R"(
varying mediump vec2 v_texCoord;
varying mediump vec3 v_normal;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;

void main()
{
    vec4 lightColor = vec4(1.0);
    if (u_has_light_map > 0) {
        lightColor = texture2D(u_lightMap, v_texCoord);
    }
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r
                   + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g
                   + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b
                   + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0);
    }
}
)";

} // namespace ember::shaders
