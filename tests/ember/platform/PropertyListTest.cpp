/*
 * Checks that property lists survive being written and read back in XML and binary form, and that
 * damaged ones are refused. The round trip serializes a tree of Values, parses the bytes and
 * compares both trees recursively, allowing for types that a list cannot keep apart. Other tests
 * feed hand-built input to the parser: bplist() lays out objects, offset table and trailer,
 * withTrailer() spoils one trailer field, and xmlPlist() wraps an XML body. The last test goes
 * through FileUtils, where a failed parse shows up as an empty map.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ember/base/Value.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/PropertyList.h"

using namespace ember;
using PropertyList::Format;

namespace {

const char* formatName(Format format)
{
    return format == Format::XML ? "XML" : "binary";
}

// What a value turns into after a trip through a property list: every
// integer kind reads back as INTEGER, and XML reals read back as DOUBLE.
::testing::AssertionResult sameAfterTrip(const Value& expected, const Value& actual, Format format,
                                         const std::string& where = "root")
{
    using Type = Value::Type;
    // Carries the path to the failing value, such as root.ints[3], because one comparison covers
    // the whole tree.
    auto mismatch = [&](const std::string& what) {
        return ::testing::AssertionFailure() << where << ": " << what << " (" << formatName(format) << ")";
    };
    switch (expected.getType()) {
    case Type::BYTE:
    case Type::INTEGER:
    case Type::UNSIGNED:
        if (actual.getType() != Type::INTEGER) return mismatch("not an integer");
        // Compared as 32-bit patterns: the unsigned 4000000000 comes back as the INTEGER
        // -294967296, which has the same bits.
        if (actual.asUnsignedInt() != expected.asUnsignedInt()) return mismatch("integer differs");
        break;
    case Type::BOOLEAN:
        if (actual.getType() != Type::BOOLEAN || actual.asBool() != expected.asBool())
            return mismatch("boolean");
        break;
    case Type::FLOAT: {
        // Binary lists have a separate 4-byte real, so FLOAT survives there; XML has one real
        // element for both kinds.
        const Type wanted = format == Format::BINARY ? Type::FLOAT : Type::DOUBLE;
        if (actual.getType() != wanted) return mismatch("wrong real type");
        const float a = float(actual.asDouble());
        const float e = expected.asFloat();
        if (!(a == e || (std::isnan(a) && std::isnan(e)))) return mismatch("float differs");
        break;
    }
    case Type::DOUBLE: {
        if (actual.getType() != Type::DOUBLE) return mismatch("not a double");
        const double a = actual.asDouble();
        const double e = expected.asDouble();
        if (!(a == e || (std::isnan(a) && std::isnan(e)))) return mismatch("double differs");
        break;
    }
    case Type::STRING:
        if (actual.getType() != Type::STRING || actual.asString() != expected.asString())
            return mismatch("string differs: \"" + actual.asString() + "\"");
        break;
    case Type::VECTOR: {
        if (actual.getType() != Type::VECTOR) return mismatch("not an array");
        const auto& e = expected.asValueVector();
        const auto& a = actual.asValueVector();
        if (a.size() != e.size()) return mismatch("array size differs");
        for (std::size_t i = 0; i < e.size(); ++i) {
            auto result = sameAfterTrip(e[i], a[i], format, where + "[" + std::to_string(i) + "]");
            if (!result) return result;
        }
        break;
    }
    case Type::MAP: {
        if (actual.getType() != Type::MAP) return mismatch("not a dictionary");
        const auto& e = expected.asValueMap();
        const auto& a = actual.asValueMap();
        // With equal sizes, finding each expected key also proves that there are no extra ones.
        if (a.size() != e.size()) return mismatch("dictionary size differs");
        for (const auto& [key, value] : e) {
            const auto found = a.find(key);
            if (found == a.end()) return mismatch("missing key " + key);
            auto result = sameAfterTrip(value, found->second, format, where + "." + key);
            if (!result) return result;
        }
        break;
    }
    // Null and maps with integer keys end up here; serialize() refuses them, so the sample must
    // not contain them.
    default:
        return mismatch("unexpected type in the sample");
    }
    return ::testing::AssertionSuccess();
}

Value sampleTree()
{
    ValueVector many;
    // Three hundred distinct values need more than 256 object numbers, so the binary form cannot
    // manage with one-byte references, and the array count does not fit in one byte either.
    for (int i = 0; i < 300; ++i) many.push_back(Value(i * 1000));
    // The entries sit on the edges of the encodings. A raw carriage return would be read as a line
    // feed in XML, so it has to be escaped; the last unicode character needs a surrogate pair in
    // UTF-16; 255, 256 and 65536 need different integer widths; and 70000 characters pass the
    // 16-bit range for counts and offsets.
    return Value(ValueMap {
        {"ascii", Value("plain text")},
        {"unicode", Value("h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9D\x84\x9E")},
        {"controls", Value("a\r\nb\tc\x01")},
        {"markup <&>", Value("<tag attr=\"x\"> & more")},
        {"spaces", Value("  padded  ")},
        {"empty", Value("")},
        {"long", Value(std::string(70000, 'z'))},
        {"ints",
         Value(ValueVector {Value(0), Value(255), Value(256), Value(65536), Value(-1), Value(INT_MIN),
                            Value(INT_MAX)})},
        {"unsigned", Value(4000000000u)},
        {"byte", Value((unsigned char)200)},
        {"float", Value(1.1f)},
        {"double", Value(0.1)},
        {"specials",
         Value(ValueVector {Value(std::nan("")), Value(HUGE_VAL), Value(-HUGE_VAL), Value(-0.0)})},
        {"flags", Value(ValueVector {Value(true), Value(false)})},
        {"emptyList", Value(ValueVector {})},
        {"emptyDict", Value(ValueMap {})},
        {"many", Value(std::move(many))},
        {"nested", Value(ValueMap {{"deeper", Value(ValueVector {Value(ValueMap {{"k", Value("v")}})})}})},
    });
}

// --- Binary plists written by hand --------------------------------------------------

void appendBigEndian(std::string* out, std::uint64_t value, int width)
{
    // Highest byte first: 258 with width 2 gives 1, 2. Bits above the width are dropped.
    for (int i = width - 1; i >= 0; --i) out->push_back(char((value >> (8 * i)) & 0xFF));
}

// Objects in order, one-byte references, offsets as wide as needed.
std::string bplist(const std::vector<std::string>& objects, std::uint64_t top = 0)
{
    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    const std::size_t table = out.size();
    // The table follows all the objects, so its position is above any object offset: if that fits
    // in one byte, the offsets do too. Two bytes reach 65535, which limits the size of files built
    // here.
    const int width = table < 256 ? 1 : 2;
    for (std::size_t offset : offsets) appendBigEndian(&out, offset, width);
    // The trailer is 32 bytes: six left at zero, the offset width, the reference width, then
    // object count, top object and table position in 8 bytes each.
    out.append(6, '\0');
    out.push_back(char(width));
    out.push_back(1);
    appendBigEndian(&out, objects.size(), 8);
    appendBigEndian(&out, top, 8);
    appendBigEndian(&out, table, 8);
    return out;
}

// Replaces a trailer field: 6 offset size, 7 reference size, 8 object count,
// 16 top object, 24 offset-table offset.
std::string withTrailer(std::string file, int field, std::uint64_t value)
{
    // Counted from the end, since the objects in front vary in length: field 8 starts 24 bytes
    // before the end. The new value is as long as the old one, so nothing else moves.
    const std::size_t at = file.size() - 32 + std::size_t(field);
    std::string encoded;
    appendBigEndian(&encoded, value, field < 8 ? 1 : 8);
    file.replace(at, encoded.size(), encoded);
    return file;
}

std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list) out.push_back(char(b));
    return out;
}

std::string chainOfArrays(int length)
{
    std::vector<std::string> objects;
    // 0xA1 is an array with one element. Object i refers to object i + 1, and the last reference
    // lands on the integer added after the loop. References are one byte, so length must stay at
    // 255 or below.
    for (int i = 0; i < length; ++i) objects.push_back(bytes({0xA1, i + 1}));
    objects.push_back(bytes({0x10, 1}));
    return bplist(objects);
}

// Each level is an array of 16 references to the next: 16^8 values in a
// file of under 200 bytes.
std::string sharedExplosion()
{
    std::vector<std::string> objects;
    for (int level = 0; level < 8; ++level) {
        // A low nibble of F means that the count follows as an integer object, here the one-byte
        // 16. Nesting is only nine levels, so a depth limit does not catch this file; the parser
        // has to limit how many values it produces in total.
        std::string array = bytes({0xAF, 0x10, 16});
        array.append(16, char(level + 1));
        objects.push_back(array);
    }
    objects.push_back(bytes({0x51, 'x'}));
    return bplist(objects);
}

std::string xmlPlist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

std::string nestedXmlArrays(int depth)
{
    std::string body;
    for (int i = 0; i < depth; ++i) body += "<array>";
    for (int i = 0; i < depth; ++i) body += "</array>";
    return xmlPlist(body);
}

} // namespace

TEST(PropertyList, RoundTripsInBothEncodings)
{
    const Value tree = sampleTree();
    for (Format format : {Format::XML, Format::BINARY}) {
        std::string encoded;
        std::string error;
        ASSERT_TRUE(PropertyList::serialize(tree, format, &encoded, &error)) << error;
        EXPECT_EQ(encoded.rfind("bplist00", 0) == 0, format == Format::BINARY);
        Value decoded;
        ASSERT_TRUE(PropertyList::parse(encoded.data(), encoded.size(), &decoded, &error))
            << formatName(format) << ": " << error;
        EXPECT_TRUE(sameAfterTrip(tree, decoded, format));
        // Writing again gives the same bytes: keys are written in order.
        std::string again;
        ASSERT_TRUE(PropertyList::serialize(tree, format, &again));
        EXPECT_EQ(again, encoded);
    }
}

TEST(PropertyList, XmlValuesConvertByTheirElement)
{
    const std::string xml
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n<dict>\n"
          "  <key>text</key><string>a &amp; b &lt;c&gt; &#233;</string>\n"
          "  <key>empty</key><string/>\n"
          "  <key>int</key><integer>42</integer>\n"
          "  <key>neg</key><integer> -7 </integer>\n"
          "  <key>wide</key><integer>4294967297</integer>\n"
          "  <key>hex</key><integer>0x10</integer>\n"
          "  <key>real</key><real>2.5</real>\n"
          "  <key>inf</key><real>+infinity</real>\n"
          "  <key>yes</key><true/>\n"
          "  <key>no</key><false/>\n"
          "  <key>when</key><date>2020-01-01T00:00:00Z</date>\n"
          "  <key>blob</key><data>AAEC</data>\n"
          "  <key>list</key><array><integer>1</integer><string>two</string><dict/></array>\n"
          "  <key>int</key><integer>43</integer>\n"
          "</dict>\n</plist>\n";
    Value root;
    std::string error;
    ASSERT_TRUE(PropertyList::parse(xml.data(), xml.size(), &root, &error)) << error;
    const ValueMap& map = root.asValueMap();
    using Type = Value::Type;
    EXPECT_EQ(map.at("text").asString(), "a & b <c> \xC3\xA9");
    EXPECT_EQ(map.at("empty").getType(), Type::STRING);
    EXPECT_EQ(map.at("int").asInt(), 43) << "a repeated key replaces the earlier entry";
    EXPECT_EQ(map.at("neg").asInt(), -7);
    EXPECT_EQ(map.at("wide").getType(), Type::INTEGER);
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    EXPECT_EQ(map.at("wide").asInt(), 1) << "integers are cut to 32 bits";
    EXPECT_EQ(map.at("hex").asInt(), 16);
    EXPECT_EQ(map.at("real").getType(), Type::DOUBLE);
    EXPECT_EQ(map.at("real").asDouble(), 2.5);
    EXPECT_TRUE(std::isinf(map.at("inf").asDouble()));
    EXPECT_EQ(map.at("yes").getType(), Type::BOOLEAN);
    EXPECT_TRUE(map.at("yes").asBool());
    EXPECT_FALSE(map.at("no").asBool());
    EXPECT_TRUE(map.at("when").isNull()) << "dates have no value form but keep their key";
    EXPECT_TRUE(map.at("blob").isNull());
    ASSERT_EQ(map.at("list").asValueVector().size(), 3u);
    EXPECT_EQ(map.at("list").asValueVector()[2].getType(), Type::MAP);
}

// The low nibble of 0xD6 is the pair count. Six key references (1 to 6) come first, then six value
// references (7 to 12), so key 1 pairs with object 7. The key t is stored as UTF-16 (0x61, then 00
// 74) and must be found under its UTF-8 name.
TEST(PropertyList, BinaryValuesConvertByTheirMarker)
{
    // {"f": 4-byte real, "d": 8-byte real, "big": 8-byte int, "huge": 16-byte int, "uid": UID, "t": true}
    const std::string file = bplist({
        bytes({0xD6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
        bytes({0x51, 'f'}),
        bytes({0x51, 'd'}),
        bytes({0x53, 'b', 'i', 'g'}),
        bytes({0x54, 'h', 'u', 'g', 'e'}),
        bytes({0x53, 'u', 'i', 'd'}),
        bytes({0x61, 0x00, 't'}),
        bytes({0x22, 0x3F, 0xC0, 0x00, 0x00}),
        bytes({0x23, 0x40, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
        bytes({0x13, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05}),
        bytes({0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
               0xFE}),
        bytes({0x80, 0x07}),
        bytes({0x09}),
    });
    Value root;
    std::string error;
    ASSERT_TRUE(PropertyList::parse(file.data(), file.size(), &root, &error)) << error;
    const ValueMap& map = root.asValueMap();
    ASSERT_EQ(map.size(), 6u);
    EXPECT_EQ(map.at("f").getType(), Value::Type::FLOAT);
    EXPECT_EQ(map.at("f").asFloat(), 1.5f);
    EXPECT_EQ(map.at("d").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(map.at("d").asDouble(), 2.5);
    // The stored integer is 2^32 + 5; as in XML, the low 32 bits remain.
    EXPECT_EQ(map.at("big").asInt(), 5);
    // All 16 bytes are FF but the last, FE, so the low 32 bits are 0xFFFFFFFE, which is -2.
    EXPECT_EQ(map.at("huge").asInt(), -2);
    EXPECT_TRUE(map.at("uid").isNull());
    EXPECT_TRUE(map.at("t").asBool());
}

TEST(PropertyList, UnwritableValuesFail)
{
    const Value unwritable[] = {
        Value(),
        Value(ValueVector {Value(1), Value()}),
        Value(ValueMap {{"t", Value(ValueMapIntKey {{1, Value(1)}})}}),
    };
    for (Format format : {Format::XML, Format::BINARY}) {
        for (const Value& value : unwritable) {
            // Starts filled so that the check below proves that serialize() clears the output on
            // failure.
            std::string out = "stale";
            std::string error;
            EXPECT_FALSE(PropertyList::serialize(value, format, &out, &error)) << formatName(format);
            EXPECT_TRUE(out.empty());
            EXPECT_FALSE(error.empty());
        }
        std::string out;
        // The length of 10 is given because the zero byte would end the literal early. XML 1.0
        // cannot write that character, not even as a reference.
        EXPECT_FALSE(PropertyList::serialize(Value(std::string("nul\0inside", 10)), Format::XML, &out));
        EXPECT_FALSE(PropertyList::serialize(Value("bad \xFF utf-8"), Format::BINARY, &out));
    }
}

TEST(PropertyList, MalformedInputFailsCleanly)
{
    // Objects start at 8, 11 and 13 and the offset table at 15. The three objects are numbered 0
    // to 2, so a top object of 3 is the first one out of range.
    const std::string valid = bplist({bytes({0xA2, 1, 2}), bytes({0x10, 1}), bytes({0x51, 'a'})});
    // Positions must be checked without wrapping: a table offset of 2^64 - 1 plus three entries
    // comes to 2. In the case of the object offset into the table, the table starts at 12 and byte
    // 13 is its second entry, which is made to point at itself.
    const struct
    {
        const char* what;
        // Some counts overflow when scaled: 0x8000000000000000 UTF-16 units of two bytes come to 0
        // in 64 bits, and 0x8000000000000001 dictionary pairs of two references come to 2. Counts
        // therefore have to be compared with the bytes left before they are multiplied.
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"truncated binary", valid.substr(0, valid.size() / 2)},
        {"signature only", "bplist00"},
        {"offset size 0", withTrailer(valid, 6, 0)},
        {"offset size 9", withTrailer(valid, 6, 9)},
        {"reference size 0", withTrailer(valid, 7, 0)},
        {"no objects", withTrailer(valid, 8, 0)},
        {"huge object count", withTrailer(valid, 8, std::uint64_t(1) << 62)},
        {"top out of range", withTrailer(valid, 16, 3)},
        {"table past the end", withTrailer(valid, 24, 1u << 20)},
        {"table in the header", withTrailer(valid, 24, 2)},
        {"table offset wraps", withTrailer(valid, 24, ~std::uint64_t(0))},
        {"object offset into the table",
         bplist({bytes({0xA1, 1}), bytes({0x10, 1})}).replace(13, 1, 1, char(13))},
        {"reference out of range", bplist({bytes({0xA1, 5})})},
        {"self-referencing array", bplist({bytes({0xA1, 0})})},
        {"two arrays in a cycle", bplist({bytes({0xA1, 1}), bytes({0xA1, 0})})},
        {"dictionary holding itself", bplist({bytes({0xD1, 1, 0}), bytes({0x51, 'k'})})},
        {"huge array count", bplist({bytes({0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})})},
        {"huge dictionary count", bplist({bytes({0xDF, 0x13, 0x80, 0, 0, 0, 0, 0, 0, 1})})},
        {"huge string count", bplist({bytes({0x5F, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})})},
        {"huge UTF-16 count", bplist({bytes({0x6F, 0x13, 0x80, 0, 0, 0, 0, 0, 0, 0})})},
        {"huge data count", bplist({bytes({0x4F, 0x12, 0x7F, 0xFF, 0xFF, 0xFF})})},
        {"count that is not an integer", bplist({bytes({0x5F, 0x20, 1})})},
        {"count of 16 bytes", bplist({bytes({0x5F, 0x14, 1})})},
        {"string past the objects", bplist({bytes({0x55, 'a'})})},
        {"integer past the objects", bplist({bytes({0x13, 1, 2})})},
        {"integer of 32 bytes", bplist({bytes({0x15, 1})})},
        {"real of 2 bytes", bplist({bytes({0x21, 1, 2})})},
        {"unknown marker", bplist({bytes({0x90})})},
        {"unknown simple object", bplist({bytes({0x0C})})},
        {"lone surrogate", bplist({bytes({0x61, 0xD8, 0x00})})},
        {"non-string key", bplist({bytes({0xD1, 1, 2}), bytes({0x10, 5}), bytes({0x10, 6})})},
        {"deep chain", chainOfArrays(200)},
        {"shared explosion", sharedExplosion()},
        {"not XML", "this is no property list"},
        {"unterminated XML", xmlPlist("<dict><key>a</key>")},
        {"empty plist", xmlPlist("")},
        {"key without value", xmlPlist("<dict><key>a</key></dict>")},
        {"value without key", xmlPlist("<dict><string>a</string></dict>")},
        {"bad integer", xmlPlist("<integer>12x</integer>")},
        {"empty integer", xmlPlist("<integer/>")},
        {"bad real", xmlPlist("<real>abc</real>")},
        {"real out of range", xmlPlist("<real>1e999</real>")},
        {"unknown element", xmlPlist("<dict><key>a</key><frob/></dict>")},
        {"deep XML", nestedXmlArrays(80)},
        {"deeper XML", nestedXmlArrays(5000)},
    };
    for (const auto& c : cases) {
        // Starts as 7 so that isNull() shows that the parser resets the result on failure.
        Value root(7);
        std::string error;
        EXPECT_FALSE(PropertyList::parse(c.input.data(), c.input.size(), &root, &error)) << c.what;
        EXPECT_TRUE(root.isNull()) << c.what;
        if (!c.input.empty()) {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
    // The valid file the binary cases were made from parses.
    Value root;
    ASSERT_TRUE(PropertyList::parse(valid.data(), valid.size(), &root));
    EXPECT_EQ(root.asValueVector().size(), 2u);
}

// Object 1 is used three times without containing itself. Cycle detection therefore has to look at
// the objects now being expanded, not at all those seen before, or the second use would be
// refused.
TEST(PropertyList, SharedObjectsWithinTheBudgetAreExpanded)
{
    // Keys shared by many dictionaries, as binary writers produce them.
    const std::string file
        = bplist({bytes({0xA3, 1, 1, 1}), bytes({0xD1, 2, 3}), bytes({0x51, 'k'}), bytes({0x10, 9})});
    Value root;
    ASSERT_TRUE(PropertyList::parse(file.data(), file.size(), &root));
    ASSERT_EQ(root.asValueVector().size(), 3u);
    for (const Value& item : root.asValueVector()) EXPECT_EQ(item.asValueMap().at("k").asInt(), 9);

    // Pointer and size come from two temporaries with equal content; both live until the end of
    // the statement, so the pointer stays valid during the call.
    EXPECT_TRUE(PropertyList::parse(chainOfArrays(60).data(), chainOfArrays(60).size(), &root))
        << "nesting a little under the limit is fine";
}

TEST(PropertyList, FileUtilsGivesAnEmptyMapForAnythingButADictionary)
{
    FileUtils* files = FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    const std::string array = xmlPlist("<array><integer>1</integer></array>");
    // The only element of this array is the array itself, so parsing fails, while the list above
    // parses and merely has the wrong root type.
    const std::string cycle = bplist({bytes({0xA1, 0})});
    const std::string dict = xmlPlist("<dict><key>a</key><integer>1</integer></dict>");

    EXPECT_TRUE(files->getValueMapFromData(array.data(), int(array.size())).empty());
    EXPECT_TRUE(files->getValueMapFromData(cycle.data(), int(cycle.size())).empty());
    EXPECT_TRUE(files->getValueMapFromData(nullptr, 10).empty());
    // The length is signed here. Turned into a size, -1 would be a huge count, so it has to be
    // refused first.
    EXPECT_TRUE(files->getValueMapFromData(dict.data(), -1).empty());
    EXPECT_EQ(files->getValueMapFromData(dict.data(), int(dict.size())).at("a").asInt(), 1);
}
