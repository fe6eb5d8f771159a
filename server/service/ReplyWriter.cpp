/*
 * Builds a reply piece by piece: the constructor opens the object and writes its error, chained
 * calls add members in call order, and finish closes the object and copies the text out. Nothing
 * may be added after finish.
 */
#include "server/service/ReplyWriter.h"

#include <algorithm>
#include <limits>

namespace ranking::server {

namespace {

void writeString(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view value)
{
    // The length is passed along, so the view need not end in a zero byte.
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

} // namespace

ReplyWriter::ReplyWriter(std::string_view error) : writer_(buffer_)
{
    writer_.StartObject();
    text("error", error);
}

ReplyWriter& ReplyWriter::text(const char* name, std::string_view value)
{
    writer_.Key(name);
    writeString(writer_, value);
    return *this;
}

ReplyWriter& ReplyWriter::number(const char* name, std::int64_t value)
{
    // The value goes out as a string: 3000000000 becomes "2147483647".
    return text(name, int32Text(value));
}

ReplyWriter& ReplyWriter::rows(const char* name, const std::vector<ReplyRow>& rows)
{
    writer_.Key(name);
    if (rows.empty()) {
        writer_.Null();
        return *this;
    }
    writer_.StartArray();
    for (const auto& row : rows) {
        writer_.StartArray();
        for (const auto& cell : row) writeString(writer_, cell);
        writer_.EndArray();
    }
    writer_.EndArray();
    return *this;
}

std::string ReplyWriter::finish()
{
    writer_.EndObject();
    return std::string(buffer_.GetString(), buffer_.GetSize());
}

std::string int32Text(std::int64_t value)
{
    return std::to_string(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max()));
}

} // namespace ranking::server
