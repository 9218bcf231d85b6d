// The real-number work of the number routines, written once over the extended type X:
// long double where that is the x87 type, SoftExtended elsewhere. Both give the same bits,
// because both round every operation once to a 64-bit mantissa; the code below is the only
// place where the order of those operations is written down. The logarithm and the
// exponential are the exception: each type evaluates them its own way, and both give the
// true result rounded once.
#ifndef NUVEL32_SRC_EXTENDED_MATH_H
#define NUVEL32_SRC_EXTENDED_MATH_H

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace nuvel32::detail {

// ---- The library functions over the x87 type, under the names SoftExtended uses -------

inline bool isfinite(long double x) { return std::isfinite(x); }
inline bool isnan(long double x) { return std::isnan(x); }
inline long double frexp(long double x, int* exponent) { return std::frexp(x, exponent); }
inline long double ldexp(long double x, int exponent) { return std::ldexp(x, exponent); }
inline long double nearbyint(long double x) { return std::nearbyint(x); }
inline std::int64_t to_integer(long double x) { return static_cast<std::int64_t>(x); }
inline double to_double(long double x) { return static_cast<double>(x); }

// mantissa * 2^exponent in X, for constants that must carry all 64 bits on every machine.
template <class X>
constexpr X from_parts(bool negative, std::uint64_t mantissa, int exponent) {
    if constexpr (std::is_same_v<X, long double>) {
        long double value = static_cast<long double>(mantissa);
        for (; exponent > 0; --exponent) value *= 2;
        for (; exponent < 0; ++exponent) value /= 2;
        return negative ? -value : value;
    } else {
        return X::from_parts(negative, mantissa, exponent);
    }
}

template <class X>
X infinity() {
    if constexpr (std::is_same_v<X, long double>) return std::numeric_limits<long double>::infinity();
    else return X::infinity();
}

// ln x and e^x where x is not a finite positive number (ln) or not finite (exp): the
// results of the C library's logl and expl. A not-a-number comes back unchanged, ln of a
// negative number is the positive quiet not-a-number, e^-inf is 0.
template <class X>
X log_of_special(X x) {
    if constexpr (std::is_same_v<X, long double>) {
        return std::log(x);
    } else {
        if (isnan(x) || x > X(0)) return x;
        return X(std::numeric_limits<double>::quiet_NaN());
    }
}

template <class X>
X exp_of_special(X x) {
    if constexpr (std::is_same_v<X, long double>) return std::exp(x);
    else return x < X(0) ? X() : x;
}

// ---- Correctly rounded logarithm and exponential in the extended type ----------------
// The standard library's logl and expl may be off by one unit in the last place, which can
// change the last bit of a double result. So ln and exp are evaluated here with about 120
// bits, as an unevaluated sum of two extended values, and rounded once to the extended
// type: the result is the extended value nearest to the true one, on every libm.
// The tables they reduce their arguments with are built by the same code at compile time.

// hi + lo, with |lo| at most half a unit in the last place of hi.
template <class X>
struct Wide {
    X hi;
    X lo;
};

template <class X>
constexpr Wide<X> wide(int value) {
    return {X(value), X(0)};
}

// The exact sum a + b as a Wide.
template <class X>
constexpr Wide<X> two_sum(X a, X b) {
    const X s = a + b;
    const X bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The exact sum a + b as a Wide, when |a| >= |b| or a is 0.
template <class X>
constexpr Wide<X> fast_two_sum(X a, X b) {
    const X s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp split of a 64-bit mantissa into two halves of 32 bits.
template <class X>
constexpr Wide<X> split(X a) {
    const X splitter = X(4294967297LL); // 2^32 + 1
    const X c = splitter * a;
    const X hi = c - (c - a);
    return {hi, a - hi};
}

// The exact product a * b as a Wide (Dekker).
template <class X>
constexpr Wide<X> two_product(X a, X b) {
    const X p = a * b;
    const Wide<X> x = split(a);
    const Wide<X> y = split(b);
    const X error = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
    return {p, error};
}

template <class X>
constexpr Wide<X> add(Wide<X> a, Wide<X> b) {
    const Wide<X> s = two_sum(a.hi, b.hi);
    return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

template <class X>
constexpr Wide<X> multiply(Wide<X> a, Wide<X> b) {
    const Wide<X> p = two_product(a.hi, b.hi);
    return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / b for exact extended values a and b, to about twice the extended precision.
template <class X>
constexpr Wide<X> divide(X a, X b) {
    const X q = a / b;
    const Wide<X> qb = two_product(q, b);
    const X remainder = (a - qb.hi) - qb.lo; // exact: a - q b is representable
    return fast_two_sum(q, remainder / b);
}

// The Wide rounded once to the extended type.
template <class X>
constexpr X round_to_extended(Wide<X> w) {
    return w.hi + w.lo;
}

// ln 2 as a Wide (about 130 bits).
template <class X>
constexpr Wide<X> kLn2 = {from_parts<X>(false, 0xb17217f7d1cf79acULL, -64),
                          from_parts<X>(true, 0xd871319ff0342543ULL, -130)};

// The tables the logarithm and the exponential reduce their arguments with, built by the
// code above from nothing but the arithmetic of X.
constexpr int kMaxInverse = 57;   // 1/n for n from 1 to 57 (series coefficients)
constexpr int kLogSteps = 64;     // ln c for c = j / 64:
constexpr int kFirstLogStep = 45; // 45/64 < sqrt(1/2)
constexpr int kLastLogStep = 91;  // 91/64 > sqrt(2)
constexpr int kExpSteps = 64;     // 2^(j / 64) for j from 0 to 63

template <class X>
using Inverses = std::array<Wide<X>, kMaxInverse + 1>;

template <class X>
struct Tables {
    Inverses<X> inverse{};
    std::array<Wide<X>, kLastLogStep + 1> log{};
    std::array<Wide<X>, kExpSteps> exp{};
};

// 2 atanh(s) = ln((1 + s) / (1 - s)) = 2 (s + s^3/3 + s^5/5 + ...), summed to s^(2 terms + 1).
template <class X>
constexpr Wide<X> two_atanh(const Inverses<X>& inverse, Wide<X> s, int terms) {
    const Wide<X> z = multiply(s, s);
    Wide<X> sum = inverse[2 * terms + 1];
    for (int j = terms - 1; j >= 0; --j) sum = add(multiply(sum, z), inverse[2 * j + 1]);
    return multiply(multiply(s, sum), wide<X>(2));
}

// e^r - 1 = r (1 + r/2 (1 + r/3 (1 + ...))), summed to r^terms.
template <class X>
constexpr Wide<X> exp_minus_one(const Inverses<X>& inverse, Wide<X> r, int terms) {
    Wide<X> series = wide<X>(1);
    for (int n = terms; n >= 2; --n) series = add(wide<X>(1), multiply(multiply(r, series), inverse[n]));
    return multiply(r, series);
}

// The log table holds ln(j / 64) for j from 45 to 91, the steps of the logarithm's argument
// reduction. The exp table holds 2^(j / 64): e^x for 0 <= x < ln 2 is (e^(x / 2^10))^(2^10),
// kept in the e^x - 1 form while squaring, which loses no bits.
template <class X>
constexpr void fill_tables(Tables<X>& t) {
    for (int n = 1; n <= kMaxInverse; ++n) t.inverse[n] = divide(X(1), X(n));

    constexpr int kLogTerms = 28; // |s| < 0.18, s^56 < 2^-138
    for (int j = kFirstLogStep; j <= kLastLogStep; ++j) {
        const X c = X(j) / X(kLogSteps);
        t.log[j] = two_atanh(t.inverse, divide(c - X(1), c + X(1)), kLogTerms);
    }

    constexpr int kHalvings = 10;
    constexpr int kExpTerms = 12;
    const X scale = from_parts<X>(false, 1, -kHalvings);
    for (int j = 0; j < kExpSteps; ++j) {
        const Wide<X> x = multiply(Wide<X>{X(j) / X(kExpSteps), X(0)}, kLn2<X>);
        Wide<X> u = exp_minus_one(t.inverse, Wide<X>{x.hi * scale, x.lo * scale}, kExpTerms);
        for (int i = 0; i < kHalvings; ++i) u = multiply(u, add(u, wide<X>(2))); // (1+u)^2 - 1
        t.exp[j] = add(wide<X>(1), u);
    }
}

// The tables of X, built at compile time.
template <class X>
const Tables<X>& tables() {
    static constexpr Tables<X> kTables = [] {
        Tables<X> t;
        fill_tables(t);
        return t;
    }();
    return kTables;
}

// ln x for a finite x > 0: x = m 2^k with m in [sqrt(1/2), sqrt(2)), c = j/64 nearest to
// m, and ln x = k ln 2 + ln c + 2 atanh((m - c) / (m + c)); |m - c| / (m + c) < 2^-7.
template <class X>
X log_by_series(X x) {
    constexpr int kTerms = 9; // s^18 < 2^-135
    const X sqrt_half = from_parts<X>(false, 0xb504f333f9de6484ULL, -64);
    int k = 0;
    X m = frexp(x, &k); // m in [0.5, 1)
    if (m < sqrt_half) {
        m = m * X(2);
        --k;
    }
    const auto j = static_cast<int>(to_integer(nearbyint(m * X(kLogSteps))));
    const X c = X(j) / X(kLogSteps);
    const Wide<X> s = divide(m - c, m + c); // m - c and m + c are exact
    const Tables<X>& reduction = tables<X>();
    const Wide<X> log_m = add(reduction.log[j], two_atanh(reduction.inverse, s, kTerms));
    const Wide<X> k_ln2 = multiply(Wide<X>{X(k), X(0)}, kLn2<X>);
    return round_to_extended(add(k_ln2, log_m));
}

// e^t for a finite t: t = (64 k + j) ln 2 / 64 + r with |r| <= ln 2 / 128, and
// e^t = 2^k 2^(j/64) e^r.
template <class X>
X exp_by_series(X t) {
    const X overflow = X(11357.25);  // beyond this e^t overflows the extended type
    const X underflow = X(-11400.0); // below this e^t is far under every double
    constexpr int kTerms = 13;       // r^14 / 14! < 2^-130
    const Wide<X> step = {kLn2<X>.hi / X(kExpSteps), kLn2<X>.lo / X(kExpSteps)};
    if (t > overflow) return infinity<X>();
    if (t < underflow) return X(0);
    const X n = nearbyint(t / step.hi);
    const Wide<X> n_step = multiply(Wide<X>{n, X(0)}, step);
    const Wide<X> r = add(Wide<X>{t, X(0)}, Wide<X>{-n_step.hi, -n_step.lo});
    const std::int64_t steps = to_integer(n);
    const std::int64_t k = steps >= 0 ? steps / kExpSteps : -((-steps + kExpSteps - 1) / kExpSteps);
    const Tables<X>& reduction = tables<X>();
    const Wide<X>& table = reduction.exp[static_cast<std::size_t>(steps - k * kExpSteps)];
    const Wide<X> power = add(table, multiply(table, exp_minus_one(reduction.inverse, r, kTerms)));
    return ldexp(round_to_extended(power), static_cast<int>(k));
}

// ln x and e^x rounded once to X. The software type has its own evaluation in integer
// arithmetic (soft_extended_math.h), faster than these series on emulated operations;
// the x87 unit evaluates the series below.
template <class X>
X log_rounded(X x) {
    if constexpr (std::is_same_v<X, long double>) return log_by_series(x);
    else return log_correctly_rounded(x);
}

template <class X>
X exp_rounded(X t) {
    if constexpr (std::is_same_v<X, long double>) return exp_by_series(t);
    else return exp_correctly_rounded(t);
}

// ---- The real-number cores of the routines --------------------------------------------

// e^(exponent * ln base), each of the three steps rounded to the extended type, and the
// result rounded to double once. Not-a-number and infinite arguments follow the
// arithmetic of the extended type.
template <class X>
double power_by_logarithms(double base, double exponent) {
    const X wide_base = X(base);
    const X log_base = isfinite(wide_base) && wide_base > X(0) ? log_rounded(wide_base) : log_of_special(wide_base);
    const X scaled = X(exponent) * log_base;
    const X power = isfinite(scaled) ? exp_rounded(scaled) : exp_of_special(scaled);
    return to_double(power);
}

// pi rounded to the 64-bit mantissa, as the x87 FLDPI instruction loads it.
template <class X>
constexpr X kPi = from_parts<X>(false, 0xc90fdaa22168c235ULL, -62);

// The divisors of the angle conversions. The software type keeps each with its
// reciprocal, computed here at compile time, and divides by multiplying.
inline constexpr long double constant_divisor(long double value) { return value; }

template <class X>
constexpr auto kHalfTurnDivisor = constant_divisor(X(180));

template <class X>
constexpr auto kPiDivisor = constant_divisor(kPi<X>);

// x / 180 * pi, rounded to double once.
template <class X>
double degrees_to_radians_stepwise(double x) {
    const X turns = X(x) / kHalfTurnDivisor<X>;
    return to_double(turns * kPi<X>);
}

// x * 180 / pi, rounded to double once.
template <class X>
double radians_to_degrees_stepwise(double x) {
    const X scaled = X(x) * X(180);
    return to_double(scaled / kPiDivisor<X>);
}

// The software type fuses each conversion into one pass over the integers, with the same
// roundings as the steps above (soft_extended_math.h); the x87 unit takes the steps.
inline double fused_degrees_to_radians(double x);
inline double fused_radians_to_degrees(double x);

template <class X>
double degrees_to_radians(double x) {
    if constexpr (std::is_same_v<X, long double>) return degrees_to_radians_stepwise<X>(x);
    else return fused_degrees_to_radians(x);
}

template <class X>
double radians_to_degrees(double x) {
    if constexpr (std::is_same_v<X, long double>) return radians_to_degrees_stepwise<X>(x);
    else return fused_radians_to_degrees(x);
}

// product * factor in the extended type, rounded to double.
template <class X>
double multiply_to_double(double product, int factor) {
    return to_double(X(product) * X(factor));
}

} // namespace nuvel32::detail

#endif
