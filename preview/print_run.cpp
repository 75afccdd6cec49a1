/*
 * Runs one print from the window. It asks for the printer dialog, names the job and its pages,
 * then drives print_job, holding the window's commands for the run. The progress box is made at
 * the first page callback, so it appears only once pages are being made. If the window is deleted
 * during the job, this returns at once without touching any member.
 */
#include "preview/print_run.h"

#include <optional>

#include "output/print_job.h"
#include "preview/print_progress.h"

namespace vurna {

PrintRun::PrintRun(const Report& report, PrinterDevice& printer, UserDialogs& dialogs,
                   QWidget* window, std::function<void(bool)> hold_commands)
    : report_(report),
      printer_(printer),
      dialogs_(dialogs),
      window_(window),
      life_(window),
      hold_commands_(std::move(hold_commands)) {}

PrintRun::Outcome PrintRun::print(const QString& job_name, int32_t current_page) {
  // A second print while one runs returns the default Outcome, whose end is NotStarted.
  if (running_) return {};
  std::unique_ptr<PrinterDialog> dialog = dialogs_.printer_dialog(window_);
  if (!dialog) return {};
  printer_.set_document_name(job_name.toStdString());
  printer_.set_document_pages(current_page, report_.page_count());
  running_ = true;
  hold_commands_(true);
  Outcome out;
  out.end = End::Done;
  const auto go_on = life_.while_open(stop_);
  const bool survived = life_.survives([&] {
    std::optional<PrintProgressBox> progress;  // made after the dialog
    out.outcome = print_job(report_, printer_, *dialog, [&](int64_t done, int64_t all) {
      if (!progress) progress.emplace(window_);
      // The job goes on only while the box was not cancelled and go_on() stays true; either one
      // turning false ends it.
      return progress->advance(done, all) && go_on();
    });
    // Counts as a stop only when the progress box existed, so a cancel in the dialog, before any
    // page, is not reported as one.
    out.stopped = progress.has_value() && out.outcome.kind == DialogOutcome::Cancelled;
  });
  // Returns before running_ or hold_commands_ are touched, since WindowGone means nothing of the
  // window may be used.
  if (!survived) return {End::WindowGone, {}, false, {}};
  running_ = false;
  hold_commands_(false);
  if (out.outcome.kind == DialogOutcome::Accepted) out.delivery = printer_.last_delivery();
  return out;
}

}  // namespace vurna
