/*
 * Turns a number into a range-checked integer and passes setup messages on to ReportTypedRefusal.
 */
#include "setup/typed_entry.h"

#include "core/rounding.h"
#include "core/typed_number.h"

#include <cmath>

std::optional<int64_t> WholeInRange(double value, int64_t min, int64_t max)
{
    // Rounding comes before the range test, so with a maximum of 32767 a value of 32767.4 passes
    // and 32767.5 is refused.
    const double rounded = RoundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < double(min) || rounded > double(max))
        return std::nullopt;
    return static_cast<int64_t>(rounded);
}

void ReportSetupError(const QString& text, QWidget* parent)
{
    ReportTypedRefusal(text, parent);
}

