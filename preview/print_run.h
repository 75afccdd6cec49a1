// A print from the window: the printer dialog, then the pages with the
// progress box, which serves the event loop between pages. The box is made
// only once the dialog was accepted, so that it never stands over the
// dialog however long the user takes. The window may close meanwhile, which
// abandons the job.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "output/printer_device.h"
#include "preview/user_dialogs.h"
#include "preview/window_life.h"
#include "report/report.h"

class QWidget;

namespace vurna {

class PrintRun {
 public:
  enum class End {
    NotStarted,  // no printer dialog could be made
    Done,        // handed over, cancelled or failed: see outcome
    WindowGone   // the window was deleted: touch nothing of it
  };
  struct Outcome {
    End end = End::NotStarted;
    DialogOutcome outcome;
    // Cancelled by Cancel on the progress box (rather than in the dialog):
    // the pages drawn so far were thrown away.
    bool stopped = false;
    // Where an accepted job went.
    Delivery delivery;
  };

  // hold_commands(true) while the job runs, (false) after it.
  PrintRun(const Report& report, PrinterDevice& printer, UserDialogs& dialogs, QWidget* window,
           std::function<void(bool)> hold_commands);

  bool running() const { return running_; }
  // The window closes: the job is abandoned before its next page.
  void cancel() { stop_ = true; }

  // Names the job, tells the printer the page shown, and prints.
  [[nodiscard]] Outcome print(const QString& job_name, int32_t current_page);

 private:
  const Report& report_;
  PrinterDevice& printer_;
  UserDialogs& dialogs_;
  QWidget* window_;
  WindowLife life_;
  std::function<void(bool)> hold_commands_;
  bool running_ = false;
  bool stop_ = false;
};

}  // namespace vurna
