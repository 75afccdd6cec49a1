// The command language: one printer command applied to a report, or
// rejected with one error entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "report/page_setup.h"
#include "report/report.h"

namespace vurna {

// The four messages of a rejected command.
inline constexpr std::string_view kMsgNoParen = "No corresponding ) found";
inline constexpr std::string_view kMsgTypeMismatch = "Parameter type mismatch";
inline constexpr std::string_view kMsgUnrecognized = "Unrecognized Command";
// "Can not find file '" + name + "'"
std::string missing_file_message(std::string_view name);

// Applies command number n (comm as received, a file line without its line
// end) to the report, or appends one error entry. SETPAGE also turns the
// printer and reads its page size into the report's paper size.
void PVW_command(Report& report, PrinterPageSetup& printer, int32_t n, std::string_view comm);

// The error line text: "(" + n + ")   " + comm, untrimmed.
std::string error_line_text(int32_t n, std::string_view comm);

// Whether a PICTURE name names an existing file (not a folder); relative
// names are taken from the current working directory.
bool picture_file_exists(std::string_view name);

}  // namespace vurna
