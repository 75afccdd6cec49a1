// Builds a report the way a window does: restarted to 80 by 60 units,
// portrait, then fed command by command through the command language.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "report/command.h"
#include "report/page_setup.h"
#include "report/report.h"

namespace vurna::test {

template <class Commands>
Report build_report_of(const Commands& commands) {
  Report report;
  StandInPrinter printer;
  report.RPT_start(80, 60, "VERTICAL");
  int32_t n = 0;
  for (std::string_view c : commands) PVW_command(report, printer, ++n, c);
  EXPECT_EQ(report.error_count(), 0) << "a command of the fixture was rejected";
  return report;
}

inline Report build_report(std::initializer_list<std::string_view> commands) {
  return build_report_of(commands);
}
inline Report build_report(const std::vector<std::string>& commands) { return build_report_of(commands); }

}  // namespace vurna::test
