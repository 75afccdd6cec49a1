// A preview window on its own, for looking at it by hand:
//   vurna-preview-demo [FILE.VRN] [--zoom X,Y] [--page N] [--hint b_open]
//                      [--size WxH] [--fit width|page] [--find TEXT]
//                      [--grab OUT.png] [--grab-screen OUT.png]
// --zoom clicks the sheet at the point X,Y (report units), --page goes to a
// page, --hint shows a button's hint, --size resizes the window, --fit
// chooses a fitted view, --find searches, --grab saves the window's picture
// (--grab-screen the whole screen as the window system shows it) and quits.
// Not installed.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include "output/qt/qt_printer_device.h"
#include "preview/f_print.h"
#include "preview/find_bar.h"
#include "vurna_version.h"

namespace {

class OneWindow : public vurna::WindowLookup {
 public:
  vurna::F_PRINT* window = nullptr;
  vurna::F_PRINT* window_by_number(int n) const override { return n == 1 ? window : nullptr; }
};

QString option(const QStringList& args, const QString& name) {
  const qsizetype i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString file;
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i].startsWith(QLatin1String("--"))) {
      ++i;
    } else {
      file = args[i];
    }
  }
  vurna::QtPrinterDevice printer;
  vurna::QtUserDialogs dialogs(printer);
  OneWindow windows;
  vurna::PreviewContext ctx{printer, dialogs, windows, file.toStdString()};
  auto* window = new vurna::F_PRINT(ctx);
  windows.window = window;
  window->set_tag(QStringLiteral("1"));
  QObject::connect(window, &vurna::F_PRINT::unloading, [&] { windows.window = nullptr; });
  window->load();
  window->setWindowTitle(QStringLiteral("(1) " VURNA_NAME_VERSION));
  window->show();

  const QStringList zoom = option(args, QStringLiteral("--zoom")).split(QLatin1Char(','));
  if (zoom.size() == 2) {
    // As a click on the sheet at that point would.
    const auto& sheet = window->view().surface();
    const double tpp = sheet.twips_per_pixel();
    const QPointF at(sheet.to_twips_x(zoom[0].toDouble() - 1) / tpp,
                     sheet.to_twips_y(zoom[1].toDouble() - 1) / tpp);
    QWidget* hoja = window->findChild<QWidget*>(QStringLiteral("Hoja"));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent ev(type, at, hoja->mapToGlobal(at), Qt::LeftButton,
                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                     Qt::NoModifier);
      QApplication::sendEvent(hoja, &ev);
    }
  }
  const int page = option(args, QStringLiteral("--page")).toInt();
  for (int p = 1; p < page; ++p) window->view().next_page();
  const QString hint = option(args, QStringLiteral("--hint"));
  if (auto* b = hint.isEmpty() ? nullptr : window->findChild<QPushButton*>(hint)) {
    // As the pointer resting on the button would.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &move);
  }
  const QStringList size = option(args, QStringLiteral("--size")).split(QLatin1Char('x'));
  if (size.size() == 2) window->resize(size[0].toInt(), size[1].toInt());
  const QString fit = option(args, QStringLiteral("--fit"));
  if (fit == QLatin1String("width")) window->view().fit_width();
  if (fit == QLatin1String("page")) window->view().fit_page();
  const QString find = option(args, QStringLiteral("--find"));
  if (!find.isEmpty()) {
    window->open_find();
    window->find_bar()->search(find, false);
  }
  const QString grab = option(args, QStringLiteral("--grab"));
  const QString grab_screen = option(args, QStringLiteral("--grab-screen"));
  if (!grab.isEmpty() || !grab_screen.isEmpty()) {
    QTimer::singleShot(800, [&] {
      if (windows.window && !grab.isEmpty()) windows.window->grab().save(grab);
      if (!grab_screen.isEmpty()) QGuiApplication::primaryScreen()->grabWindow(0).save(grab_screen);
      app.quit();
    });
  }
  return app.exec();
}
