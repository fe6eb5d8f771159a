// Replays saved inputs through a fuzz target's entry point without
// libFuzzer, so that the normal sanitized test build keeps every input that
// once found a fault fixed. Each argument is a file or a folder of files
// (not descended into). A fault stops the run under the sanitizers; a
// folder without inputs is an error, since a corpus keeps at least its
// seeds.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size);

namespace {

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& argument)
{
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(argument)) {
        for (const auto& entry : std::filesystem::directory_iterator(argument))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
    } else if (std::filesystem::is_regular_file(argument)) {
        inputs.push_back(argument);
    }
    return inputs;
}

bool replay(const std::filesystem::path& input)
{
    std::ifstream file(input, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.eof() && file.fail()) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return false;
    }
    // A buffer of exactly the input's size, as libFuzzer gives, so that a
    // read one byte too far is caught.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[std::max<size_t>(bytes.size(), 1)]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    std::fprintf(stderr, "%s\n", input.c_str());
    // The answer only tells libFuzzer whether to keep the input.
    LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <input file or folder>...\n", argv[0]);
        return 2;
    }
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::filesystem::path> inputs = inputsOf(argv[i]);
        if (inputs.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[i]);
            return 1;
        }
        for (const auto& input : inputs) {
            if (!replay(input)) return 1;
            ++replayed;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed cleanly\n", replayed);
    return 0;
}
