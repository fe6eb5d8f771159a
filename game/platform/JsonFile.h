// The stand-in services keep their state in small JSON files of their own in
// the per-user data folder. A file that cannot be taken as what it should
// hold is logged and set aside (never overwritten), and reads as empty; a
// write replaces the whole file atomically. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <rapidjson/document.h>

// Says why a parsed document is not what the file should hold ("" when it
// is).
using JsonFileCheck = std::function<std::string(const rapidjson::Document&)>;

// Reads the JSON object in the file at `path`, at most `maxBytes` long.
// Returns an empty object when the file is missing, and also (after setting
// the file aside with a log line) when it is not a plain file, is larger,
// is not a JSON object or fails `check`.
rapidjson::Document readJsonFile(const std::string& path, std::size_t maxBytes, const JsonFileCheck& check);

// A per cent complete as the service files hold it: a number from 0 to 100.
inline bool isJsonPercent(const rapidjson::Value& value)
{
    return value.IsNumber() && value.GetDouble() >= 0 && value.GetDouble() <= 100;
}

// Writes the document over the file, creating its folder when needed. False
// (with a log line) when it cannot be written; the old file then stays.
bool writeJsonFile(const std::string& path, const rapidjson::Document& document);
