// Integer conversion rounds half to the even neighbour (2.5 -> 2, 3.5 -> 4), as the
// stored files and the lap arithmetic expect. Never use std::round or qRound for it.
#pragma once

#include <cmath>
#include <cstdint>

inline double RoundHalfEven(double value)
{
    return std::nearbyint(value);  // default rounding mode: to nearest, ties to even
}

inline int64_t RoundToInt(double value)
{
    return static_cast<int64_t>(std::nearbyint(value));
}
