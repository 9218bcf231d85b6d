// The search routines on 255-character texts, each beside the standard library search that
// does the same job on the same bytes (std::string_view::find / rfind, and a find loop for
// counting). Compare the pairs that share a case name: POSSTART_end and POSJOLLY_end with
// find_end, POSSTART_start with find_start, POSRL_start and POSJOLLYRL_start with rfind_start, CONTA_whole with
// find_count_whole, and each _absent case with the standard one of its direction.
#include <nuvel32/strings.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

using namespace nuvel32;

namespace {

constexpr std::size_t kTextLength = 255;
constexpr std::size_t kWhole = 255;

// 255 pseudo-random small letters: a text in which a search meets many near misses.
std::string letters() {
    std::mt19937 engine(255);
    std::string text(kTextLength, ' ');
    for (char& c : text) c = static_cast<char>('a' + engine() % 26);
    return text;
}

// The letters with the pattern written at 1-based position at.
std::string with_pattern_at(std::string text, std::string_view pattern, std::size_t at) {
    text.replace(at - 1, pattern.size(), pattern);
    return text;
}

// Search cases: the pattern at the far end from where the search starts (the whole text is
// read), and a pattern that is not there at all.
constexpr std::string_view kPattern = "qzxj";
constexpr std::string_view kWildPattern = "qz?j";
constexpr std::string_view kAbsent = "QZXJ";

const std::string kAtEnd = with_pattern_at(letters(), kPattern, kTextLength - kPattern.size() + 1);
const std::string kAtStart = with_pattern_at(letters(), kPattern, 1);
const std::string kPlain = letters();

// The pattern as a value the optimiser cannot see through, as the library's routines get it.
std::string_view at_run_time(std::string_view pattern) {
    benchmark::DoNotOptimize(pattern);
    return pattern;
}

// The cost of a call alone: an empty pattern is answered at once.
void BM_POSSTART_call_only(benchmark::State& state) {
    const ShortString pattern, text(kAtEnd);
    for (auto _ : state) benchmark::DoNotOptimize(POSSTART(pattern, text, 1));
}

// ---- forward searches ----------------------------------------------------------------------

void BM_POSSTART_end(benchmark::State& state) {
    const ShortString pattern(kPattern), text(kAtEnd);
    for (auto _ : state) benchmark::DoNotOptimize(POSSTART(pattern, text, 1));
}

void BM_find_end(benchmark::State& state) {
    const std::string_view text(kAtEnd), pattern = at_run_time(kPattern);
    for (auto _ : state) benchmark::DoNotOptimize(text.find(pattern));
}

// The pattern found at once, at position 1: what the call itself costs around the search.
void BM_POSSTART_start(benchmark::State& state) {
    const ShortString pattern(kPattern), text(kAtStart);
    for (auto _ : state) benchmark::DoNotOptimize(POSSTART(pattern, text, 1));
}

void BM_find_start(benchmark::State& state) {
    const std::string_view text(kAtStart), pattern = at_run_time(kPattern);
    for (auto _ : state) benchmark::DoNotOptimize(text.find(pattern));
}

void BM_POSSTART_absent(benchmark::State& state) {
    const ShortString pattern(kAbsent), text(kPlain);
    for (auto _ : state) benchmark::DoNotOptimize(POSSTART(pattern, text, 1));
}

void BM_find_absent(benchmark::State& state) {
    const std::string_view text(kPlain), pattern = at_run_time(kAbsent);
    for (auto _ : state) benchmark::DoNotOptimize(text.find(pattern));
}

// The same search with the texts given as standard strings: they are looked at in place.
void BM_POSSTART_absent_std_string(benchmark::State& state) {
    const std::string pattern(kAbsent), text(kPlain);
    for (auto _ : state) benchmark::DoNotOptimize(POSSTART(pattern, text, 1));
}

void BM_POSJOLLY_end(benchmark::State& state) {
    const ShortString pattern(kWildPattern), text(kAtEnd);
    for (auto _ : state) benchmark::DoNotOptimize(POSJOLLY(pattern, text, 1));
}

void BM_POSJOLLY_absent(benchmark::State& state) {
    const ShortString pattern("QZ?J"), text(kPlain);
    for (auto _ : state) benchmark::DoNotOptimize(POSJOLLY(pattern, text, 1));
}

void BM_CONTA_whole(benchmark::State& state) {
    const ShortString pattern("ab"), text(kPlain);
    for (auto _ : state) benchmark::DoNotOptimize(CONTA(pattern, text, 1, true));
}

void BM_CONTA_absent(benchmark::State& state) {
    const ShortString pattern(kAbsent), text(kPlain);
    for (auto _ : state) benchmark::DoNotOptimize(CONTA(pattern, text, 1, true));
}

// Counting overlapping occurrences with find, the way a caller of the standard library would.
unsigned find_count(std::string_view text, std::string_view pattern) {
    unsigned count = 0;
    for (auto at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + 1)) ++count;
    return count;
}

void BM_find_count_whole(benchmark::State& state) {
    const std::string_view text(kPlain), pattern = at_run_time("ab");
    for (auto _ : state) benchmark::DoNotOptimize(find_count(text, pattern));
}

void BM_find_count_absent(benchmark::State& state) {
    const std::string_view text(kPlain), pattern = at_run_time(kAbsent);
    for (auto _ : state) benchmark::DoNotOptimize(find_count(text, pattern));
}

// ---- backward searches ----------------------------------------------------------------------

void BM_POSRL_start(benchmark::State& state) {
    const ShortString pattern(kPattern), text(kAtStart);
    for (auto _ : state) benchmark::DoNotOptimize(POSRL(pattern, text, kWhole));
}

void BM_rfind_start(benchmark::State& state) {
    const std::string_view text(kAtStart), pattern = at_run_time(kPattern);
    for (auto _ : state) benchmark::DoNotOptimize(text.rfind(pattern));
}

void BM_POSRL_absent(benchmark::State& state) {
    const ShortString pattern(kAbsent), text(kPlain);
    for (auto _ : state) benchmark::DoNotOptimize(POSRL(pattern, text, kWhole));
}

void BM_rfind_absent(benchmark::State& state) {
    const std::string_view text(kPlain), pattern = at_run_time(kAbsent);
    for (auto _ : state) benchmark::DoNotOptimize(text.rfind(pattern));
}

void BM_POSJOLLYRL_start(benchmark::State& state) {
    const ShortString pattern(kWildPattern), text(kAtStart);
    for (auto _ : state) benchmark::DoNotOptimize(POSJOLLYRL(pattern, text, kWhole));
}

void BM_POSJOLLYRL_absent(benchmark::State& state) {
    const ShortString pattern("QZ?J"), text(kPlain);
    for (auto _ : state) benchmark::DoNotOptimize(POSJOLLYRL(pattern, text, kWhole));
}

} // namespace

BENCHMARK(BM_POSSTART_call_only);
BENCHMARK(BM_POSSTART_end);
BENCHMARK(BM_find_end);
BENCHMARK(BM_POSJOLLY_end);
BENCHMARK(BM_POSSTART_start);
BENCHMARK(BM_find_start);
BENCHMARK(BM_POSSTART_absent);
BENCHMARK(BM_POSSTART_absent_std_string);
BENCHMARK(BM_find_absent);
BENCHMARK(BM_POSJOLLY_absent);
BENCHMARK(BM_CONTA_whole);
BENCHMARK(BM_find_count_whole);
BENCHMARK(BM_CONTA_absent);
BENCHMARK(BM_find_count_absent);
BENCHMARK(BM_POSRL_start);
BENCHMARK(BM_rfind_start);
BENCHMARK(BM_POSJOLLYRL_start);
BENCHMARK(BM_POSRL_absent);
BENCHMARK(BM_rfind_absent);
BENCHMARK(BM_POSJOLLYRL_absent);

BENCHMARK_MAIN();
