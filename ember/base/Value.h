// The engine's variant: scalars, strings, vectors and maps of values.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace ember {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

class Value
{
public:
    enum class Type : int
    {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        UNSIGNED = 3,
        FLOAT = 4,
        DOUBLE = 5,
        BOOLEAN = 6,
        STRING = 7,
        VECTOR = 8,
        MAP = 9,
        INT_KEY_MAP = 10
    };

    static const Value Null;

    constexpr Value() noexcept : _field{}, _type(Type::NONE) {}
    Value(unsigned char v);
    Value(int v);
    Value(unsigned int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);
    Value(const std::string& v);
    Value(std::string&& v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);
    Value(const ValueMapIntKey& v);
    Value(ValueMapIntKey&& v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // References to the held container. The const forms give an empty static
    // container for any other kind; the mutable forms first turn a value of
    // another kind into an empty container of the asked kind.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    // A readable, tab-indented dump, one scalar per line.
    std::string getDescription() const;

    // Deletes any owned string or container; the value becomes NONE.
    void clear();

private:
    // Switches to `type`, keeping the owned object when the type is unchanged.
    // A failed allocation leaves the value NONE.
    void reset(Type type);

    union Field;
    template <typename Container>
    Container& ensureContainer(Type type, Container* Field::*member, const char* kindName);

    union Field
    {
        unsigned long long raw; // first, so that {} zeroes the whole payload
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    Field _field;
    Type _type;
};

} // namespace ember
