/*
 * Reads and writes whole JSON documents for the services' files. A read passes through parseFile
 * and then the caller's check; a problem from either sends the file to setAsideUnreadable. The
 * caller gets an object in every case, so it can look up members without testing the type of the
 * top level.
 */
#include "game/platform/JsonFile.h"

#include <filesystem>
#include <system_error>

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "ember/base/Log.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/SmallFile.h"
#include "game/save/SaveFiles.h"

namespace {

namespace fs = std::filesystem;

rapidjson::Document emptyObject()
{
    rapidjson::Document document;
    document.SetObject();
    return document;
}

// Why the file cannot be read as JSON ("" when `out` holds it).
std::string parseFile(const std::string& path, std::size_t maxBytes, rapidjson::Document& out)
{
    const ember::SmallFile file = ember::readSmallFile(path, maxBytes);
    // A link to nothing is no file to read either.
    if (file.outcome == ember::SmallFile::Outcome::kMissing) return "not a plain file";
    if (!file.read()) return file.problem();
    const std::string& text = file.contents;
    // Iterative parsing: deeply nested input cannot exhaust the stack.
    out.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (out.HasParseError()) {
        return std::string("not JSON at offset ") + std::to_string(out.GetErrorOffset()) + ": "
            + rapidjson::GetParseError_En(out.GetParseError());
    }
    // Valid JSON such as [1] is refused as well, because callers look up members by name.
    return out.IsObject() ? "" : "the top level is not an object";
}

} // namespace

rapidjson::Document readJsonFile(const std::string& path, std::size_t maxBytes, const JsonFileCheck& check)
{
    std::error_code error;
    // symlink_status does not follow a link, so a link to nothing counts as present and is set
    // aside instead of passing for a missing file.
    if (path.empty() || !fs::exists(fs::symlink_status(path, error))) return emptyObject();
    rapidjson::Document document;
    std::string problem = parseFile(path, maxBytes, document);
    // An empty check must not be called, as std::function would throw. It runs only on a document
    // that parsed as an object.
    if (problem.empty() && check) problem = check(document);
    if (problem.empty()) return document;
    setAsideUnreadable(path, problem);
    return emptyObject();
}

bool writeJsonFile(const std::string& path, const rapidjson::Document& document)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    document.Accept(writer);
    std::string error;
    const std::string folder = fs::path(path).parent_path().string();
    // The steps run in this order, and the first to fail leaves its reason in error for the log
    // line below; only a completed write returns from inside the chain.
    if (path.empty()) {
        error = "there is no per-user data folder";
    } else if (!ember::platform::makeDirectories(folder)) {
        error = "cannot create the folder " + folder;
    } else if (ember::platform::writeFileAtomically(path, text.GetString(), text.GetSize(), &error)) {
        return true;
    }
    ember::log("%s not written: %s", path.empty() ? "a service file" : path.c_str(), error.c_str());
    return false;
}
