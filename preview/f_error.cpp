#include "preview/f_error.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "preview/f_print.h"
#include "preview/glyphs.h"
#include "preview/screen_metrics.h"
#include "preview/window_lookup.h"

namespace vurna {

namespace {

QFont arial(double points) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(points);
  return f;
}

}  // namespace

F_error::F_error(const WindowLookup& windows, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      windows_(windows) {
  const double tpp = screen_twips_per_pixel();
  auto place = [tpp](QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(to_pixels(geom::Rect{left, top, width, height}, tpp));
  };
  setObjectName(QStringLiteral("F_error"));
  setWindowTitle(QStringLiteral("ERRORS"));
  setWindowIcon(program_icon());
  setModal(true);
  // The window system draws its frame outside this size.
  setFixedSize(to_pixels(geom::Rect{0, 0, 8100, 6075}, tpp).size());
  move(to_pixels(990, tpp), to_pixels(885, tpp));

  auto* label2 = new QLabel(QStringLiteral("There where several errors in your last printer commands."), this);
  label2->setObjectName(QStringLiteral("Label2"));
  label2->setFont(arial(9.75));
  place(label2, 480, 480, 7215, 375);

  b_list_ = new QListWidget(this);
  b_list_->setObjectName(QStringLiteral("b_list"));
  b_list_->setSelectionMode(QAbstractItemView::SingleSelection);
  place(b_list_, 480, 1080, 3375, 3765);

  b_info_ = new QLabel(this);
  b_info_->setObjectName(QStringLiteral("b_info"));
  b_info_->setFont(arial(9.75));
  b_info_->setWordWrap(true);
  b_info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  b_info_->setFrameShape(QFrame::Box);
  b_info_->setFrameShadow(QFrame::Plain);
  b_info_->setLineWidth(1);
  b_info_->setMargin(2);
  b_info_->setAutoFillBackground(true);
  QPalette pal = b_info_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  b_info_->setPalette(pal);
  place(b_info_, 4080, 1080, 3495, 3765);

  b_ok_ = new QPushButton(QStringLiteral("O.K."), this);
  b_ok_->setObjectName(QStringLiteral("b_ok"));
  b_ok_->setDefault(true);
  place(b_ok_, 480, 5280, 1335, 495);

  setTabOrder(b_ok_, b_list_);
  b_ok_->setFocus();
  connect(b_ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(b_list_, &QListWidget::itemSelectionChanged, this, &F_error::show_selected_message);
}

void F_error::show_selected_message() {
  const QList<QListWidgetItem*> selected = b_list_->selectedItems();
  const int p = selected.isEmpty() ? -1 : b_list_->row(selected.constFirst());
  QString message;
  if (p >= 0) {
    if (const F_PRINT* window = windows_.window_by_number(tag_.toInt()))
      message = QString::fromStdString(window->report().PVW_inferror(p + 1));
  }
  b_info_->setText(message);
}

}  // namespace vurna
