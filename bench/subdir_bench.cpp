// The breadth-first directory list beside `find DIR -type d` writing a list of the same
// tree. The tree is generated once: 20 directories, each with 20, each of those with 50
// (20,420 directories in all), named like ordinary folders.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nuvel32/paths.h>

#include <support/temp_dir.h>

namespace {

namespace fs = std::filesystem;

constexpr int kTop = 20;
constexpr int kMiddle = 20;
constexpr int kLeaves = 50;

struct Tree {
    support::TempDir dir{"nuvel32_subdir_bench"}; // removed with the tree at exit
    std::string native_root = dir.path("tree");
    std::string native_list = dir.path("list.dat");
    std::string windows_root;
    std::string windows_list;

    Tree() {
        for (int a = 0; a < kTop; ++a)
            for (int b = 0; b < kMiddle; ++b)
                for (int c = 0; c < kLeaves; ++c)
                    fs::create_directories(native_root + "/project" + std::to_string(a) + "/module" +
                                           std::to_string(b) + "/folder" + std::to_string(c));
        windows_root = to_windows(native_root);
        windows_list = to_windows(native_list);
    }
    static std::string to_windows(const std::string& native) {
        std::string text = "C:";
        for (char c : native) text.push_back(c == '/' ? '\\' : c);
        return text;
    }
};

const Tree& tree() {
    static const Tree instance;
    return instance;
}

void BM_Subdir(benchmark::State& state) {
    const Tree& t = tree();
    const nuvel32::ShortString start(std::string_view(t.windows_root));
    const nuvel32::ShortString list(std::string_view(t.windows_list));
    for (auto _ : state) {
        if (nuvel32::SUBDIR(start, list) != 0) state.SkipWithError("SUBDIR failed");
    }
    state.counters["directories"] = static_cast<double>(fs::file_size(t.native_list) / 256);
}
BENCHMARK(BM_Subdir)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FindTypeD(benchmark::State& state) {
    const Tree& t = tree();
    const std::string command = "find '" + t.native_root + "' -type d > '" + t.native_list + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
    }
}
BENCHMARK(BM_FindTypeD)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
