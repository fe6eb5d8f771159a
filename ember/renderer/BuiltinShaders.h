// Sources of the engine's built-in shaders. Each is compiled after the
// program prologue, which declares the built-in uniforms ("EM_MVPMatrix",
// "EM_Texture0", ...), so the sources use them without declaring them.
#pragma once

namespace ember::shaders {

// Vertex shaders.
extern const char* const kPositionTextureColorVert;       // MVP × position; colour and texture coordinate
extern const char* const kPositionTextureColorNoMVPVert;  // as above with the projection only
extern const char* const kPositionColorVert;
extern const char* const kPositionColorTexAsPointsizeVert;
extern const char* const kPositionTextureVert;
extern const char* const kPositionUColorVert;
extern const char* const kPositionLengthTextureColorVert;
extern const char* const k3DPositionVert;
extern const char* const k3DSkinPositionVert;
extern const char* const k3DPositionNormalVert;       // needs the light defines
extern const char* const k3DSkinPositionNormalVert;   // needs the light defines
extern const char* const k3DParticleVert;
extern const char* const k3DSkyboxVert;
extern const char* const k3DTerrainVert;
extern const char* const kCameraClearVert;

// Fragment shaders.
extern const char* const kPositionColorFrag;
extern const char* const kPositionTextureColorFrag;
extern const char* const kPositionTextureColorAlphaTestFrag;
extern const char* const kPositionTextureFrag;
extern const char* const kPositionTextureUColorFrag;
extern const char* const kPositionTextureA8ColorFrag;
extern const char* const kPositionLengthTextureColorFrag;
extern const char* const kGrayScaleFrag;
extern const char* const kLabelDistanceFieldNormalFrag;
extern const char* const kLabelDistanceFieldGlowFrag;
extern const char* const kLabelNormalFrag;
extern const char* const kLabelOutlineFrag;
extern const char* const kLabelBatchedFrag;
extern const char* const kLabelOutlinedBatchedFrag;
extern const char* const k3DColorFrag;
extern const char* const k3DColorTexFrag;
extern const char* const k3DColorNormalFrag;     // needs the light defines
extern const char* const k3DColorNormalTexFrag;  // needs the light defines
extern const char* const k3DParticleTextureFrag;
extern const char* const k3DParticleColorFrag;
extern const char* const k3DSkyboxFrag;
extern const char* const k3DTerrainFrag;
extern const char* const kCameraClearFrag;
extern const char* const kETC1ASPositionTextureColorFrag;
extern const char* const kETC1ASPositionTextureGrayFrag;

} // namespace ember::shaders
