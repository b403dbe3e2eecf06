#pragma once

// Numbers as they are read from and written on the air. Both directions use
// the full stop as decimal point whatever the process locale says (the
// program sets the user's locale; a German one would otherwise turn 146.52
// into 146,52 on the air and stop reading "12.5" at the point).

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The whole text as a plain decimal number: an optional sign, then digits
// with at most one point, which may also stand first or last ("5.", ".5").
// Nothing for anything else (a point alone, two points, blanks, exponents)
// and for values beyond the range of a double.
std::optional<double> parseDecimalNumber(std::string_view text);

// The whole text as a floating-point number the way C reads it: an optional
// sign, then a decimal number with an optional exponent, "inf" or "nan".
// Nothing when anything else is left over, also leading or trailing blanks.
std::optional<double> parseFloatingNumber(std::string_view text);

// printf's "%0<width>.<decimals>f": rounded to `decimals` places (exact
// halves to even), zero-filled after the sign up to `width` characters.
// Non-finite values are written "nan", "inf" or "-inf" without filling.
std::string fixedText(double value, int decimals = 0, int width = 0);
void appendFixedText(std::string& out, double value, int decimals = 0, int width = 0);

// The integer part of a finite value that fits 64 bits (truncated towards
// zero); nothing otherwise, so that converting never overflows.
std::optional<long long> truncatedInteger(double value);

}  // namespace tessaly
