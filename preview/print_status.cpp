#include "preview/print_status.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

namespace vurna {

namespace {

const QString kName = QStringLiteral("print_status");

}  // namespace

QString print_status_text(const PrintRun::Outcome& printed) {
  if (printed.end != PrintRun::End::Done) return {};
  if (printed.stopped) return QStringLiteral("Printing cancelled: nothing was printed");
  if (printed.outcome.kind != DialogOutcome::Accepted) return {};
  const Delivery& d = printed.delivery;
  if (!d.job.empty())
    return QStringLiteral("Sent to %1: request id is %2")
        .arg(QString::fromStdString(d.queue), QString::fromStdString(d.job));
  if (!d.file.empty()) return QStringLiteral("Printed to %1").arg(QString::fromStdString(d.file));
  return {};
}

QLabel* print_status_line(const QMainWindow& window) {
  return window.findChild<QLabel*>(kName);
}

void show_print_status(QMainWindow& window, const QString& text) {
  QLabel* line = print_status_line(window);
  if (line == nullptr) {
    if (text.isEmpty()) return;
    line = new QLabel(window.menuBar());
    line->setObjectName(kName);
    line->setContentsMargins(6, 0, 8, 0);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    window.menuBar()->setCornerWidget(line, Qt::TopRightCorner);
  }
  line->setText(text);
  line->setToolTip(text);
  line->setVisible(!text.isEmpty());
}

}  // namespace vurna
