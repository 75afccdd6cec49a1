/*
 * Keeps an editable combo box in step with the sheet's zoom and turns what is picked or typed into
 * signals. show_zoom records the text of the zoom in force in shown_ and restore writes it back;
 * choose, reached from the list or from Return and Enter, emits divisor_chosen or fit_chosen, or
 * calls refuse, which shows a red label beside the box until the text is edited or a zoom is
 * chosen.
 */
#include "preview/zoom_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>
#include <cmath>

#include "preview/accessible.h"
#include "preview/zoom_steps.h"

namespace vurna {

ZoomBox::ZoomBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // No completion: "5" typed must stay 5, not become the "50%" listed.
  setCompleter(nullptr);
  // The twelve levels plus the two fitted views, so the whole list opens without a scroll bar.
  setMaxVisibleItems(static_cast<int>(zoom::levels().size()) + 2);
  for (const double d : zoom::levels()) addItem(percent_text(d));
  addItem(fit_width_text());
  addItem(fit_page_text());
  // Return is taken here, so that typed text that names no item is seen.
  lineEdit()->installEventFilter(this);
  connect(this, &QComboBox::activated, this, [this](int index) { choose(itemText(index)); });
  connect(lineEdit(), &QLineEdit::textEdited, this, &ZoomBox::clear_refusal);
  // The label is a child of the parent, not of the box, so it can stand outside the box; refuse
  // places it with geometry(), which is in the parent's coordinates.
  tag_ = new QLabel(parent);
  tag_->setObjectName(QStringLiteral("B_zoom_range"));
  QPalette pal = tag_->palette();
  pal.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
  tag_->setPalette(pal);
  describe(tag_, QStringLiteral("Zoom range"),
           QStringLiteral("The zoom typed is refused: the zooms there are"));
  tag_->hide();
}

QString ZoomBox::percent_text(double divisor) {
  // Rounded to one decimal, and the decimal dropped when it is zero: divisor 1.5 gives 66.666…, so
  // "66.7%"; divisor 2 gives "50%".
  const double p = std::round(zoom::percent(divisor) * 10) / 10;
  const bool whole = p == std::round(p);
  return QString::number(p, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

void ZoomBox::show_zoom(double divisor, ZoomView view) {
  if (view == ZoomView::FitWidth) {
    shown_ = fit_width_text();
  } else if (view == ZoomView::FitPage) {
    shown_ = fit_page_text();
  } else {
    shown_ = percent_text(divisor);
  }
  restore();
}

void ZoomBox::restore() {
  clear_refusal();
  // A zoom that is no list item, such as a fitted width of 83.3%, gets no index but still shows
  // through setEditText.
  const int index = findText(shown_);
  if (index >= 0) setCurrentIndex(index);
  setEditText(shown_);
}

bool ZoomBox::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows Return, Enter and Escape typed in the field, so the line edit does not
  // act on them itself.
  if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
      take_key(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return QComboBox::eventFilter(watched, event);
}

void ZoomBox::keyPressEvent(QKeyEvent* event) {
  if (take_key(event->key())) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

bool ZoomBox::take_key(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    choose(lineEdit()->text());
    return true;
  }
  if (key == Qt::Key_Escape) {
    restore();
    emit finished();
    return true;
  }
  return false;
}

// Ignored, so the event goes on to the parent widgets.
void ZoomBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

void ZoomBox::choose(const QString& text) {
  const QString typed = text.trimmed();
  clear_refusal();
  if (typed.compare(fit_width_text(), Qt::CaseInsensitive) == 0) {
    emit fit_chosen(ZoomView::FitWidth);
  } else if (typed.compare(fit_page_text(), Qt::CaseInsensitive) == 0) {
    emit fit_chosen(ZoomView::FitPage);
  } else if (const auto d = zoom::divisor_for_percent(typed.toStdString())) {
    emit divisor_chosen(*d);
  } else {
    // No restore here: the typed text stays, selected, to be corrected; with the constants the
    // range reads "from 5% to 200%".
    refuse(QStringLiteral("\"%1\" is no zoom: type a percentage from %2 to %3, or pick a view")
               .arg(typed, percent_text(zoom::kGreatestDivisor),
                    percent_text(zoom::kLeastDivisor)));
    return;
  }
  // shown_ changes only through show_zoom, so the field shows the zoom in force until that is
  // called again.
  restore();
  emit finished();
}

void ZoomBox::refuse(const QString& why) {
  refusal_ = why;
  lineEdit()->selectAll();
  tag_->setText(QStringLiteral("not %1-%2").arg(percent_text(zoom::kGreatestDivisor),
                                                percent_text(zoom::kLeastDivisor)));
  tag_->setToolTip(why);
  tag_->setFont(font());
  tag_->adjustSize();
  // Six pixels right of the box, centred on its height.
  tag_->move(geometry().right() + 6, geometry().top() + (height() - tag_->height()) / 2);
  tag_->show();
}

void ZoomBox::clear_refusal() {
  refusal_.clear();
  tag_->hide();
}

}  // namespace vurna
