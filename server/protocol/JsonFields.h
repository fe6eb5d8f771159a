// Reading the JSON objects that cross the wire. Every scalar there is a
// string, so each read checks that the member is present and a string, and
// integer reads check the int32 range as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace ranking {

// Parses `text` as one JSON object and nothing after it. The parser works
// iteratively, so deep nesting cannot exhaust the stack.
bool parseJsonObject(std::string_view text, rapidjson::Document& document);

class JsonFields
{
public:
    // Every read fails when `object` is not a JSON object.
    explicit JsonFields(const rapidjson::Value& object) : object_(object) {}

    // The member, or null when it is absent.
    const rapidjson::Value* find(const char* name) const;

    bool text(const char* name, std::string& out) const;
    bool integer(const char* name, std::int32_t& out) const;

private:
    const rapidjson::Value& object_;
};

// Element `index` of a JSON array row, as a string or an integer.
bool textAt(const rapidjson::Value& row, unsigned index, std::string& out);
bool integerAt(const rapidjson::Value& row, unsigned index, std::int32_t& out);

} // namespace ranking
