// XML property lists: read through tinyxml2, written by hand.
#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include "ember/base/Value.h"
#include "ember/platform/PropertyListDetail.h"

namespace ember {
namespace PropertyList {
namespace detail {

namespace {

using tinyxml2::XMLElement;

// Null counts as empty text, so the number parsers can pass on what GetText returns for an element
// without text. The view points into the given buffer and must not outlive it.
std::string_view trimmed(const char* text)
{
    std::string_view view = text != nullptr ? text : "";
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!view.empty() && isSpace(view.front())) view.remove_prefix(1);
    while (!view.empty() && isSpace(view.back())) view.remove_suffix(1);
    return view;
}

// Decimal or 0x-prefixed hexadecimal, kept modulo 2^64 and then cut to the
// low 32 bits like every integer read from a property list.
bool parseInteger(const char* text, int* value)
{
    std::string_view digits = trimmed(text);
    bool negative = false;
    // At most one sign is taken, so "--5" fails at the second dash in the loop below.
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // The prefix counts only when something follows it; a bare "0x" stays decimal and is refused
    // at the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    // Refuses blank text and a lone sign, which would otherwise read as 0.
    if (digits.empty()) return false;

    std::uint64_t accumulated = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Unsigned arithmetic wraps instead of overflowing, so a number too long for 64 bits is
        // cut down, not refused. 4294967295 ends up as -1, the same low 32 bits.
        accumulated = accumulated * std::uint64_t(base) + std::uint64_t(digit);
    }
    // Two's complement negation done unsigned: for "-1" it turns 1 into 2^64 - 1, whose low 32
    // bits read as -1.
    if (negative) accumulated = ~accumulated + 1;
    *value = static_cast<int>(static_cast<std::uint32_t>(accumulated));
    return true;
}

bool parseReal(const char* text, double* value)
{
    std::string_view digits = trimmed(text);
    // from_chars takes no leading plus, yet realText writes "+infinity", so the plus is dropped
    // first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return false;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
    // The whole text must be used up, so "1.5x" fails, as does a number beyond the range of a
    // double.
    return status == std::errc() && end == digits.data() + digits.size();
}

// All text and CDATA directly inside the element, in order.
std::string textOf(const XMLElement* element)
{
    std::string text;
    // Comments and child elements give null from ToText and are skipped; text on both sides of a
    // comment is joined.
    for (const auto* node = element->FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (const auto* piece = node->ToText()) text += piece->Value();
    }
    return text;
}

// Recursive: each container converts its children one level deeper and is built in a local first,
// so *out is set only on success. A failure passes straight up with the innermost reason in
// *error.
bool convert(const XMLElement* element, int depth, Value* out, std::string* error)
{
    const char* name = element->Name();
    if (std::strcmp(name, "dict") == 0 || std::strcmp(name, "array") == 0) {
        // The root has depth 0, so 64 nested containers pass and the 65th is refused before
        // anything below it is visited. Scalars are not limited.
        if (depth >= kMaxDepth) return fail(error, "containers nested too deeply");
    }

    if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        // Each round consumes two sibling elements, a key and its value, so the step is made at
        // the end of the body and not in the loop header.
        for (const XMLElement* key = element->FirstChildElement(); key != nullptr;) {
            if (std::strcmp(key->Name(), "key") != 0) return fail(error, "dictionary entry without a <key>");
            const XMLElement* valueElement = key->NextSiblingElement();
            if (valueElement == nullptr) return fail(error, "dictionary key without a value");
            Value value;
            if (!convert(valueElement, depth + 1, &value, error)) return false;
            // When a key occurs twice the later value wins. Blanks around the key's text are part
            // of the key.
            map[textOf(key)] = std::move(value);
            key = valueElement->NextSiblingElement();
        }
        *out = Value(std::move(map));
    } else if (std::strcmp(name, "array") == 0) {
        ValueVector vector;
        for (const XMLElement* item = element->FirstChildElement(); item != nullptr;
             item = item->NextSiblingElement()) {
            Value value;
            if (!convert(item, depth + 1, &value, error)) return false;
            vector.push_back(std::move(value));
        }
        *out = Value(std::move(vector));
    } else if (std::strcmp(name, "string") == 0 || std::strcmp(name, "key") == 0) {
        *out = Value(textOf(element));
    } else if (std::strcmp(name, "integer") == 0) {
        int value = 0;
        if (!parseInteger(element->GetText(), &value)) return fail(error, "bad <integer>");
        *out = Value(value);
    } else if (std::strcmp(name, "real") == 0) {
        double value = 0;
        if (!parseReal(element->GetText(), &value)) return fail(error, "bad <real>");
        *out = Value(value);
    } else if (std::strcmp(name, "true") == 0) {
        *out = Value(true);
    } else if (std::strcmp(name, "false") == 0) {
        *out = Value(false);
    } else if (std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
        // The content of these two is dropped and the value cleared, so a list that holds them
        // still loads.
        out->clear();
    } else {
        return fail(error, "unknown element");
    }
    return true;
}

// Appends the XML form of one value tree to a string it doesn't own. write picks the form by type
// and calls itself through writeArray and writeDict; depth is both the number of tabs and the
// nesting checked against kMaxDepth. After a failure the text written so far stays in the output.
class XmlWriter
{
public:
    XmlWriter(std::string* out, std::string* error) : _out(out), _error(error) {}

    bool write(const Value& value, int depth)
    {
        // The opening indent is written here for every type, so the methods below start right at
        // their tag.
        indent(depth);
        switch (value.getType()) {
        case Value::Type::BYTE:
        case Value::Type::UNSIGNED:
            // Values above the int range are written in full, and parseInteger brings back the
            // same 32 bits as a negative int.
            return element("integer", std::to_string(value.asUnsignedInt()));
        case Value::Type::INTEGER:
            return element("integer", std::to_string(value.asInt()));
        case Value::Type::FLOAT:
            // Passed on as a float, not widened, so that 0.1f is written as 0.1 and not with the
            // extra digits of its double value.
            return element("real", realText(value.asFloat()));
        case Value::Type::DOUBLE:
            return element("real", realText(value.asDouble()));
        case Value::Type::BOOLEAN:
            *_out += value.asBool() ? "<true/>\n" : "<false/>\n";
            return true;
        case Value::Type::STRING:
            return textElement("string", value.asString());
        case Value::Type::VECTOR:
            return writeArray(value.asValueVector(), depth);
        case Value::Type::MAP:
            return writeDict(value.asValueMap(), depth);
        case Value::Type::NONE:
            return fail(_error, "a null value has no property-list form");
        case Value::Type::INT_KEY_MAP:
            return fail(_error, "a map with integer keys has no property-list form");
        }
        return fail(_error, "unknown value type");
    }

private:
    template <typename Real>
    static std::string realText(Real real)
    {
        // Spelled out so that the text doesn't depend on to_chars; parseReal reads all three forms
        // back.
        if (std::isnan(real)) return "nan";
        if (std::isinf(real)) return real > 0 ? "+infinity" : "-infinity";
        char buffer[64];
        // to_chars gives the shortest text that reads back to the same number, whatever the
        // locale. For a double that is at most 24 characters, so the buffer suffices and the
        // result's error code isn't looked at.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, real);
        return std::string(buffer, result.ptr);
    }

    void indent(int depth) { _out->append(std::size_t(depth), '\t'); }

    // The text goes in as it is, so anything that may hold markup characters must come through
    // textElement.
    bool element(const char* tag, const std::string& text)
    {
        *_out += '<';
        *_out += tag;
        *_out += '>';
        *_out += text;
        *_out += "</";
        *_out += tag;
        *_out += ">\n";
        return true;
    }

    bool textElement(const char* tag, const std::string& text)
    {
        std::string escaped;
        escaped.reserve(text.size());
        for (char c : text) {
            // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a
            // control character in the test below; as unsigned it is copied unchanged.
            const auto byte = static_cast<unsigned char>(c);
            switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                // Control characters would be lost or rejected as raw text
                // (a carriage return, say, is folded by every XML reader).
                if (byte == 0) return fail(_error, "a string holds a NUL character");
                if (byte < 0x20 && c != '\n' && c != '\t')
                    escaped += "&#" + std::to_string(byte) + ";";
                else
                    escaped += c;
            }
        }
        return element(tag, escaped);
    }

    bool writeArray(const ValueVector& vector, int depth)
    {
        // Checked before the empty case, so an empty array at depth 64 is refused just as convert
        // would refuse it.
        if (depth >= kMaxDepth) return fail(_error, "containers nested too deeply");
        if (vector.empty()) {
            *_out += "<array/>\n";
            return true;
        }
        *_out += "<array>\n";
        for (const Value& item : vector) {
            if (!write(item, depth + 1)) return false;
        }
        // The closing tag stands on a line of its own, which write has not indented.
        indent(depth);
        *_out += "</array>\n";
        return true;
    }

    bool writeDict(const ValueMap& map, int depth)
    {
        if (depth >= kMaxDepth) return fail(_error, "containers nested too deeply");
        if (map.empty()) {
            *_out += "<dict/>\n";
            return true;
        }
        // Sorted keys make the file the same from run to run.
        std::vector<const ValueMap::value_type*> entries;
        entries.reserve(map.size());
        // Pointers spare copying the values and stay good because the map isn't changed while they
        // are in use.
        for (const auto& entry : map) entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });

        *_out += "<dict>\n";
        for (const auto* entry : entries) {
            // textElement writes no indent, so the key needs one here; the value gets its own from
            // write.
            indent(depth + 1);
            if (!textElement("key", entry->first)) return false;
            if (!write(entry->second, depth + 1)) return false;
        }
        indent(depth);
        *_out += "</dict>\n";
        return true;
    }

    std::string* _out;
    std::string* _error;
};

} // namespace

bool parseXml(const char* bytes, std::size_t size, Value* root, std::string* error)
{
    // Entities are decoded, and blanks at the ends of strings are kept, which is why the number
    // parsers trim for themselves.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // fail copies the message, so it outlives the document that owns it.
    if (document.Parse(bytes, size) != tinyxml2::XML_SUCCESS) return fail(error, document.ErrorStr());

    const XMLElement* top = document.RootElement();
    if (top == nullptr) return fail(error, "no root element");
    // The plist wrapper is optional, and only its first child element is read.
    if (std::strcmp(top->Name(), "plist") == 0) {
        top = top->FirstChildElement();
        if (top == nullptr) return fail(error, "empty <plist>");
    }
    return convert(top, 0, root, error);
}

// Appends to *out, and on failure leaves an unfinished document there, so the caller must use the
// text only when this returns true.
bool writeXml(const Value& root, std::string* out, std::string* error)
{
    *out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n";
    XmlWriter writer(out, error);
    if (!writer.write(root, 0)) return false;
    *out += "</plist>\n";
    return true;
}

} // namespace detail
} // namespace PropertyList
} // namespace ember
