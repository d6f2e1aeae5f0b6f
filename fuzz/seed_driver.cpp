// Plays a fuzz target once over each file it is given (folders are walked), without libFuzzer: the
// sanitizer build keeps the targets compiling and their seeds passing. Exit status 1 on a file it
// cannot read; a crash is the sanitizer's to report.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Only some targets set themselves up first.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool play(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int played = 0, unreadable = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg = argv[i];
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(arg)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(arg))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.push_back(arg);
        }
        for (auto& f : files) {
            if (play(f)) {
                ++played;
            } else {
                ++unreadable;
                std::fprintf(stderr, "cannot read %s\n", f.c_str());
            }
        }
    }
    std::printf("%d inputs played, %d unreadable\n", played, unreadable);
    return unreadable == 0 && played > 0 ? 0 : 1;
}
