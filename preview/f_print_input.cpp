// Events of the window's controls, handed to the parts they concern: the
// pointer to the hints, the wheel to the sheet view, keys to the page
// field; dropped report files, and the closing of the window.
#include <QAbstractButton>
#include <QCheckBox>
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
#include <string>
#include <utility>

#include "preview/f_print.h"
#include "preview/hint_controller.h"
#include "preview/sheet_widget.h"

namespace vurna {

namespace {

// The one local .VRN file being dragged, or "". Its path as bytes: a
// name that is no valid UTF-8 stays percent-encoded in the URL, and is
// decoded here byte for byte.
std::string dropped_report(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return {};
  const QByteArray encoded = urls.constFirst().path(QUrl::FullyEncoded).toLatin1();
  const std::string path = QByteArray::fromPercentEncoding(encoded).toStdString();
  if (QFileInfo(path_text(file_name_of(path))).suffix().compare(QLatin1String("VRN"), Qt::CaseInsensitive) != 0)
    return {};
  return path;
}

}  // namespace

bool F_PRINT::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == client_) apply_layout();
      if (watched == B_pag_) place_zoom_box();  // the label grew or shrank
      break;
    case QEvent::MouseMove:
      hints_->pointer_moved(watched, static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::Wheel:
      view_.wheel(static_cast<QWheelEvent*>(event), watched == Hoja_, watched == B_desph_);
      return true;
    case QEvent::MouseButtonPress:
      if (watched == B_pag_ && !page_entry_) {
        start_page_entry();
        return true;
      }
      break;
    case QEvent::KeyPress:
      if (watched == B_pag_ && page_entry_) return handle_page_key(static_cast<QKeyEvent*>(event));
      if (auto* button = qobject_cast<QAbstractButton*>(watched))
        return press_by_enter(button, static_cast<QKeyEvent*>(event));
      break;
    case QEvent::FocusOut:
      if (watched == B_pag_) finish_page_entry(false);
      break;
    case QEvent::ShortcutOverride:
      // A button with the focus is pressed by Space, once, by itself.
      if (qobject_cast<QAbstractButton*>(watched) &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        event->accept();
        return true;
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Enter presses the button that has the focus, as Space does: once, however
// long the key is held. A check box is ticked by Space alone.
bool F_PRINT::press_by_enter(QAbstractButton* button, QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  if (qobject_cast<QCheckBox*>(button)) return false;
  if (!event->isAutoRepeat() && button->isEnabled()) button->click();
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
  read_.cancel();
  print_.cancel();
  hints_->hide();
  emit unloading(this);
}

void F_PRINT::dragEnterEvent(QDragEnterEvent* event) {
  if (!reading() && !opening_ && !dropped_report(event->mimeData()).empty())
    event->acceptProposedAction();
}

void F_PRINT::dropEvent(QDropEvent* event) {
  std::string path = dropped_report(event->mimeData());
  if (path.empty() || reading() || opening_) return;
  event->acceptProposedAction();
  // Read after the drop has finished, so the program it came from is free.
  QMetaObject::invokeMethod(this, [this, path = std::move(path)] { open_path(path); }, Qt::QueuedConnection);
}

}  // namespace vurna
