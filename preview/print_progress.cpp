/*
 * Shows a window-modal progress dialog during printing, which the caller polls through advance.
 * The dialog is redrawn only when the total changes, the end is reached or show_every has passed.
 * Events are processed on every call, so Cancel can be seen.
 */
#include "preview/print_progress.h"

#include <QCoreApplication>
#include <algorithm>

namespace vurna {

PrintProgressBox::PrintProgressBox(QWidget* window, std::chrono::milliseconds show_every)
    : window_(window), show_every_(show_every) {
  box_ = new QProgressDialog(QStringLiteral("Printing ..."), QStringLiteral("Cancel"), 0, 1, window);
  box_->setWindowTitle(QStringLiteral("Print"));
  box_->setWindowModality(Qt::WindowModal);
  // The dialog is neither closed nor reset at its maximum, so it stays until deleted.
  box_->setAutoClose(false);
  box_->setAutoReset(false);
  box_->setMinimumDuration(500);
  box_->setValue(0);
}

// The dialog is deleted along with this object rather than left to its parent window.
PrintProgressBox::~PrintProgressBox() { delete box_.data(); }

void PrintProgressBox::show(int64_t done, int64_t total) {
  // The count is capped at 2^30 to fit the dialog's int range.
  const int all = static_cast<int>(std::min<int64_t>(total, 1 << 30));
  box_->setMaximum(all);
  // Before the first page (0 of 0) the report is being looked through: the
  // bar runs without a count.
  box_->setLabelText(total == 0 ? QStringLiteral("Printing ...")
                                : QStringLiteral("Printing page %1 of %2 ...").arg(done).arg(total));
  // done is kept at or below the maximum.
  box_->setValue(static_cast<int>(std::min<int64_t>(done, all)));
  shown_total_ = total;
  since_shown_.start();
}

bool PrintProgressBox::advance(int64_t done, int64_t total) {
  if (box_ && !box_->wasCanceled()) {
    const bool due = total != shown_total_ || done >= total ||
                     since_shown_.elapsed() >= show_every_.count();
    if (due) show(done, total);
  }
  QCoreApplication::processEvents();
  // Returns false once window_ or box_ is null or Cancel was pressed.
  return window_ && box_ && !box_->wasCanceled();
}

}  // namespace vurna
