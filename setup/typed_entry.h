// What the setup windows share for their numbers and messages; a typed number itself
// is read and checked by core/typed_number.h.
#pragma once

#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

class QWidget;

inline constexpr int64_t kInt16Min = std::numeric_limits<int16_t>::min();
inline constexpr int64_t kInt16Max = std::numeric_limits<int16_t>::max();
inline constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
inline constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// The value rounded half to even when it lies within min..max; nullopt for a value
// outside, and for infinity or a value that is no number.
std::optional<int64_t> WholeInRange(double value, int64_t min, int64_t max);

// The alert sound, then text titled "Error Detected" with the information icon.
void ReportSetupError(const QString& text, QWidget* parent = nullptr);
