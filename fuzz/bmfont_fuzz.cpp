// Feeds arbitrary bytes to the bitmap-font description reader, text and
// binary ("BMF") forms: blocks that claim more than they hold, cut records,
// overlong lines must give no configuration or a partial one, never an
// overread.
#include <cstdio>
#include <string>

#include "ember/2d/text/BMFontConfiguration.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using namespace ember;

    // The reader logs every rejection; the fuzzer's own output is enough.
    static FileUtils* files = [] {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) return static_cast<FileUtils*>(nullptr);
        return FileUtils::getInstance();
    }();
    if (files == nullptr || size > 1 << 20) return 0;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (BMFontConfiguration* config = BMFontConfiguration::createWithData(bytes, "/fuzz/font.fnt")) {
        // Every definition read must be one the character set names.
        for (const auto& entry : config->fontDefDictionary)
            if (!config->characterSet.count(entry.first)) __builtin_trap();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
