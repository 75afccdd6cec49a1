#include "preview/print_status.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace vurna {

namespace {

const QString kName = QStringLiteral("print_status");

// Space kept between the last menu and the line.
constexpr int kGap = 12;

// The line in the menu bar's corner: as wide as its text where the menus
// leave room for it, else as wide as that room, with the text shortened in
// the middle (its start and its end, the file's name or the request id,
// stay). text() and the tooltip keep the whole text.
class StatusLine : public QLabel {
 public:
  // menus_right: where the last menu ends.
  StatusLine(QMenuBar* bar, int menus_right) : QLabel(bar), bar_(bar), menus_right_(menus_right) {
    setObjectName(kName);
    setContentsMargins(6, 0, 8, 0);
    bar->installEventFilter(this);
  }

  QSize sizeHint() const override {
    const QSize whole = QLabel::sizeHint();
    return {std::min(whole.width(), room()), whole.height()};
  }
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == bar_ && event->type() == QEvent::Resize) updateGeometry();
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&p, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          foregroundRole());
  }

 private:
  // The width right of the last menu. (The bar asks the line's size as
  // it places its menus: the menus' places cannot be asked of it here.)
  int room() const { return std::max(0, bar_->width() - menus_right_ - kGap); }

  QMenuBar* bar_;
  int menus_right_;
};

// Where the bar's last menu ends, asked while the bar has no line.
int menus_right(QMenuBar& bar) {
  int right = 0;
  for (QAction* a : bar.actions())
    if (a->isVisible()) right = std::max(right, bar.actionGeometry(a).right());
  return right;
}

}  // namespace

QString print_status_text(const PrintRun::Outcome& printed) {
  if (printed.end != PrintRun::End::Done) return {};
  if (printed.stopped) return QStringLiteral("Printing cancelled: nothing was printed");
  if (printed.outcome.kind != DialogOutcome::Accepted) return {};
  const Delivery& d = printed.delivery;
  // The request id names the queue.
  if (!d.job.empty()) return QStringLiteral("Sent: request id is %1").arg(QString::fromStdString(d.job));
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
    line = new StatusLine(window.menuBar(), menus_right(*window.menuBar()));
    window.menuBar()->setCornerWidget(line, Qt::TopRightCorner);
  }
  line->setText(text);
  line->setToolTip(text);
  line->setVisible(!text.isEmpty());
  line->updateGeometry();
}

}  // namespace vurna
