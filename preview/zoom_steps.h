// The zoom levels the keys step through and the fitted views, as plain
// functions of sizes in twips. A zoom is a divisor: the sheet measures the
// paper's size divided by it, so 1 is full size and 2 half size.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace vurna::zoom {

// Full size: the divisor the click toggle zooms in to.
inline constexpr double kFullSize = 1;
// The largest and smallest sheet the views make: 200 % and 5 % of full size.
inline constexpr double kLeastDivisor = 0.5;
inline constexpr double kGreatestDivisor = 20;

// The levels the steps go through, largest sheet (least divisor) first.
std::span<const double> levels();

// A divisor as a share of full size in percent, and back.
inline double percent(double divisor) { return 100 / divisor; }
// The divisor for a percentage typed by the user ("150", "150%", "66.7 %");
// nothing when the text is no number or lies outside the least and
// greatest sheet.
std::optional<double> divisor_for_percent(std::string_view typed);

// The next level up (a larger sheet) or down from a divisor; a divisor
// between two levels goes to the neighbouring level, and the ends stay.
double step_in(double divisor);
double step_out(double divisor);

// Room the sheet keeps around itself in the frame: its place 200 twips in
// from the frame's edge on either side, and its shadow.
inline constexpr double kMargin = 200;
inline constexpr double kShadow = 50;

// The divisor that makes the paper as wide as the frame allows, or that
// fits the whole paper into the frame; within the least and greatest.
double fit_width(double paper_width, double frame_width);
double fit_page(double paper_width, double paper_height, double frame_width, double frame_height);

// Where a sheet of the given extent stands in a frame of the given extent
// when centred: half the room left over, never nearer the edge than the
// margin; -1 when the sheet with its margins does not fit.
double centred_offset(double sheet_extent, double frame_extent);

}  // namespace vurna::zoom
