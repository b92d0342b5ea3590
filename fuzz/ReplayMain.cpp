// The fuzz targets without libFuzzer, for the test build: runs one target once over each file of
// its regression corpus, under the test build's sanitizers, so a crash once found stays mended.
//
//   fuzz_replay <target> <folder or file>...
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#define QUILLET_FUZZ_TARGET(name) extern "C" int fuzz_##name(const uint8_t *data, size_t size);
#include "fuzz_targets.inc"
#undef QUILLET_FUZZ_TARGET

namespace
{

struct Target {
    std::string_view name;
    int (*run)(const uint8_t *data, size_t size);
};

const Target targets[] = {
#define QUILLET_FUZZ_TARGET(name) {#name, &fuzz_##name},
#include "fuzz_targets.inc"
#undef QUILLET_FUZZ_TARGET
};

std::vector<std::filesystem::path> inputsOf(const char *arg)
{
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(arg))
        return {arg};
    for (const auto &entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    const auto target = std::find_if(std::begin(targets), std::end(targets), [&](const Target &t) {
        return argc > 1 && t.name == argv[1];
    });
    if (argc < 3 || target == std::end(targets)) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <folder or file>...\n");
        return 2;
    }
    quillet::fuzz::startApplication();
    size_t count = 0;
    for (int i = 2; i < argc; ++i) {
        for (const auto &file : inputsOf(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
            // Named first, so the trace of a finding follows the input that caused it.
            std::printf("%s\n", file.c_str());
            std::fflush(stdout);
            target->run(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("%s: %zu inputs replayed\n", argv[1], count);
    return 0;
}
