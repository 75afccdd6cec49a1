// Report files: text, one command per line.
//
// Reading accepts CR LF, LF alone and a last line without an end. A file
// that is valid UTF-8 is read as UTF-8 (a leading byte-order mark is
// dropped); any other file is read as Windows-1252, so legacy 8-bit files
// still open. Files are written as UTF-8 with CR LF line ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "report/page_setup.h"
#include "report/report.h"

namespace vurna {

// A failed file operation: which file, and why.
struct FileError {
  std::string path;
  std::string reason;
  std::string message() const;  // "<path>: <reason>"
};

// Reads a whole file and decodes it to UTF-8. The output is untouched on
// failure. between_chunks, when given, runs after every chunk read and
// between slices of the decoding, so a caller can keep serving its users
// while a big file comes in.
[[nodiscard]] std::optional<FileError> load_report_text(
    const std::string& path, std::string& utf8_out,
    const std::function<void()>& between_chunks = {});

// Decoding rule on its own: UTF-8 when valid (without a leading BOM),
// otherwise Windows-1252 turned into UTF-8.
std::string decode_report_bytes(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// Calls f(line) for every line of text, without its line end.
template <typename F>
void for_each_line(std::string_view text, F&& f) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    const size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
    if (lf != std::string_view::npos && end > pos && text[end - 1] == '\r') --end;
    if (!f(text.substr(pos, end - pos))) return;
    pos = next;
  }
}

// Runs between lines while a file is read; returns false to stop reading
// (the window that reads has gone).
using BetweenLines = std::function<bool()>;

// Feeds decoded text to the command language as a file read does: restarts
// the report with the printer's page size and "VERTICAL", empties the error
// list, then hands every line to PVW_command with its 1-based line number,
// calling between_lines after the restart and before every line. Returns
// false when between_lines stopped the read.
bool feed_report_text(std::string_view text, Report& report, PrinterPageSetup& printer,
                      const BetweenLines& between_lines = {});

// load_report_text followed by feed_report_text. On a file error the report
// is left exactly as it was.
[[nodiscard]] std::optional<FileError> read_report_file(const std::string& path, Report& report,
                                                       PrinterPageSetup& printer,
                                                       const BetweenLines& between_lines = {});

// The file's first line: SETPAGE(w,h,HORIZONTAL|VERTICAL).
std::string setpage_line(const Report& report);
// The line that reproduces one item.
void append_item_line(std::string& out, const ReportItem& item);
// The whole file text, CR LF after every line.
std::string report_file_text(const Report& report);

// Writes the report to path. The file is written beside its destination
// under a temporary name, flushed to disk and then renamed over the old
// file, so a failed write leaves any earlier file untouched.
[[nodiscard]] std::optional<FileError> write_report_file(const std::string& path,
                                                        const Report& report);

}  // namespace vurna
