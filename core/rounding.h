// Integer conversion rounds half to the even neighbour (2.5 -> 2, 3.5 -> 4), as the
// stored files and the lap arithmetic expect. Never use std::round or qRound for it.
//
// A number read from a file may be anything a double holds (1e300, inf, nan): it is
// clamped to the whole type's range before it is converted, since converting a double
// outside that range is undefined. ClampedWhole and RoundToInt do that for every reader.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

inline double RoundHalfEven(double value)
{
    return std::nearbyint(value);  // default rounding mode: to nearest, ties to even
}

// Whether the whole part of value (cut toward zero) lies within Int's range.
template <std::integral Int>
constexpr bool WholeFitsIn(double value)
{
    using Limits = std::numeric_limits<Int>;
    // 2^digits, one past the largest Int: exact as a double, where Limits::max() as a
    // double may round up to it (2^63 - 1 does). The lowest Int is exact as a double;
    // a fraction above the whole number below it is cut up to it.
    constexpr double kPastMax = double(Limits::max() / 2 + 1) * 2.0;
    constexpr double kMin = double(Limits::min());
    return value < kPastMax && (value >= kMin || value > kMin - 1.0);  // false for not a number
}

// The whole part of value (cut toward zero) as Int, clamped to Int's range: beyond it
// the nearest end, not a number 0.
template <std::integral Int>
constexpr Int ClampedWhole(double value)
{
    if (WholeFitsIn<Int>(value))
        return static_cast<Int>(value);
    if (std::isnan(value))
        return 0;
    return value > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
}

// The whole number nearest value (half to even) as Int, or nothing when value is not a
// finite number or rounds to a number outside [low, high].
template <std::integral Int>
constexpr std::optional<Int> RoundedWithin(double value, Int low = std::numeric_limits<Int>::min(),
                                           Int high = std::numeric_limits<Int>::max())
{
    const double rounded = RoundHalfEven(value);
    if (!WholeFitsIn<Int>(rounded))
        return std::nullopt;
    const Int whole = static_cast<Int>(rounded);
    if (whole < low || whole > high)
        return std::nullopt;
    return whole;
}

// The whole number nearest value (half to even), clamped to the 64-bit range.
inline int64_t RoundToInt(double value)
{
    return ClampedWhole<int64_t>(std::nearbyint(value));
}
