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
// printer and reads its page size into the report's paper size. A relative
// PICTURE name is taken in picture_folder when it is not empty (the folder
// of the report file that holds the command, or the folder a client sent),
// and stored with that folder in front, so that the picture is found
// wherever the report goes. A missing picture's message names the file as
// looked for, folder and all; with name_as_written, as the command wrote
// it (a client's folder is no part of what its user wrote).
void PVW_command(Report& report, PrinterPageSetup& printer, int32_t n, std::string_view comm,
                 std::string_view picture_folder = {}, bool name_as_written = false);

// Whether a PICTURE name names an existing regular file: a folder, a FIFO
// or a device is no picture. Relative names are taken from the current
// working directory.
bool picture_file_exists(std::string_view name);

// A PICTURE argument text with a relative first piece put in folder:
// folder + "/" + text. Absolute names, empty names and an empty folder
// leave the text as it is.
std::string picture_in_folder(std::string_view text, std::string_view folder);

}  // namespace vurna
