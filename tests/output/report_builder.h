// Builds a report the way a window does: restarted to 80 by 60 units,
// portrait, then fed command by command through the command language.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "report/command.h"
#include "report/page_setup.h"
#include "report/report.h"

namespace vurna::test {

inline Report build_report(std::initializer_list<std::string_view> commands) {
  Report report;
  StandInPrinter printer;
  report.RPT_start(80, 60, "VERTICAL");
  int32_t n = 0;
  for (std::string_view c : commands) PVW_command(report, printer, ++n, c);
  EXPECT_EQ(report.error_count(), 0) << "a command of the fixture was rejected";
  return report;
}

}  // namespace vurna::test
