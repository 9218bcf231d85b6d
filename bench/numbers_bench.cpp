// The number routines' real-number work on the software extended type (what machines without
// an x87 unit run) beside its peers: the same work on the x87 unit, GCC's powq, and libgcc's
// binary128 basic operations (__addtf3, __subtf3, __multf3, __divtf3, __extenddftf2,
// __trunctfdf2), over the same arguments.
//
// Two modes:
//   numbers_bench [Google Benchmark flags]   times the power routines (ns per call)
//   numbers_bench --instructions             under callgrind: one measured loop per routine and
//                                            operand class, each dumped on its own; the script
//                                            bench/numbers_instructions.sh runs it and prints
//                                            the instructions per call with the ratio to the peer
#include <nuvel32/numbers.h>

#include <benchmark/benchmark.h>
#include <quadmath.h>
#include <valgrind/callgrind.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "extended_math.h"
#include "soft_extended_math.h"

using namespace nuvel32;
using detail::SoftExtended;

#if LDBL_MANT_DIG != 64 || LDBL_MAX_EXP != 16384
#  error "the number benchmark compares the software extended type with the x87 unit"
#endif

namespace {

using Quad = __float128;

// ---- Arguments --------------------------------------------------------------------------

struct PowerArguments {
    double base;
    double exponent;
};

// Bases across the whole double range with exponents that keep the power finite, the
// kind of arguments a caller passes.
std::vector<PowerArguments> wide_power_arguments() {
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

// Bases from 1.5 and exponents from 0.7 in small steps.
std::vector<PowerArguments> stepped_power_arguments() {
    constexpr std::size_t kCount = 1024;
    std::vector<PowerArguments> arguments;
    for (std::size_t i = 0; i < kCount; ++i)
        arguments.push_back({1.5 + static_cast<double>(i) * 0x1p-10, 0.7 + static_cast<double>(i) * 0x1p-12});
    return arguments;
}

const std::vector<PowerArguments> kWidePower = wide_power_arguments();
const std::vector<PowerArguments> kSteppedPower = stepped_power_arguments();

// ---- The routines measured, each a call of its own ------------------------------------

double eleva(double base, double exponent) {
    double result = 0.0;
    std::uint8_t fault = 0;
    ELEVA(base, exponent, result, fault);
    return result;
}

[[gnu::noipa]] double power_quad(double base, double exponent) {
    return static_cast<double>(powq(static_cast<Quad>(base), static_cast<Quad>(exponent)));
}

template <class X>
[[gnu::noipa]] X add(X a, X b) {
    return a + b;
}
template <class X>
[[gnu::noipa]] X subtract(X a, X b) {
    return a - b;
}
template <class X>
[[gnu::noipa]] X multiply(X a, X b) {
    return a * b;
}
template <class X>
[[gnu::noipa]] X divide(X a, X b) {
    return a / b;
}
template <class X>
[[gnu::noipa]] X from_double(double d) {
    return X(d);
}
[[gnu::noipa]] double to_double_soft(SoftExtended x) { return to_double(x); }
[[gnu::noipa]] double to_double_quad(Quad x) { return static_cast<double>(x); }

// What the loop costs around a call: a routine that does nothing.
template <class Result, class First, class... Rest>
[[gnu::noipa]] Result nothing(First first, Rest...) {
    if constexpr (std::is_same_v<Result, First>) return first;
    else return Result{};
}

template <class X>
[[gnu::noipa]] X log_of(X x) {
    return detail::log_rounded(x);
}
template <class X>
[[gnu::noipa]] X exp_of(X x) {
    return detail::exp_rounded(x);
}

// FACT's loop over the extended type: each partial product rounded to double.
template <class X>
[[gnu::noipa]] double factorial(double n) {
    double product = 1.0;
    for (int factor = 2; factor <= static_cast<int>(n); ++factor)
        product = detail::multiply_to_double<X>(product, factor);
    return product;
}

// ---- Google Benchmark: time per call of the power routines ----------------------------

void run_power(benchmark::State& state, double (*power)(double, double)) {
    benchmark::DoNotOptimize(power);
    benchmark::DoNotOptimize(power(kWidePower[0].base, kWidePower[0].exponent));
    std::size_t i = 0;
    for (auto _ : state) {
        const PowerArguments& a = kWidePower[i++ % kWidePower.size()];
        benchmark::DoNotOptimize(power(a.base, a.exponent));
    }
}

void BM_ELEVA(benchmark::State& state) { run_power(state, eleva); }
BENCHMARK(BM_ELEVA);
void BM_power_x87(benchmark::State& state) { run_power(state, detail::power_by_logarithms<long double>); }
BENCHMARK(BM_power_x87);
void BM_power_software(benchmark::State& state) { run_power(state, detail::power_by_logarithms<SoftExtended>); }
BENCHMARK(BM_power_software);
void BM_powq(benchmark::State& state) { run_power(state, power_quad); }
BENCHMARK(BM_powq);

// The angle conversions and the basic operations of the software type over the same
// arguments: with the power routines, the figures to set the 128-bit integer class
// (preset bench-uint128) beside the compiler's unsigned __int128.
void run_angle(benchmark::State& state, double (*convert)(double)) {
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(convert(kWidePower[i++ % kWidePower.size()].base));
}

void run_operation(benchmark::State& state, SoftExtended (*operation)(SoftExtended, SoftExtended)) {
    std::size_t i = 0;
    for (auto _ : state) {
        const PowerArguments& a = kWidePower[i++ % kWidePower.size()];
        benchmark::DoNotOptimize(operation(SoftExtended(a.base), SoftExtended(a.exponent)));
    }
}

void BM_DEGTORAD_software(benchmark::State& state) { run_angle(state, detail::degrees_to_radians<SoftExtended>); }
BENCHMARK(BM_DEGTORAD_software);
void BM_RADTODEG_software(benchmark::State& state) { run_angle(state, detail::radians_to_degrees<SoftExtended>); }
BENCHMARK(BM_RADTODEG_software);
void BM_add_software(benchmark::State& state) { run_operation(state, add<SoftExtended>); }
BENCHMARK(BM_add_software);
void BM_multiply_software(benchmark::State& state) { run_operation(state, multiply<SoftExtended>); }
BENCHMARK(BM_multiply_software);
void BM_divide_software(benchmark::State& state) { run_operation(state, divide<SoftExtended>); }
BENCHMARK(BM_divide_software);

// ---- Operands of every class, the same values in both types where the class allows ----

// Fields of an extended value as the x87 stores it.
struct Fields {
    std::uint16_t sign_exponent;
    std::uint64_t mantissa;
};

constexpr int kBias = 16383;
constexpr std::uint16_t kSign = 0x8000;
constexpr std::uint16_t kInfiniteExponent = 0x7fff;
constexpr std::uint64_t kIntegerBit = 1ULL << 63;
constexpr std::uint64_t kQuietBit = 1ULL << 62;

SoftExtended soft_from(Fields f) { return SoftExtended::from_bits(f.sign_exponent, f.mantissa); }

// The same value in binary128: the same sign and exponent field, the fraction moved up to
// the top of the 112 bits (subnormals included, the two types share the exponent range).
Quad quad_from(Fields f) {
    const std::uint64_t fraction = f.mantissa & ~kIntegerBit;
    const std::uint64_t high = (static_cast<std::uint64_t>(f.sign_exponent) << 48) | (fraction >> 15);
    const std::uint64_t low = fraction << 49;
    Quad q = 0;
    std::memcpy(&q, &low, sizeof low);
    std::memcpy(reinterpret_cast<char*>(&q) + sizeof low, &high, sizeof high);
    return q;
}

Quad quad_from_parts(std::uint64_t high, std::uint64_t low) {
    Quad q = 0;
    std::memcpy(&q, &low, sizeof low);
    std::memcpy(reinterpret_cast<char*>(&q) + sizeof low, &high, sizeof high);
    return q;
}

constexpr std::size_t kCalls = 1024;

class Operands {
public:
    explicit Operands(std::uint64_t start) : engine_(start) {}

    std::uint64_t bits() { return engine_(); }
    std::uint16_t sign() { return (engine_() & 1) != 0 ? kSign : 0; }

    Fields normal_near_one(int spread) {
        const int exponent = kBias + static_cast<int>(engine_() % (2 * spread + 1)) - spread;
        return {static_cast<std::uint16_t>(sign() | exponent), engine_() | kIntegerBit};
    }
    Fields subnormal() { return {sign(), (engine_() | kIntegerBit) >> (1 + engine_() % 63)}; }
    Fields zero() { return {sign(), 0}; }
    Fields infinity() { return {static_cast<std::uint16_t>(sign() | kInfiniteExponent), kIntegerBit}; }
    Fields nan() {
        return {static_cast<std::uint16_t>(sign() | kInfiniteExponent), engine_() | kIntegerBit | kQuietBit};
    }

private:
    std::mt19937_64 engine_;
};

template <class X>
using Pairs = std::vector<std::tuple<X, X>>;

struct PairSet {
    std::string name;
    Pairs<SoftExtended> soft;
    Pairs<Quad> quad;
};

// Pairs of one class for an operation: both types get the same values, except ties, which
// each type meets at its own precision.
enum class Operation { Add, Multiply, Divide };

std::vector<PairSet> operand_pairs(Operation operation) {
    Operands source(2024);
    std::vector<PairSet> sets;
    const auto same_values = [&](const char* name, auto make) {
        PairSet set{name, {}, {}};
        for (std::size_t i = 0; i < kCalls; ++i) {
            const auto [a, b] = make(i);
            set.soft.emplace_back(soft_from(a), soft_from(b));
            set.quad.emplace_back(quad_from(a), quad_from(b));
        }
        sets.push_back(std::move(set));
    };
    same_values("normal", [&](std::size_t) {
        return std::pair{source.normal_near_one(40), source.normal_near_one(40)};
    });
    same_values("subnormal", [&](std::size_t i) {
        // Sums of two subnormals; products and quotients of a subnormal and a number near 1.
        const Fields b = operation == Operation::Add || i % 2 == 0 ? source.subnormal() : source.normal_near_one(1);
        return std::pair{source.subnormal(), b};
    });
    same_values("zero", [&](std::size_t i) {
        return std::pair{source.zero(), i % 4 == 0 ? source.zero() : source.normal_near_one(40)};
    });
    same_values("infinity", [&](std::size_t i) {
        return std::pair{source.infinity(), i % 4 == 0 ? source.infinity() : source.normal_near_one(40)};
    });
    same_values("not-a-number", [&](std::size_t i) {
        return std::pair{source.nan(), i % 4 == 0 ? source.nan() : source.normal_near_one(40)};
    });
    if (operation == Operation::Divide) return sets; // a quotient is never exactly halfway

    // Exact results halfway between two neighbours: for sums a number in [1, 2) and half its
    // last place; for products two odd whole numbers whose product has one bit too many.
    PairSet ties{"ties", {}, {}};
    for (std::size_t i = 0; i < kCalls; ++i) {
        const std::uint64_t r = source.bits();
        if (operation == Operation::Add) {
            ties.soft.emplace_back(SoftExtended::from_bits(kBias, r | kIntegerBit),
                                   SoftExtended::from_bits(kBias - 64, kIntegerBit));
            ties.quad.emplace_back(quad_from_parts((std::uint64_t{kBias} << 48) | (r >> 16), source.bits()),
                                   quad_from_parts(std::uint64_t{kBias - 113} << 48, 0));
        } else {
            // odd numbers in [2^32, 2^32.5) for 64 bits, [2^56.5, 2^57) for 113
            const auto odd = [](std::uint64_t base, std::uint64_t span, std::uint64_t x) {
                return base + (x % span) * 2 + 1;
            };
            const std::uint64_t a = odd(1ULL << 32, 0x35000000, r), b = odd(1ULL << 32, 0x35000000, r >> 32);
            ties.soft.emplace_back(SoftExtended(a), SoftExtended(b));
            const std::uint64_t c = odd(0x16A09E667F3BCD0ULL, 0x40000000000000ULL, r);
            const std::uint64_t d = odd(0x16A09E667F3BCD0ULL, 0x40000000000000ULL, source.bits());
            ties.quad.emplace_back(static_cast<Quad>(c), static_cast<Quad>(d));
        }
    }
    sets.push_back(std::move(ties));
    return sets;
}

struct DoubleSet {
    std::string name;
    std::vector<std::tuple<double>> values;
};

std::vector<DoubleSet> double_operands() {
    std::mt19937_64 engine(1974);
    std::vector<DoubleSet> sets;
    const auto make = [&](const char* name, auto value) {
        DoubleSet set{name, {}};
        for (std::size_t i = 0; i < kCalls; ++i) set.values.emplace_back(value(engine()));
        sets.push_back(std::move(set));
    };
    const auto sign = [](std::uint64_t r) { return (r & 1) << 63; };
    make("normal",
         [&](std::uint64_t r) { return std::bit_cast<double>(sign(r) | ((1023 - 60 + r % 120) << 52) | (r >> 12)); });
    make("subnormal", [&](std::uint64_t r) { return std::bit_cast<double>(sign(r) | ((r >> 12) >> (r % 50))); });
    make("zero", [&](std::uint64_t r) { return std::bit_cast<double>(sign(r)); });
    make("infinity", [&](std::uint64_t r) { return std::bit_cast<double>(sign(r) | (0x7ffULL << 52)); });
    make("not-a-number",
         [&](std::uint64_t r) { return std::bit_cast<double>(sign(r) | (0xfffULL << 51) | (r >> 13)); });
    return sets;
}

struct NarrowingSet {
    std::string name;
    std::vector<std::tuple<SoftExtended>> soft;
    std::vector<std::tuple<Quad>> quad;
};

// Values to round to double: in the double's normal and subnormal ranges, the other
// classes, and values exactly halfway between two doubles.
std::vector<NarrowingSet> narrowing_operands() {
    Operands source(1975);
    std::vector<NarrowingSet> sets;
    const auto same_values = [&](const char* name, auto make) {
        NarrowingSet set{name, {}, {}};
        for (std::size_t i = 0; i < kCalls; ++i) {
            const Fields f = make();
            set.soft.emplace_back(soft_from(f));
            set.quad.emplace_back(quad_from(f));
        }
        sets.push_back(std::move(set));
    };
    same_values("normal", [&] { return source.normal_near_one(60); });
    same_values("subnormal", [&] {
        Fields f = source.normal_near_one(20);
        f.sign_exponent = static_cast<std::uint16_t>((f.sign_exponent & kSign) | (kBias - 1040 - source.bits() % 30));
        return f;
    });
    same_values("zero", [&] { return source.zero(); });
    same_values("infinity", [&] { return source.infinity(); });
    same_values("not-a-number", [&] { return source.nan(); });
    NarrowingSet ties{"ties", {}, {}};
    for (std::size_t i = 0; i < kCalls; ++i) {
        const std::uint64_t r = source.bits();
        ties.soft.emplace_back(SoftExtended::from_bits(kBias, ((r | kIntegerBit) & ~0x7ffULL) | 0x400));
        const std::uint64_t high = (std::uint64_t{kBias} << 48) | (r >> 16);
        ties.quad.emplace_back(quad_from_parts(high, 1ULL << 59));
    }
    sets.push_back(std::move(ties));
    return sets;
}

// ---- Instructions per call under callgrind ---------------------------------------------

template <class T>
void keep(const T& value) {
    asm volatile("" : : "r"(&value) : "memory");
}

// One loop of calls, counted on its own: the counters are zeroed before it and dumped after
// it under the label routine;operands;side;name;harness (side: software or peer; harness:
// the label of the loop that calls a routine doing nothing, taken off by the script).
template <class Result, class... Args>
void count(const std::string& label, Result (*routine)(Args...), const std::vector<std::tuple<Args...>>& arguments) {
    keep(routine);
    keep(std::apply(routine, arguments.front())); // builds tables, faults pages in
    CALLGRIND_ZERO_STATS;
    for (const auto& a : arguments) keep(std::apply(routine, a));
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

template <class Result, class... Args>
std::string harness(const std::vector<std::tuple<Args...>>& arguments) {
    const std::string label = std::string("harness ") + typeid(Result(Args...)).name();
    count<Result, Args...>(label + ";-;-;-;-", nothing<Result, Args...>, arguments);
    return label;
}

template <class Result, class... Args>
void row(const std::string& routine, const std::string& operands, const std::string& side, const std::string& name,
         Result (*function)(Args...), const std::vector<std::tuple<Args...>>& arguments) {
    const std::string base = harness<Result, Args...>(arguments);
    count(routine + ";" + operands + ";" + side + ";" + name + ";" + base, function, arguments);
}

template <class Tuple>
std::vector<Tuple> as_tuples(const std::vector<PowerArguments>& arguments) {
    std::vector<Tuple> tuples;
    for (const auto& a : arguments) tuples.emplace_back(a.base, a.exponent);
    return tuples;
}

template <class X>
std::vector<std::tuple<X>> logarithms_of(const std::vector<PowerArguments>& arguments, bool scaled) {
    std::vector<std::tuple<X>> values;
    for (const auto& a : arguments) {
        const X base(a.base);
        values.emplace_back(scaled ? X(a.exponent) * detail::log_rounded(base) : base);
    }
    return values;
}

int measure_instructions() {
    const std::pair<const char*, const std::vector<PowerArguments>*> power_sets[] = {{"wide", &kWidePower},
                                                                                     {"stepped", &kSteppedPower}};
    for (const auto& [name, set] : power_sets) {
        const auto arguments = as_tuples<std::tuple<double, double>>(*set);
        row("ELEVA", name, "software", "-", detail::power_by_logarithms<SoftExtended>, arguments);
        row("ELEVA", name, "peer", "powq", power_quad, arguments);
        row("ELEVA", name, "peer", "x87 unit", detail::power_by_logarithms<long double>, arguments);
        row("log", name, "software", "-", log_of<SoftExtended>, logarithms_of<SoftExtended>(*set, false));
        row("log", name, "peer", "x87 unit", log_of<long double>, logarithms_of<long double>(*set, false));
        row("exp", name, "software", "-", exp_of<SoftExtended>, logarithms_of<SoftExtended>(*set, true));
        row("exp", name, "peer", "x87 unit", exp_of<long double>, logarithms_of<long double>(*set, true));
    }

    const std::vector<DoubleSet> doubles = double_operands();
    for (const DoubleSet& set : doubles) {
        row("DEGTORAD", set.name, "software", "-", detail::degrees_to_radians<SoftExtended>, set.values);
        row("DEGTORAD", set.name, "peer", "x87 unit", detail::degrees_to_radians<long double>, set.values);
        row("RADTODEG", set.name, "software", "-", detail::radians_to_degrees<SoftExtended>, set.values);
        row("RADTODEG", set.name, "peer", "x87 unit", detail::radians_to_degrees<long double>, set.values);
    }
    std::vector<std::tuple<double>> factorial_arguments;
    for (std::size_t i = 0; i < kCalls; ++i) factorial_arguments.emplace_back(static_cast<double>(i % 34));
    row("FACT", "0 to 33", "software", "-", factorial<SoftExtended>, factorial_arguments);
    row("FACT", "0 to 33", "peer", "x87 unit", factorial<long double>, factorial_arguments);

    const std::pair<Operation, const char*> operations[] = {{Operation::Add, "add"},
                                                            {Operation::Add, "subtract"},
                                                            {Operation::Multiply, "multiply"},
                                                            {Operation::Divide, "divide"}};
    for (const auto& [operation, name] : operations) {
        const std::string routine = name;
        for (const PairSet& set : operand_pairs(operation)) {
            if (routine == "add") {
                row(routine, set.name, "software", "-", add<SoftExtended>, set.soft);
                row(routine, set.name, "peer", "__addtf3", add<Quad>, set.quad);
            } else if (routine == "subtract") {
                row(routine, set.name, "software", "-", subtract<SoftExtended>, set.soft);
                row(routine, set.name, "peer", "__subtf3", subtract<Quad>, set.quad);
            } else if (routine == "multiply") {
                row(routine, set.name, "software", "-", multiply<SoftExtended>, set.soft);
                row(routine, set.name, "peer", "__multf3", multiply<Quad>, set.quad);
            } else {
                row(routine, set.name, "software", "-", divide<SoftExtended>, set.soft);
                row(routine, set.name, "peer", "__divtf3", divide<Quad>, set.quad);
            }
        }
    }
    for (const DoubleSet& set : doubles) {
        row("from double", set.name, "software", "-", from_double<SoftExtended>, set.values);
        row("from double", set.name, "peer", "__extenddftf2", from_double<Quad>, set.values);
    }
    for (const auto& set : narrowing_operands()) {
        row("to double", set.name, "software", "-", to_double_soft, set.soft);
        row("to double", set.name, "peer", "__trunctfdf2", to_double_quad, set.quad);
    }
    if (!RUNNING_ON_VALGRIND) std::fputs("run this mode under valgrind --tool=callgrind\n", stderr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--instructions") return measure_instructions();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
