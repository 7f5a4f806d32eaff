// Reading what the operator types into the low-level diagnostics window: hexadecimal
// addresses and data bytes and the slow-loop period. Each gives no value when the
// text is not acceptable, so the window can refuse it with a message.
#pragma once

#include <QString>
#include <optional>

// Hexadecimal digits only (surrounding blanks ignored), at most four; empty is 0.
std::optional<int> ParseHexAddress(const QString& text);
// Hexadecimal 00 to FF (surrounding blanks ignored); empty is 0.
std::optional<int> ParseHexByte(const QString& text);
// A whole number of milliseconds from 1 to 65535 (surrounding blanks ignored).
std::optional<int> ParseTimerInterval(const QString& text);
// Upper-case hexadecimal without leading zeros ("0" for 0).
QString HexText(long long value);
