#include "preview/read_job.h"

#include <optional>

#include "preview/busy_cursor.h"
#include "preview/path_text.h"
#include "preview/read_pacer.h"
#include "report/report_file.h"

namespace vurna {

ReadJob::ReadJob(Report& report, PrinterPageSetup& printer, WindowLife life)
    : report_(report), printer_(printer), life_(std::move(life)) {}

ReadJob::Outcome ReadJob::finish(End end, QString error) {
  running_ = false;
  complete_ = end == End::Read;
  return {end, std::move(error)};
}

ReadJob::Outcome ReadJob::read(const std::string& path,
                               const std::function<void()>& report_changing) {
  if (running_) return {End::Stopped, {}};  // one read at a time into a report
  complete_ = false;
  BusyCursor busy;
  running_ = true;
  stop_ = false;
  // The window is served from the first chunk of the file on (nor is the
  // closed dialog left on the screen). A FIFO or a device is refused rather
  // than waited on.
  std::string text;
  std::optional<FileError> err;
  ReadPacer chunk_pacer(1);
  if (!life_.survives([&] {
        err = load_report_text(path, text, [&] { chunk_pacer.between_lines(); });
      })) {
    return {End::WindowGone, {}};
  }
  if (stop_) return finish(End::Stopped);
  if (err) return finish(End::Failed, path_text(err->message()));
  report_changing();
  ReadPacer pacer;
  const auto go_on = life_.while_open(stop_);
  bool completed = false;
  if (!life_.survives([&] {
        completed = feed_report_text(
            text, report_, printer_,
            [&] {
              pacer.between_lines();
              return go_on();
            },
            folder_of(path));
      })) {
    return {End::WindowGone, {}};
  }
  return finish(completed ? End::Read : End::Stopped);
}

}  // namespace vurna
