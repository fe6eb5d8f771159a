/*
 * Tests Value, which holds one of several kinds of data and converts between them on request.
 * Scalar conversions are driven by one table with a column per accessor. The later tests cover who
 * owns a container through copy, move and assignment, often by comparing container addresses. The
 * last ones fix what access to the wrong kind does and the exact layout of the text dump.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "ember/base/Value.h"

using namespace ember;

TEST(Value, ConstructorsSetKind)
{
    EXPECT_EQ(Value().getType(), Value::Type::NONE);
    EXPECT_EQ(Value(static_cast<unsigned char>(1)).getType(), Value::Type::BYTE);
    EXPECT_EQ(Value(1).getType(), Value::Type::INTEGER);
    EXPECT_EQ(Value(1u).getType(), Value::Type::UNSIGNED);
    EXPECT_EQ(Value(1.0f).getType(), Value::Type::FLOAT);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::DOUBLE);
    EXPECT_EQ(Value(true).getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(Value("a").getType(), Value::Type::STRING);
    EXPECT_EQ(Value(std::string("a")).getType(), Value::Type::STRING);
    EXPECT_EQ(Value(ValueVector{}).getType(), Value::Type::VECTOR);
    EXPECT_EQ(Value(ValueMap{}).getType(), Value::Type::MAP);
    EXPECT_EQ(Value(ValueMapIntKey{}).getType(), Value::Type::INT_KEY_MAP);
    EXPECT_TRUE(Value::Null.isNull());

    // A null C string still makes a STRING, with empty text, and not a NONE value.
    const char* noText = nullptr;
    Value fromNull(noText);
    EXPECT_EQ(fromNull.getType(), Value::Type::STRING);
    EXPECT_EQ(fromNull.asString(), "");
}

// One input with the expected result of the accessors. There is no float column, because that
// expectation is derived from asDouble. Rows are filled by position, so the field order must match
// the table.
struct ConversionRow
{
    const char* name;
    Value value;
    unsigned char asByte;
    int asInt;
    unsigned int asUnsigned;
    double asDouble;
    bool asBool;
    std::string asString;
};

TEST(Value, ScalarConversions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Integers wrap to a byte: 300 - 256 = 44. Floating values are truncated and clamped instead:
    // 3e9 as int gives 2147483647, and the byte 255 follows from that clamped int. Text that is
    // too large clamps as int but wraps as unsigned: 99999999999 - 23 * 2^32 = 1215752191. Floats
    // print seven decimals and doubles sixteen, which is why 2.9f shows as 2.9000001. Containers
    // convert to zero, false or empty text.
    const ConversionRow rows[] = {
        {"byte", Value(static_cast<unsigned char>(65)), 65, 65, 65, 65.0, true, "A"},
        {"int 300", Value(300), 44, 300, 300, 300.0, true, "300"},
        {"int -3", Value(-3), 253, -3, 4294967293u, -3.0, true, "-3"},
        {"unsigned max", Value(4294967295u), 255, -1, 4294967295u, 4294967295.0, true, "4294967295"},
        {"float 2.9", Value(2.9f), 2, 2, 2, double(2.9f), true, "2.9000001"},
        {"float -2.9", Value(-2.9f), 254, -2, 0, double(-2.9f), true, "-2.9000001"},
        {"float 1.5", Value(1.5f), 1, 1, 1, 1.5, true, "1.5000000"},
        {"float -1", Value(-1.0f), 255, -1, 0, -1.0, true, "-1.0000000"},
        {"float huge", Value(1e20f), 255, 2147483647, 4294967295u, double(1e20f), true, "100000002004087734272.0000000"},
        {"float -huge", Value(-1e20f), 0, -2147483647 - 1, 0, double(-1e20f), true, "-100000002004087734272.0000000"},
        {"double 0.1", Value(0.1), 0, 0, 0, 0.1, true, "0.1000000000000000"},
        {"double 3e9", Value(3e9), 255, 2147483647, 3000000000u, 3e9, true, "3000000000.0000000000000000"},
        {"double 0", Value(0.0), 0, 0, 0, 0.0, false, "0.0000000000000000"},
        {"true", Value(true), 1, 1, 1, 1.0, true, "true"},
        {"false", Value(false), 0, 0, 0, 0.0, false, "false"},
        {"text 42abc", Value("42abc"), 42, 42, 42, 42.0, true, "42abc"},
        {"text 3.14159265", Value("3.14159265"), 3, 3, 3, 3.1415926, true, "3.14159265"},
        {"text huge", Value("99999999999"), 255, 2147483647, 1215752191u, 99999999999.0, true, "99999999999"},
        {"text empty", Value(""), 0, 0, 0, 0.0, true, ""},
        {"none", Value(), 0, 0, 0, 0.0, false, ""},
        {"vector", Value(ValueVector{Value(1)}), 0, 0, 0, 0.0, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0, 0, 0.0, false, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value.asByte(), row.asByte);
        EXPECT_EQ(row.value.asInt(), row.asInt);
        EXPECT_EQ(row.value.asUnsignedInt(), row.asUnsigned);
        EXPECT_DOUBLE_EQ(row.value.asDouble(), row.asDouble);
        EXPECT_FLOAT_EQ(row.value.asFloat(), static_cast<float>(row.asDouble));
        EXPECT_EQ(row.value.asBool(), row.asBool);
        EXPECT_EQ(row.value.asString(), row.asString);
    }

    // NaN stays out of the table because it never compares equal, not even to itself. It converts
    // to 0 as a number but is true as a bool.
    const Value nanValue(nan);
    EXPECT_EQ(nanValue.asInt(), 0);
    EXPECT_EQ(nanValue.asUnsignedInt(), 0u);
    EXPECT_EQ(nanValue.asByte(), 0);
    EXPECT_TRUE(nanValue.asBool());
}

TEST(Value, StringToBool)
{
    // The match is exact and case-sensitive. Text isn't parsed as a number here, so "00" is true,
    // and so is the empty string.
    for (const char* text : {"0", "false"}) EXPECT_FALSE(Value(text).asBool()) << text;
    for (const char* text : {"", "FALSE", "no", "1", "00", "true"}) EXPECT_TRUE(Value(text).asBool()) << text;
}

TEST(Value, CopyAssignmentReusesContainerOfSameKind)
{
    Value target(ValueMap{{"old", Value(1)}});
    // Remembers the address of the map, to tell a refilled container from a newly allocated one.
    const ValueMap* mapObject = &target.asValueMap();

    ValueMap sourceMap{{"new", Value("x")}, {"other", Value(2.5)}};
    // A load factor other than the default shows that assignment takes over the map's settings as
    // well as its elements.
    sourceMap.max_load_factor(0.5f);
    const Value source(sourceMap);
    target = source;

    // The same map object survives with new contents, so a pointer taken before the assignment
    // still refers to the value's map.
    EXPECT_EQ(&target.asValueMap(), mapObject);
    ASSERT_EQ(target.asValueMap().size(), 2u);
    EXPECT_EQ(target.asValueMap().count("old"), 0u);
    EXPECT_EQ(target.asValueMap().at("new").asString(), "x");
    EXPECT_FLOAT_EQ(target.asValueMap().max_load_factor(), 0.5f);
    // A deep copy: the source keeps its own map.
    EXPECT_NE(&source.asValueMap(), mapObject);
}

TEST(Value, CopyAssignmentChangesKind)
{
    Value value(5);
    value = Value("text");
    EXPECT_EQ(value.getType(), Value::Type::STRING);
    EXPECT_EQ(value.asString(), "text");

    value = Value(2.0f);
    EXPECT_EQ(value.getType(), Value::Type::FLOAT);
    EXPECT_EQ(value.asInt(), 2);

    Value self(ValueVector{Value(1)});
    // Assigning through a reference keeps the compiler from flagging a plain self-assignment.
    // Clearing the target before copying would lose the element.
    const Value& alias = self;
    self = alias;
    EXPECT_EQ(self.asValueVector().size(), 1u);
}

TEST(Value, AssigningFromOwnElementIsSafe)
{
    Value outer(ValueVector{Value(ValueVector{Value(7)}), Value(8)});
    // The source lives inside the vector being replaced, so the new content must be secured before
    // the old is released. Here [[7], 8] becomes [7].
    outer = outer.asValueVector()[0];
    ASSERT_EQ(outer.getType(), Value::Type::VECTOR);
    ASSERT_EQ(outer.asValueVector().size(), 1u);
    EXPECT_EQ(outer.asValueVector()[0].asInt(), 7);

    Value map(ValueMap{{"inner", Value("kept")}});
    // The same hazard with a change of kind: the map that owns the string goes away while the
    // string is being assigned.
    map = map.asValueMap()["inner"];
    EXPECT_EQ(map.asString(), "kept");

    Value moved(ValueVector{Value("m")});
    // Moving has the same problem, since releasing the old vector would destroy the element that
    // is being moved from.
    moved = std::move(moved.asValueVector()[0]);
    EXPECT_EQ(moved.asString(), "m");
}

TEST(Value, MoveLeavesSourceNone)
{
    Value source(ValueMap{{"a", Value(1)}});
    const ValueMap* mapObject = &source.asValueMap();
    Value target(std::move(source));
    // A move hands over the container itself, so its address stays the same, and the source falls
    // back to NONE instead of keeping an empty map.
    EXPECT_EQ(&target.asValueMap(), mapObject);
    EXPECT_EQ(source.getType(), Value::Type::NONE);
    EXPECT_EQ(source.asString(), "");

    Value assigned(3);
    assigned = std::move(target);
    EXPECT_EQ(assigned.getType(), Value::Type::MAP);
    EXPECT_TRUE(target.isNull());
}

TEST(Value, MutableContainerAccessOnOtherKind)
{
    Value value;
    // Mutable access to another kind converts the value: NONE becomes an empty VECTOR, and the
    // element pushed into it stays.
    value.asValueVector().push_back(Value(1));
    EXPECT_EQ(value.getType(), Value::Type::VECTOR);
    EXPECT_EQ(value.asValueVector().size(), 1u);

    // A const value can't change its kind, so the accessor returns an empty container and the
    // INTEGER stays as it was.
    const Value constInt(5);
    EXPECT_TRUE(constInt.asValueMap().empty());
    EXPECT_TRUE(constInt.asIntKeyMap().empty());
    EXPECT_EQ(constInt.getType(), Value::Type::INTEGER);
}

TEST(Value, DescriptionOfFlatMap)
{
    // A single entry keeps the expected text fixed, since the map doesn't promise an order for
    // several.
    const Value value(ValueMap{{"a", Value(1)}});
    EXPECT_EQ(value.getDescription(), "\n{\n\ta: 1\n}\n");
}

TEST(Value, DescriptionOfNestedContainers)
{
    ValueMapIntKey intKeyed{{3, Value(true)}};
    const Value value(ValueVector{Value("s"), Value(ValueMap{{"k", Value(intKeyed)}})});
    // Vector entries are labelled by index and map entries by key. A nested container starts on a
    // new line after its label, which leaves the space behind "1: ", and is indented one tab
    // deeper per level.
    EXPECT_EQ(value.getDescription(),
              "\n[\n"
              "\t0: s\n"
              "\t1: \n\t{\n"
              "\t\tk: \n\t\t{\n"
              "\t\t\t3: true\n"
              "\t\t}\n"
              "\t}\n"
              "]\n");
}
