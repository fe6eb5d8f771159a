/*
 * Puts one entry point for each direction in front of the XML and binary codecs, which do the real
 * work. Both clear the error and the result before anything else, then hand over to a codec. When
 * the codec fails they clear the result again, because it may hold half-built data by then.
 */
#include "ember/platform/PropertyList.h"

#include <cstring>

#include "ember/base/Value.h"
#include "ember/platform/PropertyListDetail.h"

namespace ember {
namespace PropertyList {

namespace {
constexpr char kBinarySignature[] = "bplist00";
// Leaves out the terminating NUL, so eight bytes are compared.
constexpr std::size_t kBinarySignatureLength = sizeof(kBinarySignature) - 1;
} // namespace

bool parse(const void* bytes, std::size_t size, Value* root, std::string* error)
{
    if (error != nullptr) error->clear();
    if (root == nullptr) return detail::fail(error, "no result given");
    root->clear();
    if (bytes == nullptr || size == 0) return detail::fail(error, "no data");

    const auto* data = static_cast<const unsigned char*>(bytes);
    // The length test comes first, so memcmp never reads past a shorter input, which goes to the
    // XML parser.
    const bool ok
        = size >= kBinarySignatureLength && std::memcmp(data, kBinarySignature, kBinarySignatureLength) == 0
        ? detail::parseBinary(data, size, root, error)
        : detail::parseXml(static_cast<const char*>(bytes), size, root, error);
    if (!ok) root->clear();
    return ok;
}

bool serialize(const Value& root, Format format, std::string* out, std::string* error)
{
    if (error != nullptr) error->clear();
    if (out == nullptr) return detail::fail(error, "no output given");
    out->clear();
    const bool ok = format == Format::BINARY ? detail::writeBinary(root, out, error)
                                             : detail::writeXml(root, out, error);
    if (!ok) out->clear();
    return ok;
}

} // namespace PropertyList
} // namespace ember
