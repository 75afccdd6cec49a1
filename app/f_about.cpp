/*
 * Builds the About box on fixed twip-based geometry: a logo label on the logo background, the name
 * and version label, and an O.K. button that accepts the dialog. showEvent centres the dialog on
 * the primary screen each time it opens. paintEvent draws an etched rule over the default
 * painting.
 */
#include "app/f_about.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "preview/logo.h"
#include "preview/glyphs.h"
#include "preview/screen_metrics.h"
#include "vurna_version.h"

namespace vurna {

F_about::F_about(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("F_about");
  setWindowTitle("ABOUT");
  setWindowIcon(program_icon());
  setFixedSize(twips_size(5160, 3075));

  auto* icon = new QLabel(this);
  icon->setObjectName("Pic");
  icon->setGeometry(twips_rect(240, 360, 615, 735));
  icon->setAutoFillBackground(true);
  QPalette grey = icon->palette();
  grey.setColor(QPalette::Window, kLogoBackground);
  icon->setPalette(grey);
  icon->setAlignment(Qt::AlignCenter);
  // Reads the label's size after setGeometry above, so the icon is 4 pixels smaller than the
  // shorter side and fits inside with a margin; devicePixelRatioF keeps the pixmap sharp on
  // high-density screens.
  const int side = qMin(icon->width(), icon->height()) - 4;
  icon->setPixmap(program_icon().pixmap(QSize(side, side), devicePixelRatioF()));

  name_ = new QLabel("VURNA  " VURNA_VERSION, this);
  name_->setObjectName("Label1");
  name_->setGeometry(twips_rect(2040, 480, 1215, 255));
  QFont arial("Arial");
  arial.setPointSizeF(9.75);
  name_->setFont(arial);

  ok_ = new QPushButton("O.K.", this);
  ok_->setObjectName("b_ok");
  ok_->setGeometry(twips_rect(2040, 2400, 1095, 375));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

// Centred on the screen each time it is shown.
void F_about::showEvent(QShowEvent* event) {
  // With no primary screen, the dialog stays wherever it was placed.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
  }
  QDialog::showEvent(event);
}

// The etched rule: a window-text line with a white line just below it.
void F_about::paintEvent(QPaintEvent* event) {
  // The base painting goes first so that the rule is drawn on top of it.
  QDialog::paintEvent(event);
  QPainter p(this);
  const int left = twips_to_px(840), right = twips_to_px(4320);
  const int y = twips_to_px(1560);
  // When the 20-twip gap rounds to no pixels at all, qMax still keeps the white line one pixel
  // below the dark one.
  const int y2 = qMax(y + 1, twips_to_px(1580));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawLine(left, y, right, y);
  p.setPen(Qt::white);
  p.drawLine(left, y2, right, y2);
}

}  // namespace vurna
