// Replies as the arena reads them: one JSON object with "error" first and
// every scalar a string; a list with no rows is null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace ranking::server {

using ReplyRow = std::vector<std::string>;

class ReplyWriter
{
public:
    explicit ReplyWriter(std::string_view error);

    ReplyWriter& text(const char* name, std::string_view value);
    // Written in decimal; values beyond int32 are held at its ends, since the
    // arena cannot read them.
    ReplyWriter& number(const char* name, std::int64_t value);
    ReplyWriter& rows(const char* name, const std::vector<ReplyRow>& rows);

    std::string finish();

private:
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

std::string int32Text(std::int64_t value);

} // namespace ranking::server
