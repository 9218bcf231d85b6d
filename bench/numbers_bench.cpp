// The power routine ELEVA with its extended arithmetic done by the x87 unit beside the same
// computation done by the software extended type (what machines without an x87 unit run),
// over the same 1024 arguments. Compare power_x87 with power_software; ELEVA is the
// library's routine as built for this machine. Instructions per call, free of the machine's
// load:
//   valgrind --tool=callgrind --callgrind-out-file=cg.out numbers_bench --benchmark_filter=power_
//   callgrind_annotate --inclusive=yes --tree=calling cg.out | grep '=>.*power_by_logarithms'
// gives each routine's instructions and calls (the line with the most calls).
#include <nuvel32/numbers.h>

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "extended_math.h"
#include "soft_extended.h"

using namespace nuvel32;

namespace {

struct PowerArguments {
    double base;
    double exponent;
};

// Bases across the whole double range with exponents that keep the power finite, the
// kind of arguments a caller passes.
std::vector<PowerArguments> power_arguments() {
    constexpr std::size_t kCount = 1024;
    std::mt19937_64 engine(1024);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> binary_exponent(-1000, 1000);
    std::vector<PowerArguments> arguments;
    for (std::size_t i = 0; i < kCount; ++i) {
        const int e = binary_exponent(engine);
        const double base = std::ldexp(1.0 + std::fabs(unit(engine)), e);
        arguments.push_back({base, unit(engine) * 700.0 / (std::abs(e) + 1)});
    }
    return arguments;
}

const std::vector<PowerArguments> kArguments = power_arguments();

// The routine is called through a pointer the optimiser cannot see through, so that it stays
// a call of its own (callgrind then counts its instructions per call too). The first call,
// outside the measurement, builds the software type's tables.
void run_power(benchmark::State& state, double (*power)(double, double)) {
    benchmark::DoNotOptimize(power);
    benchmark::DoNotOptimize(power(kArguments[0].base, kArguments[0].exponent));
    std::size_t i = 0;
    for (auto _ : state) {
        const PowerArguments& a = kArguments[i++ % kArguments.size()];
        benchmark::DoNotOptimize(power(a.base, a.exponent));
    }
}

double eleva(double base, double exponent) {
    double result = 0.0;
    std::uint8_t fault = 0;
    ELEVA(base, exponent, result, fault);
    return result;
}

void BM_ELEVA(benchmark::State& state) { run_power(state, eleva); }
BENCHMARK(BM_ELEVA);

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
void BM_power_x87(benchmark::State& state) { run_power(state, detail::power_by_logarithms<long double>); }
BENCHMARK(BM_power_x87);
#endif

void BM_power_software(benchmark::State& state) { run_power(state, detail::power_by_logarithms<detail::SoftExtended>); }
BENCHMARK(BM_power_software);

} // namespace

BENCHMARK_MAIN();
