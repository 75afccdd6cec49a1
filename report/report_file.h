// Report files: text, one command per line.
//
// Reading follows the text rule of report/encoding.h: CR LF, LF and CR alone
// end a line, each line is UTF-8 when it is valid UTF-8 and Windows-1252
// otherwise, a byte-order mark is dropped and a UTF-16 file is turned into
// UTF-8. Only regular files are read. Files are written as UTF-8 with CR LF
// line ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "report/atomic_file.h"
#include "report/encoding.h"
#include "report/page_setup.h"
#include "report/report.h"

namespace vurna {

// A failed file operation: which file, and why.
struct FileError {
  std::string path;
  std::string reason;
  std::string message() const;  // "<path>: <reason>"
};

// Reads a whole regular file and decodes it to UTF-8. A FIFO, a device or
// a folder is refused without waiting on it; so is a file larger than three
// quarters of the memory free (report/memory_budget.h), and memory that
// runs out on the way is a failure too, each with the reason. The output is
// untouched on failure. between_chunks, when given, runs after every chunk read, so a
// caller can keep serving its users while a big file comes in.
[[nodiscard]] std::optional<FileError> load_report_text(
    const std::string& path, std::string& utf8_out,
    const std::function<void()>& between_chunks = {});

// Runs between lines while a file is read; returns false to stop reading
// (the window that reads has gone).
using BetweenLines = std::function<bool()>;

// The message of a line longer than kMaxLineBytes (report/line_splitter.h),
// the bound the conversation wire has too.
inline constexpr const char* kMsgLineTooLong = "Line too long (more than 1 MiB)";
// The message of the line at which memory ran out; no line after it is read.
inline constexpr const char* kMsgOutOfMemory = "Not enough memory: the lines after it were not read";
// How much of a line that is not taken the error list shows.
inline constexpr size_t kShownLineBytes = 200;
// The start of a line as its error entry shows it: at most kShownLineBytes,
// cut between two characters.
std::string_view line_start_shown(std::string_view line);

// Feeds decoded text to the command language as a file read does: restarts
// the report with the printer's page size and "VERTICAL", empties the error
// list, then hands every line to PVW_command with its 1-based line number,
// calling between_lines after the restart and before every line. A line
// longer than kMaxLineBytes becomes an error entry of its own (its start
// shown) and the reading goes on; when memory runs out, the line it ran
// out at becomes one and the reading stops there. Line
// numbers stop at the largest 32-bit number. A relative PICTURE name is
// taken in picture_folder (the file's folder) when one is given. Returns
// false when between_lines stopped the read.
bool feed_report_text(std::string_view text, Report& report, PrinterPageSetup& printer,
                      const BetweenLines& between_lines = {},
                      std::string_view picture_folder = {});

// The number of the line after line n: n + 1, staying at the largest
// 32-bit number once there.
int32_t next_line_number(int32_t n);

// The folder of a file's path, in which its relative PICTURE names are
// found: "" for a bare name (the working folder).
std::string folder_of(std::string_view path);

// load_report_text followed by feed_report_text with the file's folder for
// its pictures. On a file error the report is left exactly as it was.
[[nodiscard]] std::optional<FileError> read_report_file(const std::string& path, Report& report,
                                                       PrinterPageSetup& printer,
                                                       const BetweenLines& between_lines = {});

// The file's first line: SETPAGE(w,h,HORIZONTAL|VERTICAL).
std::string setpage_line(const Report& report);
// The line that reproduces one item.
void append_item_line(std::string& out, const ReportItem& item);
// The whole file text, CR LF after every line.
std::string report_file_text(const Report& report);

// Writes the report to path through AtomicFile (report/atomic_file.h):
// private while written, published whole or not at all, links written
// through, the old file's mode, owner and hard links kept, room taken
// before the first byte. A destination that is not a regular file is
// refused.
[[nodiscard]] std::optional<FileError> write_report_file(const std::string& path,
                                                        const Report& report);

}  // namespace vurna
