// What the GL driver can do, and the engine's settings map.
#pragma once

#include <string>

#include "ember/base/Ref.h"
#include "ember/base/Value.h"

namespace ember {

class Configuration : public Ref
{
public:
    // Name of the custom event that announces a loaded configuration file.
    // Nothing in the engine loads such a file, so nothing dispatches it.
    static constexpr const char* CONFIG_FILE_LOADED = "config_file_loaded";

    // The singleton; the first call creates it and stores the engine keys.
    static Configuration* getInstance();
    static void destroyInstance();

    bool init();

    // Queries the current GL context for its limits and extensions; needs a
    // context made current on this thread.
    void gatherGPUInfo();

    // The stored value for the key, or the given default. The reference
    // lives as long as the default does.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    void setValue(const std::string& key, const Value& value);

    // A printable dump of every stored value (the console prints it).
    std::string getInfo() const;

    // Substring test on the driver's extension string; false without one.
    bool checkForGLExtension(const std::string& searchName) const;

    // The driver fills pixels on the CPU (Mesa's llvmpipe or softpipe, and
    // the like): every pixel drawn costs the frame's time.
    bool isSoftwareRenderer() const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }
    bool supportsNPOT() const { return _supportsNPOT; }
    // Stands in for what the driver reports until gatherGPUInfo runs again:
    // the power-of-two fallbacks can then be exercised on any GPU.
    void setSupportsNPOT(bool supported) { _supportsNPOT = supported; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const;
    bool supportsOESDepth24() const { return _supportsOESDepth24; }
    bool supportsOESPackedDepthStencil() const { return _supportsOESPackedDepthStencil; }
    // The GPU forms of these formats are never used; the software decoders
    // handle them, whatever the driver lists.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }
    bool supportsMapBuffer() const;

    int getMaxDirectionalLightsInShader() const { return _maxDirectionalLightsInShader; }
    int getMaxPointLightsInShader() const { return _maxPointLightsInShader; }
    int getMaxSpotLightsInShader() const { return _maxSpotLightsInShader; }

private:
    Configuration();

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsOESMapBuffer = false;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    const char* _glExtensions = nullptr;
    int _maxDirectionalLightsInShader = 1;
    int _maxPointLightsInShader = 1;
    int _maxSpotLightsInShader = 1;
    ValueMap _valueDict;
};

} // namespace ember
