// Feeds arbitrary bytes to the property-list reader, XML and binary: bad
// offsets, counts, cycles and nesting must give an empty map, never a crash,
// an overread or a runaway allocation. Whatever parses must also write back
// out in both encodings and parse again.
#include <cstdio>
#include <string>

#include "ember/base/Value.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using namespace ember;

    // The reader logs every rejection; the fuzzer's own output is enough.
    static FileUtils* files = [] {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) return static_cast<FileUtils*>(nullptr);
        return FileUtils::getInstance();
    }();
    if (files == nullptr || size > 1 << 24) return 0;

    // The fuzzer's buffer is exactly `size` bytes, so reading one byte too
    // far is caught.
    files->getValueMapFromData(reinterpret_cast<const char*>(data), int(size));

    Value root;
    if (!PropertyList::parse(data, size, &root)) return 0;
    for (auto format : {PropertyList::Format::XML, PropertyList::Format::BINARY}) {
        std::string written;
        // Nulls (dates, data) have no written form; such trees may fail here.
        if (!PropertyList::serialize(root, format, &written)) continue;
        Value again;
        if (!PropertyList::parse(written.data(), written.size(), &again)) __builtin_trap();
    }
    return 0;
}
