#include "report/number.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vurna {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' '; }

// Returns the number's text without surrounding blanks when it is a valid
// plain decimal number, an empty view otherwise.
std::string_view numeric_core(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  const std::string_view core = s.substr(b, e - b);
  size_t i = 0;
  const size_t n = core.size();
  if (i < n && (core[i] == '+' || core[i] == '-')) ++i;
  size_t int_digits = 0, frac_digits = 0;
  while (i < n && is_digit(core[i])) { ++i; ++int_digits; }
  if (i < n && core[i] == '.') {
    ++i;
    while (i < n && is_digit(core[i])) { ++i; ++frac_digits; }
  }
  if (int_digits + frac_digits == 0) return {};
  if (i < n && (core[i] == 'e' || core[i] == 'E')) {
    ++i;
    if (i < n && (core[i] == '+' || core[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < n && is_digit(core[i])) { ++i; ++exp_digits; }
    if (exp_digits == 0) return {};
  }
  if (i != n) return {};
  return core;
}

// The decimal exponent of a valid unsigned number's magnitude: 2 for
// "123.4", -3 for "0.00123", 400 for "1" + 400 zeros + "e-10" + ... Far
// exponents saturate; they only need their sign to tell too large from too
// small. A number of zeros only has no magnitude and gives 0.
int64_t magnitude_exponent(std::string_view core) {
  constexpr int64_t kFar = int64_t{1} << 40;
  const size_t epos = core.find_first_of("eE");
  const std::string_view mantissa = core.substr(0, epos);
  int64_t exponent = 0;
  if (epos != std::string_view::npos) {
    std::string_view e = core.substr(epos + 1);
    const bool negative = !e.empty() && e.front() == '-';
    if (!e.empty() && (e.front() == '-' || e.front() == '+')) e.remove_prefix(1);
    for (const char c : e) exponent = std::min(kFar, exponent * 10 + (c - '0'));
    if (negative) exponent = -exponent;
  }
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return 0;
  // A digit before the point at index i stands for 10^(point - 1 - i), one
  // after it for 10^(point - i).
  const int64_t place = first < point ? static_cast<int64_t>(point - 1 - first)
                                      : -static_cast<int64_t>(first - point);
  return exponent + std::clamp<int64_t>(place, -kFar, kFar);
}

}  // namespace

bool is_numeric(std::string_view text) { return !numeric_core(text).empty(); }

std::optional<double> parse_number(std::string_view text) {
  std::string_view core = numeric_core(text);
  if (core.empty()) return std::nullopt;
  bool negative = false;
  if (core[0] == '+' || core[0] == '-') {  // from_chars takes no '+'
    negative = core[0] == '-';
    core.remove_prefix(1);
  }
  double v = 0;
  const auto res = std::from_chars(core.data(), core.data() + core.size(), v,
                                   std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    v = magnitude_exponent(core) < 0 ? 0.0 : DBL_MAX;
  } else if (res.ec != std::errc() || res.ptr != core.data() + core.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) v = DBL_MAX;
  return negative ? -v : v;
}

double real_value(std::string_view text) { return parse_number(text).value_or(0.0); }

namespace {
double round_half_even(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);  // halves away from zero
  if (std::fabs(v - std::trunc(v)) == 0.5) {
    // exact half: pick the even neighbour
    const double lower = std::floor(v);
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
  }
  return r;
}
template <typename T>
T clamp_to(double r) {
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (!(r >= lo)) return std::numeric_limits<T>::min();
  if (r >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}
}  // namespace

int32_t round_half_even_i32(double v) { return clamp_to<int32_t>(round_half_even(v)); }

int32_t whole_value(std::string_view text) { return round_half_even_i32(real_value(text)); }

std::string format_decimal15(double v) {
  if (!std::isfinite(v)) v = std::isnan(v) ? 0.0 : (v > 0 ? DBL_MAX : -DBL_MAX);
  if (v == 0) return "0";
  // 15 significant digits in scientific form, then laid out positionally.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", v);
  std::string_view s(buf);
  const bool negative = s[0] == '-';
  if (negative) s.remove_prefix(1);
  const auto epos = s.find('e');
  std::string digits;
  for (char c : s.substr(0, epos))
    if (is_digit(c)) digits.push_back(c);
  int exp10 = std::atoi(std::string(s.substr(epos + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  const int ndig = static_cast<int>(digits.size());
  if (exp10 < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exp10 - 1), '0');
    out += digits;
  } else if (exp10 + 1 >= ndig) {
    out += digits;
    out.append(static_cast<size_t>(exp10 + 1 - ndig), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(exp10 + 1));
    out += '.';
    out += digits.substr(static_cast<size_t>(exp10 + 1));
  }
  return out;
}

}  // namespace vurna
