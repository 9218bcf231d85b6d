// The power routine ELEVA with its extended arithmetic done by the x87 unit beside the same
// computation done by the software extended type (what machines without an x87 unit run),
// over the same 1024 arguments. Compare power/x87 with power/software; ELEVA is the
// library's routine as built for this machine.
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

template <double (*Power)(double, double)>
void run_power(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const PowerArguments& a = kArguments[i++ % kArguments.size()];
        benchmark::DoNotOptimize(Power(a.base, a.exponent));
    }
}

double eleva(double base, double exponent) {
    double result = 0.0;
    std::uint8_t fault = 0;
    ELEVA(base, exponent, result, fault);
    return result;
}

void BM_ELEVA(benchmark::State& state) { run_power<eleva>(state); }
BENCHMARK(BM_ELEVA);

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
void BM_power_x87(benchmark::State& state) { run_power<detail::power_by_logarithms<long double>>(state); }
BENCHMARK(BM_power_x87);
#endif

void BM_power_software(benchmark::State& state) { run_power<detail::power_by_logarithms<detail::SoftExtended>>(state); }
BENCHMARK(BM_power_software);

} // namespace

BENCHMARK_MAIN();
