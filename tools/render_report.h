// Reading a report for vurna-render and listing its rejected lines.
#pragma once

#include <cstdio>
#include <string>

#include "report/page_setup.h"
#include "report/report.h"

namespace vurna::render {

// Reads the file ("-": standard input) into the report as a window does,
// with the printer's page size as paper size; says why on standard error
// when the file cannot be read.
bool read_report(const std::string& path, Report& report, PrinterPageSetup& printer);

// Every rejected line: the prefix, its error line text, a tab and its
// message. Texts are written whole, NUL bytes included.
void print_errors(const Report& report, FILE* out, const std::string& prefix = {});

}  // namespace vurna::render
