// A fresh folder under the system temp dir, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ember::test {

class TempDir
{
public:
    TempDir()
    {
        // mkdtemp writes the chosen name over the six X characters in place, so the pattern has to
        // be a modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "ember-platform-XXXXXX").string();
        // When mkdtemp fails, _path stays empty, which is how a caller can tell; the destructor
        // then removes nothing.
        if (::mkdtemp(pattern.data()) != nullptr) _path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload reports a failed removal without throwing a filesystem_error,
        // which would end the program from a destructor.
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

} // namespace ember::test
