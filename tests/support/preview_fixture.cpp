/*
 * Supports the preview tests with a printer device that writes a PDF into the test's folder and a
 * PreviewContext that bundles the printer, the dialogs, the window list and the command path.
 * Windows are held through QPointer, so a window that is already deleted becomes null and is
 * skipped. Reports are built as command text with CR LF line ends.
 */
#include "tests/support/preview_fixture.h"

#include <QFile>
#include <QTest>

namespace vurna::test {

void flush_events() {
  QCoreApplication::processEvents();
  // Outside an event loop, processEvents alone leaves deleteLater deletions pending. The second
  // pass serves whatever those deletions posted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void PreviewTest::SetUp() {
  printer = std::make_unique<QtPrinterDevice>();
  printer->print_to_pdf(path(QStringLiteral("printed.pdf")));
  ctx = std::make_unique<PreviewContext>(PreviewContext{*printer, dialogs, windows, command_path});
}

void PreviewTest::TearDown() {
  // A window that is both listed and current is deleted only once, because its second QPointer is
  // null by then.
  for (auto& [n, w] : windows.windows) drop_window(w);
  drop_window(window);
  ASSERT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer was left on";
}

F_PRINT* PreviewTest::open_window(int number, bool show) {
  // The command path is copied again for each window, so a test may change it between opens.
  ctx->command_path = command_path;
  auto* w = new F_PRINT(*ctx);
  w->set_tag(QString::number(number));
  windows.windows[number] = w;
  window = w;
  w->load();
  // window is checked again because load may have deleted the window; the method then returns
  // null.
  if (show && window) {
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  return window.data();
}

void PreviewTest::drop_window(QPointer<F_PRINT>& w) {
  if (w) delete w.data();
  flush_events();
}

QString PreviewTest::write_file(const QString& name, const std::string& bytes) const {
  const QString p = path(name);
  QFile f(p);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return p;
}

std::string PreviewTest::read_file(const QString& file) const {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

std::string PreviewTest::pages_report(int n) {
  // For example, pages_report(2) gives SETPAGE, GOTOXY and PRINT(Page 1), PAGE, then GOTOXY and
  // PRINT(Page 2), with no PAGE after the last page.
  std::string s = "SETPAGE(80,60,VERTICAL)\r\n";
  for (int i = 1; i <= n; ++i) {
    s += "GOTOXY(10,5)\r\nPRINT(Page " + std::to_string(i) + ")\r\n";
    if (i < n) s += "PAGE\r\n";
  }
  return s;
}

std::string PreviewTest::long_report(int lines) {
  std::string s = "SETPAGE(80,60,VERTICAL)\r\n";
  s.reserve(static_cast<size_t>(lines) * 16);
  // Entries run from 1 to lines-1, and each multiple of 50 is a PAGE. For example, lines=100 gives
  // 98 PRINT lines and one PAGE.
  for (int i = 1; i < lines; ++i) {
    s += (i % 50 == 0) ? "PAGE\r\n" : "PRINT(line " + std::to_string(i) + ")\r\n";
  }
  return s;
}

}  // namespace vurna::test
