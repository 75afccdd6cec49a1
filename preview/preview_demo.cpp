// A preview window on its own, for looking at it by hand:
//   vurna-preview-demo [FILE.VRN] [--zoom X,Y] [--page N] [--hint b_open]
//                      [--grab OUT.png]
// --zoom clicks the sheet at the point X,Y (report units), --page goes to a
// page, --hint shows a toolbar button's hint, --grab saves the window's
// picture and quits. Not installed.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "output/qt/qt_printer_device.h"
#include "preview/f_print.h"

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
  vurna::QtUserDialogs dialogs;
  OneWindow windows;
  vurna::PreviewContext ctx{printer, dialogs, windows, file.toStdString()};
  auto* window = new vurna::F_PRINT(ctx);
  windows.window = window;
  window->set_tag(QStringLiteral("1"));
  QObject::connect(window, &vurna::F_PRINT::unloading, [&] { windows.window = nullptr; });
  window->load();
  window->setWindowTitle(QStringLiteral("(1) VURNA 1.0"));
  window->show();

  const QStringList zoom = option(args, QStringLiteral("--zoom")).split(QLatin1Char(','));
  if (zoom.size() == 2) {
    // As a click on the sheet at that point would.
    const auto& sheet = window->sheet_surface();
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
  for (int p = 1; p < page; ++p) window->go_next_page();
  const QString hint = option(args, QStringLiteral("--hint"));
  if (auto* b = hint.isEmpty() ? nullptr : window->findChild<QPushButton*>(hint)) {
    const char* text = hint == QLatin1String("b_open")   ? "Load from disk ..."
                       : hint == QLatin1String("b_save") ? "Save to disk ..."
                                                         : "Send to the Printer ...";
    window->PVW_info(b, QLatin1String(text));
  }
  const QString grab = option(args, QStringLiteral("--grab"));
  if (!grab.isEmpty()) {
    QTimer::singleShot(300, [&] {
      if (windows.window) windows.window->grab().save(grab);
      app.quit();
    });
  }
  return app.exec();
}
