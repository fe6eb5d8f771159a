/*
 * Parses JSON text into a RapidJSON document and reads members or array elements out of it. Named
 * reads go through find, indexed reads through a bounds check, and both end in asText or
 * asInteger, which refuse a null pointer or a value that is not a string. A failed read leaves the
 * output as it was.
 */
#include "server/protocol/JsonFields.h"

#include "server/protocol/IntText.h"

namespace ranking {

namespace {

bool asText(const rapidjson::Value* value, std::string& out)
{
    if (value == nullptr || !value->IsString()) return false;
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool asInteger(const rapidjson::Value* value, std::int32_t& out)
{
    if (value == nullptr || !value->IsString()) return false;
    return readInt32(std::string_view(value->GetString(), value->GetStringLength()), out);
}

} // namespace

bool parseJsonObject(std::string_view text, rapidjson::Document& document)
{
    if (text.empty()) return false;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !document.HasParseError() && document.IsObject();
}

const rapidjson::Value* JsonFields::find(const char* name) const
{
    // FindMember requires an object, so other kinds end here. A member whose value is JSON null
    // still gives a non-null pointer, which sets it apart from an absent one.
    if (!object_.IsObject()) return nullptr;
    const auto member = object_.FindMember(name);
    return member == object_.MemberEnd() ? nullptr : &member->value;
}

bool JsonFields::text(const char* name, std::string& out) const
{
    return asText(find(name), out);
}

bool JsonFields::integer(const char* name, std::int32_t& out) const
{
    return asInteger(find(name), out);
}

bool textAt(const rapidjson::Value& row, unsigned index, std::string& out)
{
    return row.IsArray() && index < row.Size() && asText(&row[index], out);
}

bool integerAt(const rapidjson::Value& row, unsigned index, std::int32_t& out)
{
    return row.IsArray() && index < row.Size() && asInteger(&row[index], out);
}

} // namespace ranking
