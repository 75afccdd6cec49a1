// Reading a report file into the window's report. The window stays served
// while the file is read (from its first chunk on) and while its lines are
// fed, so a big file never freezes it; the window may close meanwhile, which
// stops the read.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "report/page_setup.h"
#include "preview/window_life.h"
#include "report/report.h"

namespace vurna {

class ReadJob {
 public:
  enum class End {
    Read,       // the whole file is in the report
    Failed,     // the file could not be read; the report is as it was
    Stopped,    // the window closed during the read
    WindowGone  // the window was deleted: touch nothing of it
  };
  struct Outcome {
    End end = End::Stopped;
    QString error;  // for Failed
  };

  ReadJob(Report& report, PrinterPageSetup& printer, WindowLife life);

  // True while a file is being read.
  bool running() const { return running_; }
  // Whether the last file read was read whole.
  bool last_complete() const { return complete_; }
  // The window closes: a running read stops before its next line.
  void cancel() { stop_ = running_; }

  // Reads the file at path (local encoding). report_changing runs once the
  // file is loaded, before its first line reaches the report. Calls made
  // while a read runs return Stopped at once.
  [[nodiscard]] Outcome read(const std::string& path, const std::function<void()>& report_changing);

 private:
  Outcome finish(End end, QString error = {});

  Report& report_;
  PrinterPageSetup& printer_;
  WindowLife life_;
  bool running_ = false;
  bool complete_ = false;
  bool stop_ = false;
};

}  // namespace vurna
