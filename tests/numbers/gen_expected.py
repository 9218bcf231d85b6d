#!/usr/bin/env python3
"""Writes expected_values.inc: the exact doubles that the real-number routines must give.

Each value is computed with mpmath, independently of the library: every operation is
rounded to a 64-bit mantissa (the x87 extended type), in the order the routine performs
them, and the final value is rounded once more to a 53-bit double. The doubles are written
as hex-float literals so that the test compares every bit.

    python3 tests/numbers/gen_expected.py > tests/numbers/expected_values.inc

With --sweep it writes power_sweep.inc instead: for the 50,000 power arguments that
power_sweep.h draws (the same generator is written out below), the low four bits of every
expected result and a digest of all their bits.

    python3 tests/numbers/gen_expected.py --sweep > tests/numbers/power_sweep.inc

Needs mpmath (Debian: python3-mpmath); it is a tool for writing the table, not a build
dependency.
"""

import math
import struct
import sys

import mpmath
from mpmath import mp, mpf

EXTENDED_BITS = 64
DOUBLE_BITS = 53
DOUBLE_LOWEST_EXPONENT = -1074  # of the last bit of the smallest subnormal double
# ln and exp are evaluated with this many bits and then rounded to the extended type: the
# rounding is then correct for every argument short of a one-in-2^190 coincidence.
WORKING_BITS = 256


def ext(value):
    """value rounded to the extended type."""
    with mp.workprec(EXTENDED_BITS):
        return +mpf(value)


def to_double(value):
    """An extended value rounded to double (round to nearest, ties to even), with the
    double's subnormals and overflow to infinity."""
    if value == 0:
        return 0.0
    if mpmath.isinf(value):
        return float(value)
    sign, mantissa, exponent, _ = value._mpf_  # exact: no rounding to the working precision
    negative = sign == 1
    top = exponent + mantissa.bit_length() - 1
    lowest = max(top - (DOUBLE_BITS - 1), DOUBLE_LOWEST_EXPONENT)
    shift = lowest - exponent
    if shift > 0:
        kept, rest = divmod(mantissa, 1 << shift)
        half = 1 << (shift - 1)
        if rest > half or (rest == half and kept & 1):
            kept += 1
    else:
        kept = mantissa << -shift
    try:
        result = math.ldexp(kept, lowest)  # exact: kept has at most 53 bits
    except OverflowError:
        result = math.inf
    return -result if negative else result


def ext_pi():
    with mp.workprec(EXTENDED_BITS):
        return +mp.pi


def eleva(base, exponent):
    # e^(exponent * ln base): ln rounded, product rounded, exp rounded, then to double.
    with mp.workprec(WORKING_BITS):
        log_base = ext(mpmath.log(mpf(base)))
        scaled = ext(mpf(exponent) * log_base)
        power = ext(mpmath.exp(scaled))
    return to_double(power)


def degtorad(x):
    # x / 180, then * pi.
    with mp.workprec(EXTENDED_BITS):
        turns = mpf(x) / 180
        radians = turns * ext_pi()
    return to_double(radians)


def radtodeg(x):
    # x * 180, then / pi.
    with mp.workprec(EXTENDED_BITS):
        scaled = mpf(x) * 180
        degrees = scaled / ext_pi()
    return to_double(degrees)


def fact(n):
    # 1.0 times 2, 3, ... n, each partial product rounded to double.
    product = 1.0
    for factor in range(2, n + 1):
        with mp.workprec(EXTENDED_BITS):
            wide = mpf(product) * factor
        product = to_double(wide)
    return product


def lit(value):
    text = float(value).hex()
    return text


PI_DOUBLE = math.pi  # pi rounded to double: 0x1.921fb54442d18p+1

ANGLES_DEG = [
    0.0, 1.0, -1.0, 0.5, 0.1, 1e-3, 10.0, 22.5, 30.0, 45.0, 60.0, 89.0, 90.0, 120.0,
    135.0, 150.0, 180.0, -180.0, 200.0, 270.0, 359.0, 360.0, -360.0, 720.0, 1000.0,
    123.456, 33.333333333333336, 57.29577951308232, 1e6, 1e300, 1e-300,
    # Angles whose last bit depends on dividing by 180 before multiplying by pi, or on
    # rounding twice (extended, then double) instead of once.
    -389.6721060810653, 741.8687803694472, 1537.625, 2051.125, -421.31972294492573,
    598.125, 815.625,
]

ANGLES_RAD = [
    0.0, 1.0, -1.0, 0.1, 1e-5, 0.5, 2.0, 3.0, PI_DOUBLE, -PI_DOUBLE, PI_DOUBLE / 2,
    PI_DOUBLE / 4, PI_DOUBLE / 6, PI_DOUBLE / 3, 2 * PI_DOUBLE, 3 * PI_DOUBLE / 2,
    0.017453292519943295, 1e10, 1e300, 1e-300,
    # Angles whose last bit depends on multiplying by 180 before dividing by pi.
    -5.336848398551661, 7.252407575980623, 1.6826566156604557, 0.6653094864289759,
]

POWERS = (
    [(2.0, float(k)) for k in range(0, 64)]
    + [(2.0, float(-k)) for k in range(1, 11)]
    + [(2.0, 0.5), (2.0, 1023.0), (2.0, -1022.0)]
    + [(10.0, float(k)) for k in range(0, 23)]
    + [(10.0, float(-k)) for k in range(1, 6)]
    + [(10.0, 308.0), (10.0, 0.5)]
    + [
        (3.0, 20.0), (3.0, 40.0), (7.0, 0.5), (0.5, 3.0), (1.5, 2.5), (0.1, 3.0),
        (1.1, 100.0), (1e-3, -2.0), (123.456, 0.333), (16.0, 7.0), (16.0, 21.0),
        (16.0, 254.0), (15.0, 7.0), (13.0, 8.0), (11.0, 9.0), (2.718281828459045, 1.0),
        (1.4142135623730951, 2.0), (0.999999, 1e6), (1.0, 12345.0), (1e300, 1.0),
        (5.0, -0.25), (9.0, 0.5),
        # Large powers where going through the logarithm gives another last bit than the
        # correctly rounded power would.
        (7.0, 200.0), (0.3, 77.7),
        # Random arguments on which an extended logarithm or exponential that is off by
        # one unit in its last place changes the double result.
        (1.031008608102673, 3073.849109462133), (1.050639744931165e+247, -0.3551095767427255),
        (3.701389148223102e-230, 0.6493038684695793), (0.9137353506950052, -3977.7195538867536),
        (1.0041080457227758e+203, -0.7651894477600927), (0.9030736890681724, -1604.222603152827),
        (4.6060177959403765e+259, -0.8056747854583384), (4.234295299642989e-287, 0.5872422349093245),
    ]
)


# ---- The power sweep: the generator of power_sweep.h, step for step -----------------------

SWEEP_COUNT = 50000
SWEEP_SEED = 0x5EED0F0E1E7A
MASK64 = (1 << 64) - 1


class SplitMix64:
    def __init__(self, start):
        self.state = start

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def unit(self):
        """A double in [-1, 1) with 53 random bits."""
        return (self.next() >> 11) * 2.0 ** -52 - 1.0


def from_bits(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def bits_of(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def sweep_arguments():
    random = SplitMix64(SWEEP_SEED)
    fraction_mask = (1 << 52) - 1
    for i in range(SWEEP_COUNT):
        kind = i % 4
        if kind == 0:  # any normal base, a power from e^-760 to e^760
            biased = 1 + random.next() % 2046
            base = from_bits((biased << 52) | (random.next() & fraction_mask))
            exponent = random.unit() * 1100.0 / (abs(biased - 1023) + 1)
        elif kind == 1:  # a base near 1, a large exponent
            base = 1.0 + random.unit() * 2.0 ** -(1 + random.next() % 40)
            exponent = random.unit() * 2.0 ** (random.next() % 24)
        elif kind == 2:  # a whole base 2 to 16, a whole, half or quarter exponent
            base = float(2 + random.next() % 15)
            exponent = ((random.next() % 4401) - 2200) / 4.0
        else:  # any base, subnormals too, a small exponent
            base = from_bits(random.next() & ((0x7FF << 52) - 1))
            if base == 0.0:
                base = 1.0
            exponent = random.unit() * 1.5
        yield base, exponent


def fnv1a(values):
    digest = 0xCBF29CE484222325
    for value in values:
        for byte in struct.pack("<Q", bits_of(value)):
            digest = ((digest ^ byte) * 0x100000001B3) & MASK64
    return digest


def main_sweep():
    results = [eleva(base, exponent) for base, exponent in sweep_arguments()]
    low_bits = "".join("%x" % (bits_of(r) & 0xF) for r in results)
    print("// Written by tests/numbers/gen_expected.py --sweep; do not edit by hand.")
    print("// ELEVA over the arguments of power_sweep.h: the low four bits of each result's bit")
    print("// pattern, one hex digit per argument in order, and an FNV-1a digest of all results.")
    print()
    print("#ifndef NUVEL32_TESTS_NUMBERS_POWER_SWEEP_INC")
    print("#define NUVEL32_TESTS_NUMBERS_POWER_SWEEP_INC")
    print()
    print("#include <cstdint>")
    print()
    print("namespace expected {")
    print()
    print(f"constexpr int kPowerSweepCount = {SWEEP_COUNT};")
    print(f"constexpr std::uint64_t kPowerSweepDigest = 0x{fnv1a(results):016x};")
    print()
    print("// clang-format off")
    print("constexpr char kPowerSweepLowBits[] =")
    width = 100
    for start in range(0, len(low_bits), width):
        end = ";" if start + width >= len(low_bits) else ""
        print(f'    "{low_bits[start:start + width]}"{end}')
    print("// clang-format on")
    print()
    print("} // namespace expected")
    print()
    print("#endif")


def main():
    print("// Written by tests/numbers/gen_expected.py; do not edit by hand.")
    print("// Rows: argument(s), then the exact double the routine must give.")
    print()
    print("#ifndef NUVEL32_TESTS_NUMBERS_EXPECTED_VALUES_INC")
    print("#define NUVEL32_TESTS_NUMBERS_EXPECTED_VALUES_INC")
    print()
    print("namespace expected {")
    print()
    print("struct AngleRow { double argument; double result; };")
    print("struct PowerRow { double base; double exponent; double result; };")
    print()
    print("// clang-format off")
    print("constexpr AngleRow kDegToRad[] = {")
    for x in ANGLES_DEG:
        print(f"    {{{lit(x)}, {lit(degtorad(x))}}},  // {x!r} degrees")
    print("};")
    print()
    print("constexpr AngleRow kRadToDeg[] = {")
    for x in ANGLES_RAD:
        print(f"    {{{lit(x)}, {lit(radtodeg(x))}}},  // {x!r} radians")
    print("};")
    print()
    print("constexpr PowerRow kPowers[] = {")
    for base, exponent in POWERS:
        print(f"    {{{lit(base)}, {lit(exponent)}, {lit(eleva(base, exponent))}}},"
              f"  // {base!r} ^ {exponent!r}")
    print("};")
    print()
    print("constexpr double kFactorials[] = {")
    for n in range(0, 34):
        print(f"    {lit(fact(n))},  // {n}!")
    print("};")
    print("// clang-format on")
    print()
    print("} // namespace expected")
    print()
    print("#endif")


if __name__ == "__main__":
    if sys.argv[1:] == ["--sweep"]:
        main_sweep()
    else:
        main()
