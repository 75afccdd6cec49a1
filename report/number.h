// Numbers in argument texts.
//
// A numeric text is a plain decimal number with optional blanks (spaces)
// around it:
//   [blanks] [+|-] digits [. [digits]] [(e|E) [+|-] digits] [blanks]
//   or the same with the integer digits left out (".5").
// The decimal separator is always "." whatever the user's locale, so that a
// report file reads the same on every machine. "inf", "nan", hexadecimal
// numbers and empty or blank pieces are not numeric.
//
// Values too large for a double are clamped to the largest finite double;
// values too small underflow to zero. Whole values round half to even and
// are clamped into the target range, so no text can overflow anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vurna {

bool is_numeric(std::string_view text);

// The numeric value of a text, or nullopt when it is not numeric.
std::optional<double> parse_number(std::string_view text);

// The numeric value, 0 for a text that is not numeric.
double real_value(std::string_view text);

// Nearest whole number, an exact half going to the even neighbour, clamped
// into the 32-bit signed range.
int32_t round_half_even_i32(double v);

// Whole value of a text: its numeric value rounded half to even into 32 bits.
int32_t whole_value(std::string_view text);

// Plain decimal (no exponent) with 15 significant digits, trailing zeros of
// the fraction and a trailing "." removed: 80 -> "80", 12.50 -> "12.5".
std::string format_decimal15(double v);

}  // namespace vurna
