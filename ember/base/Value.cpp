/*
 * A tagged union holds one scalar inline or owns one heap-allocated string, vector or map, and the
 * type tag decides which payload may be read. Copies and constructors install heap payloads
 * through reset(), which drops the old payload through clear() and sets the new tag last; moves
 * take over the pointer instead. The scalar readers convert between kinds without changing the
 * value, whereas the mutable container readers replace a payload of another kind. Containers hold
 * further values, so copying, destroying and dumping recurse through the tree.
 */
#include "ember/base/Value.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <locale>
#include <new>
#include <sstream>

#include "ember/base/Log.h"
#include "ember/base/Utils.h"

namespace ember {

// The const container accessors return references to these objects when the kind does not match,
// so such a reference does not depend on the lifetime of the value that was asked.
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

namespace {

// Float to integer truncation toward zero that saturates at the ends of the
// target range and maps NaN to 0, instead of the undefined plain cast.
template <typename Int>
Int saturatingTruncate(double value)
{
    // NaN fails both range comparisons below and would otherwise reach the cast, so it has to be
    // sorted out first.
    if (std::isnan(value)) return 0;
    constexpr double kMin = static_cast<double>(std::numeric_limits<Int>::min());
    // max + 1 is a power of two and exact as a double.
    constexpr double kMaxPlusOne = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    // For an unsigned target the minimum is 0, so every negative input ends here as 0.
    if (value <= kMin) return std::numeric_limits<Int>::min();
    // For a 32-bit int the limit is 1073741824 * 2.0 = 2147483648.0, so 3e9 returns 2147483647 and
    // never reaches the cast.
    if (value >= kMaxPlusOne) return std::numeric_limits<Int>::max();
    return static_cast<Int>(std::trunc(value));
}

// atoi without its undefined behaviour on out-of-range text.
int parseInt(const std::string& text)
{
    // strtol stops at the first character that does not belong to the number, so "12px" gives 12
    // and text without leading digits gives 0. On overflow it returns the nearest limit of long,
    // which the comparisons then bring into int range.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

template <typename Number>
std::string fixedText(Number value, int digits)
{
    std::ostringstream out;
    // The classic locale keeps a global locale from changing the decimal point or grouping the
    // digits.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(digits) << value;
    return out.str();
}

template <typename Number>
std::string plainText(Number value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

void appendTabs(std::string& text, int depth)
{
    text.append(static_cast<std::size_t>(depth), '\t');
}

// Every branch ends its text with a newline, which lets the caller append the next entry directly.
// The depth is that of the value's own brackets; entries are indented one tab further.
std::string descriptionAtDepth(const Value& value, int depth)
{
    std::string text;
    switch (value.getType())
    {
    case Value::Type::VECTOR: {
        // A nested container follows "key: " on the same line, so it first moves to a new line; at
        // depth 0 getDescription() has already written that newline.
        if (depth >= 1) text += "\n";
        appendTabs(text, depth);
        text += "[\n";
        int index = 0;
        for (const Value& element : value.asValueVector())
        {
            appendTabs(text, depth + 1);
            text += std::to_string(index++);
            text += ": ";
            text += descriptionAtDepth(element, depth + 1);
        }
        appendTabs(text, depth);
        text += "]\n";
        break;
    }
    case Value::Type::MAP:
    case Value::Type::INT_KEY_MAP: {
        if (depth >= 1) text += "\n";
        appendTabs(text, depth);
        text += "{\n";
        auto appendEntry = [&](const std::string& key, const Value& entry) {
            appendTabs(text, depth + 1);
            text += key;
            text += ": ";
            text += descriptionAtDepth(entry, depth + 1);
        };
        if (value.getType() == Value::Type::MAP)
        {
            // Both map kinds are unordered, so the order of entries in the dump is unspecified and
            // unsuitable for comparing two values as text.
            for (const auto& [key, entry] : value.asValueMap()) appendEntry(key, entry);
        }
        else
        {
            for (const auto& [key, entry] : value.asIntKeyMap()) appendEntry(std::to_string(key), entry);
        }
        appendTabs(text, depth);
        text += "}\n";
        break;
    }
    // Scalars and strings print as asString() gives them; a NONE value leaves nothing after its
    // key.
    default:
        text = value.asString();
        text += "\n";
        break;
    }
    return text;
}

} // namespace

// Delegating to Value() zeroes the whole union first, so the bytes not covered by a narrow scalar
// are defined before the member is set.
Value::Value(unsigned char v) : Value() { _type = Type::BYTE; _field.byteVal = v; }
Value::Value(int v) : Value() { _type = Type::INTEGER; _field.intVal = v; }
Value::Value(unsigned int v) : Value() { _type = Type::UNSIGNED; _field.unsignedVal = v; }
Value::Value(float v) : Value() { _type = Type::FLOAT; _field.floatVal = v; }
Value::Value(double v) : Value() { _type = Type::DOUBLE; _field.doubleVal = v; }
Value::Value(bool v) : Value() { _type = Type::BOOLEAN; _field.boolVal = v; }

// A null pointer still produces a STRING value holding empty text, not a NONE value.
Value::Value(const char* v) : Value()
{
    reset(Type::STRING);
    // The pointer is null when reset() could not allocate; the value then stays NONE and the text
    // is dropped.
    if (_field.strVal != nullptr && v != nullptr) *_field.strVal = v;
}

// Because Value() has already completed, an exception while copying the text runs the destructor,
// which frees the string allocated by reset(). The copying container constructors below rely on
// the same rule.
Value::Value(const std::string& v) : Value()
{
    reset(Type::STRING);
    if (_field.strVal != nullptr) *_field.strVal = v;
}

Value::Value(std::string&& v) : Value()
{
    reset(Type::STRING);
    if (_field.strVal != nullptr) *_field.strVal = std::move(v);
}

Value::Value(const ValueVector& v) : Value()
{
    reset(Type::VECTOR);
    if (_field.vectorVal != nullptr) *_field.vectorVal = v;
}

Value::Value(ValueVector&& v) : Value()
{
    reset(Type::VECTOR);
    if (_field.vectorVal != nullptr) *_field.vectorVal = std::move(v);
}

Value::Value(const ValueMap& v) : Value()
{
    reset(Type::MAP);
    if (_field.mapVal != nullptr) *_field.mapVal = v;
}

Value::Value(ValueMap&& v) : Value()
{
    reset(Type::MAP);
    if (_field.mapVal != nullptr) *_field.mapVal = std::move(v);
}

Value::Value(const ValueMapIntKey& v) : Value()
{
    reset(Type::INT_KEY_MAP);
    if (_field.intKeyMapVal != nullptr) *_field.intKeyMapVal = v;
}

Value::Value(ValueMapIntKey&& v) : Value()
{
    reset(Type::INT_KEY_MAP);
    if (_field.intKeyMapVal != nullptr) *_field.intKeyMapVal = std::move(v);
}

// Starting as NONE gives the assignment a valid target with nothing to delete.
Value::Value(const Value& other) : Value()
{
    *this = other;
}

Value::Value(Value&& other) noexcept : Value()
{
    *this = std::move(other);
}

Value::~Value()
{
    clear();
}

Value& Value::operator=(const Value& other)
{
    if (this == &other) return *this;

    // The source may live inside this value (an element of its own vector or
    // map), so its contents are copied out before this value is changed.
    switch (other._type)
    {
    case Type::STRING: {
        std::string copy(*other._field.strVal);
        // When this value is already a STRING, reset() keeps the existing object and the move
        // below merely replaces its contents; the container cases work the same way.
        reset(Type::STRING);
        if (_field.strVal != nullptr) *_field.strVal = std::move(copy);
        break;
    }
    case Type::VECTOR: {
        ValueVector copy(*other._field.vectorVal);
        reset(Type::VECTOR);
        if (_field.vectorVal != nullptr) *_field.vectorVal = std::move(copy);
        break;
    }
    case Type::MAP: {
        ValueMap copy(*other._field.mapVal);
        copy.max_load_factor(other._field.mapVal->max_load_factor());
        reset(Type::MAP);
        if (_field.mapVal != nullptr) *_field.mapVal = std::move(copy);
        break;
    }
    case Type::INT_KEY_MAP: {
        ValueMapIntKey copy(*other._field.intKeyMapVal);
        copy.max_load_factor(other._field.intKeyMapVal->max_load_factor());
        reset(Type::INT_KEY_MAP);
        if (_field.intKeyMapVal != nullptr) *_field.intKeyMapVal = std::move(copy);
        break;
    }
    default:
        clear();
        _field = other._field;
        _type = other._type;
        break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other) return *this;
    // Taken before clearing: the source may be owned by this value.
    const Field field = other._field;
    const Type type = other._type;
    // The source must be NONE before clear() runs: if it is an element of this value's own
    // container, clear() destroys it, and its destructor would otherwise delete the payload being
    // moved.
    other._field.raw = 0;
    other._type = Type::NONE;
    clear();
    _field = field;
    _type = type;
    return *this;
}

// Deleting a container runs the destructor of each element, which comes back here, so a whole tree
// is released by recursion as deep as its nesting. References obtained from the container
// accessors become invalid.
void Value::clear()
{
    switch (_type)
    {
    case Type::STRING: delete _field.strVal; break;
    case Type::VECTOR: delete _field.vectorVal; break;
    case Type::MAP: delete _field.mapVal; break;
    case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
    default: break;
    }
    // Resetting pointer and tag together makes a repeated call, including the one from the
    // destructor, do nothing.
    _field.raw = 0;
    _type = Type::NONE;
}

void Value::reset(Type type)
{
    // With an unchanged type the old contents remain, so a caller wanting an empty container must
    // empty it itself.
    if (_type == type) return;
    clear();
    switch (type)
    {
    case Type::STRING:
        _field.strVal = new (std::nothrow) std::string();
        if (_field.strVal == nullptr) return;
        break;
    case Type::VECTOR:
        _field.vectorVal = new (std::nothrow) ValueVector();
        if (_field.vectorVal == nullptr) return;
        break;
    case Type::MAP:
        _field.mapVal = new (std::nothrow) ValueMap();
        if (_field.mapVal == nullptr) return;
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new (std::nothrow) ValueMapIntKey();
        if (_field.intKeyMapVal == nullptr) return;
        break;
    default:
        break;
    }
    // Set only after the allocation succeeded: the early returns above leave the NONE tag from
    // clear() with a null pointer, which is what the callers test for.
    _type = type;
}

// Wider integers keep just their low eight bits, so 300 gives 44. NONE and the container kinds
// read as 0.
unsigned char Value::asByte() const
{
    switch (_type)
    {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return static_cast<unsigned char>(_field.intVal);
    case Type::UNSIGNED: return static_cast<unsigned char>(_field.unsignedVal);
    // Goes through int, so the fraction is dropped and the range clamped before the low byte is
    // taken: -1.0 becomes -1 and then 255.
    case Type::FLOAT: return static_cast<unsigned char>(saturatingTruncate<int>(_field.floatVal));
    case Type::DOUBLE: return static_cast<unsigned char>(saturatingTruncate<int>(_field.doubleVal));
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    case Type::STRING: return static_cast<unsigned char>(parseInt(*_field.strVal));
    default: return 0;
    }
}

int Value::asInt() const
{
    switch (_type)
    {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    // Values above the int maximum wrap rather than clamp: 4294967295 reads as -1.
    case Type::UNSIGNED: return static_cast<int>(_field.unsignedVal);
    case Type::FLOAT: return saturatingTruncate<int>(_field.floatVal);
    case Type::DOUBLE: return saturatingTruncate<int>(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    case Type::STRING: return parseInt(*_field.strVal);
    default: return 0;
    }
}

unsigned int Value::asUnsignedInt() const
{
    switch (_type)
    {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return static_cast<unsigned int>(_field.intVal);
    case Type::UNSIGNED: return _field.unsignedVal;
    // Floating-point values clamp while integers wrap: -2.0 gives 0 here, but an INTEGER of -2
    // gives 4294967294 above.
    case Type::FLOAT: return saturatingTruncate<unsigned int>(_field.floatVal);
    case Type::DOUBLE: return saturatingTruncate<unsigned int>(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1u : 0u;
    case Type::STRING: return static_cast<unsigned int>(std::strtoul(_field.strVal->c_str(), nullptr, 10));
    default: return 0;
    }
}

float Value::asFloat() const
{
    switch (_type)
    {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return static_cast<float>(_field.intVal);
    case Type::UNSIGNED: return static_cast<float>(_field.unsignedVal);
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return static_cast<float>(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1.0f : 0.0f;
    // utils::atof cuts the fraction to seven digits before parsing, so "0.123456789" is read as
    // 0.1234567; asDouble() has the same limit for strings.
    case Type::STRING: return static_cast<float>(utils::atof(_field.strVal->c_str()));
    default: return 0.0f;
    }
}

double Value::asDouble() const
{
    switch (_type)
    {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::UNSIGNED: return _field.unsignedVal;
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return _field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING: return utils::atof(_field.strVal->c_str());
    default: return 0.0;
    }
}

bool Value::asBool() const
{
    switch (_type)
    {
    case Type::BYTE: return _field.byteVal != 0;
    case Type::INTEGER: return _field.intVal != 0;
    case Type::UNSIGNED: return _field.unsignedVal != 0;
    // NaN compares unequal to zero and therefore counts as true, as it does for DOUBLE.
    case Type::FLOAT: return _field.floatVal != 0.0f;
    case Type::DOUBLE: return _field.doubleVal != 0.0;
    case Type::BOOLEAN: return _field.boolVal;
    // The comparison is exact and case-sensitive, and no number is parsed: "0.0" and "False" both
    // count as true.
    case Type::STRING: return *_field.strVal != "0" && *_field.strVal != "false";
    default: return false;
    }
}

std::string Value::asString() const
{
    switch (_type)
    {
    // The byte becomes a character, not a number: 65 gives "A". The explicit length of 1 also
    // preserves a zero byte.
    case Type::BYTE: return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER: return plainText(_field.intVal);
    case Type::UNSIGNED: return plainText(_field.unsignedVal);
    // The digit count is fixed and trailing zeros stay, so 1.5 gives "1.5000000"; a DOUBLE gets
    // sixteen decimals.
    case Type::FLOAT: return fixedText(_field.floatVal, 7);
    case Type::DOUBLE: return fixedText(_field.doubleVal, 16);
    case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
    case Type::STRING: return *_field.strVal;
    // Containers have no string form here and give empty text, just as NONE does; getDescription()
    // is the way to print them.
    default: return std::string();
    }
}

// The mutable accessors turn a value of another kind into an empty container
// of the asked kind instead of reading the wrong payload; only dropping a
// non-null value is reported.
template <typename Container>
Container& Value::ensureContainer(Type type, Container* Field::*member, const char* kindName)
{
    // `member` must name the union pointer that belongs to `type`, since the tag check is all that
    // guards the dereference at the end.
    if (_type != type)
    {
        if (_type != Type::NONE) log("Value: a value of type %d is used as %s; it is replaced", static_cast<int>(_type), kindName);
        reset(type);
    }
    if (_type != type)
    {
        // Out of memory: hand out an empty scratch container rather than null.
        thread_local Container scratch;
        // The scratch container is shared by all failed calls for this container type on the
        // thread, so what an earlier caller put in it is removed before it is handed out again.
        scratch.clear();
        return scratch;
    }
    return *(_field.*member);
}

ValueVector& Value::asValueVector()
{
    return ensureContainer(Type::VECTOR, &Field::vectorVal, "a vector");
}

const ValueVector& Value::asValueVector() const
{
    // Unlike the mutable form, a mismatch neither changes the value nor logs anything.
    return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull;
}

ValueMap& Value::asValueMap()
{
    return ensureContainer(Type::MAP, &Field::mapVal, "a map");
}

const ValueMap& Value::asValueMap() const
{
    return _type == Type::MAP ? *_field.mapVal : ValueMapNull;
}

ValueMapIntKey& Value::asIntKeyMap()
{
    return ensureContainer(Type::INT_KEY_MAP, &Field::intKeyMapVal, "an integer-keyed map");
}

const ValueMapIntKey& Value::asIntKeyMap() const
{
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : ValueMapIntKeyNull;
}

std::string Value::getDescription() const
{
    // The leading newline puts the dump on a line of its own in a log. A vector holding just 5
    // gives an empty line, "[", a tab with "0: 5", and "]".
    std::string text = "\n";
    text += descriptionAtDepth(*this, 0);
    return text;
}

} // namespace ember
