/*
 * Turns a tree of property-list values into XML text, and puts text on disk. The text grows in a
 * single string passed down through the nested dictionaries, so entries appear in the order the
 * caller gave them. Saving is separate and knows nothing of the format: it takes any finished
 * text.
 */
#include "Plist.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace artgen {

namespace {

// Works in one pass over the source, so the ampersand of an inserted entity is not escaped again.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

void write(std::string& out, const PlistValue& value, int depth)
{
    const std::string indent(static_cast<size_t>(depth), '\t');
    if (const auto* text = std::get_if<std::string>(&value.value)) {
        out += indent + "<string>" + escaped(*text) + "</string>\n";
    } else if (const auto* integer = std::get_if<long long>(&value.value)) {
        out += indent + "<integer>" + std::to_string(*integer) + "</integer>\n";
    } else if (const auto* real = std::get_if<double>(&value.value)) {
        char buffer[64];
        // Six significant digits: 0.1234567 becomes 0.123457, and 360.0 becomes 360 but stays a
        // real.
        std::snprintf(buffer, sizeof buffer, "%.6g", *real);
        out += indent + "<real>" + buffer + "</real>\n";
    } else if (const auto* flag = std::get_if<bool>(&value.value)) {
        out += indent + (*flag ? "<true/>\n" : "<false/>\n");
    } else if (const auto* dict = std::get_if<PlistDict>(&value.value)) {
        out += indent + "<dict>\n";
        for (const auto& [key, item] : *dict) {
            out += indent + "\t<key>" + escaped(key) + "</key>\n";
            write(out, item, depth + 1);
        }
        out += indent + "</dict>\n";
    }
}

} // namespace

std::string plistText(const PlistDict& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    write(out, PlistValue(root), 0);
    out += "</plist>\n";
    return out;
}

bool writeTextFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string temporary = path + ".part";
    {
        // The inner block closes the stream, flushing its buffer, before the file is renamed.
        std::ofstream out(temporary, std::ios::binary);
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size()))) return false;
    }
    std::error_code error;
    // Replaces an existing file; the error code makes failure a false result instead of an
    // exception.
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace artgen
