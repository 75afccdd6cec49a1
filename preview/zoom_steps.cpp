/*
 * Converts between zoom divisors, typed percentages, level steps and frame sizes in twips, as free
 * functions over one fixed table of levels sorted by divisor; divisor_for_percent, fit_width and
 * fit_page keep their results between kLeastDivisor and kGreatestDivisor.
 */
#include "preview/zoom_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <string>

namespace vurna::zoom {

namespace {

// The levels as divisors, largest sheet first: 200, 150, 125, 100, 75, 66.7,
// 50, 40, 33.3, 25, 10 and 5 % of full size.
constexpr std::array<double, 12> kLevels{0.5, 2.0 / 3, 0.8, 1, 4.0 / 3, 1.5, 2, 2.5, 3, 4, 10, 20};
// Divisors this close count as the same level.
constexpr double kSame = 1e-6;

double clamp_divisor(double d) {
  // A zero, negative or non-finite ratio falls back to the smallest sheet.
  if (!std::isfinite(d) || d <= 0) return kGreatestDivisor;
  return std::clamp(d, kLeastDivisor, kGreatestDivisor);
}

double usable(double frame_extent) { return frame_extent - 2 * kMargin - kShadow; }

}  // namespace

std::span<const double> levels() { return kLevels; }

std::optional<double> divisor_for_percent(std::string_view typed) {
  // Trailing spaces and percent signs, then leading spaces, are stripped: "66.7 %" becomes "66.7",
  // giving a divisor of 100/66.7, about 1.499.
  std::string text(typed);
  while (!text.empty() && (text.back() == ' ' || text.back() == '%')) text.pop_back();
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  text.erase(0, start);
  std::replace(text.begin(), text.end(), ',', '.');  // a decimal comma as well
  double p = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, p);
  // The number must fill the whole text: "6 6" parses only the first 6 and is refused.
  if (error != std::errc() || end != last || !std::isfinite(p) || p <= 0) return std::nullopt;
  const double d = 100 / p;
  // kSame lets a percentage a hair past 200 or 5 through, clamped onto the end; "250" gives 0.4
  // and is refused.
  if (d < kLeastDivisor - kSame || d > kGreatestDivisor + kSame) return std::nullopt;
  return std::clamp(d, kLeastDivisor, kGreatestDivisor);
}

double step_in(double divisor) {
  // Walks from the greatest divisor down: 1.2 steps in to 1, and 0.5, with no level below, stays.
  for (auto it = kLevels.rbegin(); it != kLevels.rend(); ++it)
    if (*it < divisor - kSame) return *it;
  return kLevels.front();
}

double step_out(double divisor) {
  for (const double level : kLevels)
    if (level > divisor + kSame) return level;
  return kLevels.back();
}

double fit_width(double paper_width, double frame_width) {
  const double room = usable(frame_width);
  // Paper 12000 twips wide in a frame of 6450 leaves room 6000, so divisor 2, 50%.
  if (!(paper_width > 0) || !(room > 0)) return kGreatestDivisor;
  return clamp_divisor(paper_width / room);
}

double fit_page(double paper_width, double paper_height, double frame_width, double frame_height) {
  const double w = usable(frame_width);
  const double h = usable(frame_height);
  if (!(paper_width > 0) || !(paper_height > 0) || !(w > 0) || !(h > 0)) return kGreatestDivisor;
  // The larger ratio belongs to the dimension that fits worse, so both fit.
  return clamp_divisor(std::max(paper_width / w, paper_height / h));
}

double centred_offset(double sheet_extent, double frame_extent) {
  const double room = frame_extent - sheet_extent - kShadow;
  // Frame 10000, sheet 5000: room 4950, offset 2475.
  if (room < 2 * kMargin) return -1;
  return room / 2;
}

}  // namespace vurna::zoom
