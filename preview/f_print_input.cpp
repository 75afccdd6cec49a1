// Pointer and wheel input and the closing of the window: hover hints,
// the wheel on the sheet, dropped report files.
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include "preview/f_print.h"
#include "preview/sheet_widget.h"

namespace vurna {

namespace {

constexpr int kNotch = 120;  // wheel angle of one notch, in eighths of a degree

// The one local .VRN file being dragged, or "".
QString dropped_report(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return {};
  const QString path = urls.constFirst().toLocalFile();
  if (QFileInfo(path).suffix().compare(QLatin1String("VRN"), Qt::CaseInsensitive) != 0) return {};
  return path;
}

// Whole notches in rest (which keeps what is left over).
int take_notches(int& rest, int delta) {
  rest += delta;
  const int notches = rest / kNotch;
  rest -= notches * kNotch;
  return notches;
}

}  // namespace

bool F_PRINT::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == client_) apply_layout();
      break;
    case QEvent::MouseMove:
      handle_pointer_move(watched, static_cast<QMouseEvent*>(event));
      break;
    case QEvent::Wheel:
      return handle_wheel(watched, static_cast<QWheelEvent*>(event));
    case QEvent::MouseButtonPress:
      if (watched == B_pag_ && !page_entry_) {
        start_page_entry();
        return true;
      }
      break;
    case QEvent::KeyPress:
      if (watched == B_pag_ && page_entry_) return handle_page_key(static_cast<QKeyEvent*>(event));
      break;
    case QEvent::FocusOut:
      if (watched == B_pag_) finish_page_entry(false);
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void F_PRINT::handle_pointer_move(QObject* watched, QMouseEvent* event) {
  if (watched == b_open_) {
    PVW_info(b_open_, QStringLiteral("Load from disk ..."));
  } else if (watched == b_save_) {
    PVW_info(b_save_, QStringLiteral("Save to disk ..."));
  } else if (watched == b_print_) {
    PVW_info(b_print_, QStringLiteral("Send to the Printer ..."));
  } else if (watched == B_first_) {
    PVW_info(B_first_, QStringLiteral("First page"));
  } else if (watched == B_up_) {
    PVW_info(B_up_, QStringLiteral("Previous page"));
  } else if (watched == b_down_) {
    PVW_info(b_down_, QStringLiteral("Next page"));
  } else if (watched == B_last_) {
    PVW_info(B_last_, QStringLiteral("Last page"));
  } else if (watched == Marco_ || watched == viewport_ || watched == Hoja_) {
    PVW_outfo();
  } else if (watched == client_ && !client_->childAt(event->position().toPoint())) {
    PVW_outfo();  // the window's own background, not a control on it
  }
}

bool F_PRINT::handle_wheel(QObject* watched, QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  if (event->modifiers() & Qt::ControlModifier) {
    const int notches = take_notches(wheel_rest_zoom_, delta);
    if (notches != 0 && (notches > 0) != zoomed_in_) {
      if (watched == Hoja_) store_click(event->position());
      zoom_to(notches > 0);
    }
    return true;
  }
  const bool horizontal = (event->modifiers() & Qt::ShiftModifier) || watched == B_desph_ ||
                          (angle.y() == 0 && angle.x() != 0);
  QScrollBar* bar = horizontal ? B_desph_ : B_despv_;
  const int notches = take_notches(horizontal ? wheel_rest_h_ : wheel_rest_v_, delta);
  if (notches != 0) bar->setValue(bar->value() - notches);
  return true;
}

bool F_PRINT::handle_page_key(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter:
      finish_page_entry(true);
      return true;
    case Qt::Key_Escape:
      finish_page_entry(false);
      return true;
    default:
      return false;
  }
}

void F_PRINT::closeEvent(QCloseEvent* event) {
  event->accept();
  if (unloaded_) return;
  unloaded_ = true;
  abort_read_ = reading_;
  b_info_->hide();
  emit unloading(this);
}

void F_PRINT::dragEnterEvent(QDragEnterEvent* event) {
  if (!reading_ && !opening_ && !dropped_report(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void F_PRINT::dropEvent(QDropEvent* event) {
  const QString path = dropped_report(event->mimeData());
  if (path.isEmpty() || reading_ || opening_) return;
  event->acceptProposedAction();
  // Read after the drop has finished, so the program it came from is free.
  QMetaObject::invokeMethod(this, [this, path] { open_path(path); }, Qt::QueuedConnection);
}

}  // namespace vurna
