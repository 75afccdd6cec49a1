// Which queue a job goes to and with which of the printer dialog's choices:
// the default only when someone set one (as lp), every option the dialog
// stores reaching the spooler, and the dialog keeping the last destination.
// Against the private spooler (see private_cups.sh); the real Qt printer
// dialog is answered from a timer after a pause, as a person would.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/output/cups_fixture.h"
#include "output/print_job.h"
#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_printer_dialog.h"
#include "tests/output/report_builder.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

const QString kSpare = QStringLiteral("vurna-test-spare");
const QString kReport = QStringLiteral(VURNA_TEST_DATA) + "/three_pages.VRN";

// Four pages, each with its number on it (see page_numbers()).
Report four_pages() {
  return build_report({"SETLINEWIDTH(30)", "GOTOXY(1,10)", "LINE(80,10)", "PAGE",  //
                       "SETLINEWIDTH(30)", "GOTOXY(1,20)", "LINE(80,20)", "PAGE",  //
                       "SETLINEWIDTH(30)", "GOTOXY(1,30)", "LINE(80,30)", "PAGE",  //
                       "SETLINEWIDTH(30)", "GOTOXY(1,40)", "LINE(80,40)"});
}

// Six pages, page k with a thick rule at y = 8 k (see page_numbers()).
Report six_pages() {
  std::vector<std::string> commands;
  for (int k = 1; k <= 6; ++k) {
    if (k > 1) commands.push_back("PAGE");
    for (const std::string& c : {std::string("SETLINEWIDTH(30)"), "GOTOXY(1," + std::to_string(8 * k) + ")",
                                 "LINE(80," + std::to_string(8 * k) + ")"})
      commands.push_back(c);
  }
  return build_report(commands);
}

// Runs the window's printer dialog the way a person does: it shows, and
// after a pause of over a second act() works on it, found as the active
// modal widget. A dialog still open half a minute later is cancelled.
DialogOutcome answer_dialog(QtPrinterDevice& printer, const std::function<void(QPrintDialog&)>& act,
                            QWidget* window = nullptr) {
  bool found = false;
  // Both timers end with this call, so that none fires into a later dialog.
  QTimer person, limit;
  person.setSingleShot(true);
  limit.setSingleShot(true);
  QObject::connect(&person, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    found = true;
    act(*dialog);
  });
  QObject::connect(&limit, &QTimer::timeout, [] {
    if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
  });
  person.start(1200);
  limit.start(30000);
  QtPrinterDialog dialog(printer, window);
  const DialogOutcome outcome = dialog.run();
  EXPECT_TRUE(found) << "no printer dialog was showing";
  return outcome;
}

void press(QPrintDialog& dialog, QDialogButtonBox::StandardButton which) {
  auto* box = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->button(which), nullptr);
  box->button(which)->click();
}

// Picks the destination in the dialog's list: a queue, or "file".
void choose(QPrintDialog& dialog, const QString& destination) {
  auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
  ASSERT_NE(list, nullptr);
  // "Print to File (PDF)" is the list's last entry.
  list->setCurrentIndex(destination == "file" ? list->count() - 1 : list->findText(destination));
}

// Picks the destination in the dialog's list as a person does, with the
// keyboard: the list has the focus, and the keys go to the entry.
void choose_by_hand(QPrintDialog& dialog, const QString& queue) {
  auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
  ASSERT_NE(list, nullptr);
  const int at = list->findText(queue);
  ASSERT_GE(at, 0) << queue.toStdString() << " is not offered";
  list->setFocus();
  while (list->currentIndex() != at) {
    const int was = list->currentIndex();
    QTest::keyClick(list, list->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
    if (list->currentIndex() == was) break;
  }
  ASSERT_EQ(list->currentIndex(), at);
}

// What the dialog's list shows: a queue's name, or "file".
QString destination_shown(QPrintDialog& dialog) {
  auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
  if (list == nullptr) return {};
  const QString text = list->currentText();
  return QPrinterInfo::availablePrinterNames().contains(text) ? text : QStringLiteral("file");
}

}  // namespace

TEST_F(CupsPrint, WithoutADefaultNothingPrintsAsWithLp) {
  SpoolerWithoutDefault spooler(dir_ + "-nd");
  ASSERT_TRUE(spooler.started()) << spooler.error();
  QProcessEnvironment bad_printer = QProcessEnvironment::systemEnvironment();
  bad_printer.insert("PRINTER", "no-such-queue");
  QProcessEnvironment bad_lpdest = spooler.environment();
  bad_lpdest.insert("LPDEST", "no-such-queue");
  const struct {
    const char* name;
    QProcessEnvironment env;
    const char* says;
    QStringList queues;  // that the message names
  } cases[] = {
      {"several queues, none the default", spooler.environment(), "there is no default printer",
       {kQueue, kSpare}},
      {"PRINTER names no queue", bad_printer, "PRINTER environment variable", {kQueue}},
      {"LPDEST names no queue", bad_lpdest, "LPDEST environment variable", {kQueue, kSpare}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = jobs_known(kQueue, c.env) + jobs_known(kSpare, c.env);
    const ProcessResult lp = run_program("lp", {kReport}, c.env);
    EXPECT_NE(lp.exit_code, 0) << "lp refuses the same: " << lp.out;
    const ProcessResult r = run_program(QStringLiteral(VURNA_RENDER), {kReport, "--print"}, c.env);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--printer"), std::string::npos) << r.err;
    for (const QString& q : c.queues) EXPECT_NE(r.err.find(q.toStdString()), std::string::npos) << r.err;
    EXPECT_EQ(jobs_known(kQueue, c.env) + jobs_known(kSpare, c.env), before) << "no job may be sent";
  }
  // A default that the user set is taken.
  QProcessEnvironment chosen = spooler.environment();
  chosen.insert("PRINTER", kSpare);
  const ProcessResult r = run_program(QStringLiteral(VURNA_RENDER), {kReport, "--print"}, chosen);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("request id is vurna-test-spare-", 0), 0u) << r.out;
}

TEST_F(CupsPrint, WithoutADefaultTheDialogStartsOnPrintToFile) {
  SpoolerWithoutDefault spooler(dir_ + "-nd");
  ASSERT_TRUE(spooler.started()) << spooler.error();
  cupsSetServer(spooler.socket().toLocal8Bit().constData());
  {
    QtPrinterDevice printer;
    printer.use_default_printer();
    EXPECT_EQ(printer.qprinter().printerName(), "");
    EXPECT_NE(printer.default_refusal().find("there is no default printer"), std::string::npos)
        << printer.default_refusal();
    QString shown;
    const DialogOutcome got = answer_dialog(printer, [&](QPrintDialog& dialog) {
      shown = destination_shown(dialog);
      press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(got.kind, DialogOutcome::Cancelled);
    EXPECT_EQ(shown, "file") << "the dialog may start on the default queue only";
  }
  cupsSetServer(nullptr);  // back to the environment's spooler
}

TEST_F(CupsPrint, EveryChoiceOfTheDialogReachesTheQueue) {
  // What the dialog stores: the page order on the printer, the rest (page
  // set, Properties' pages per sheet, job options) as CUPS options on its
  // engine.
  const auto cups_options = QPrintEngine::PrintEnginePropertyKey(0xfe00);
  const struct {
    const char* name;
    QStringList options;
    bool reverse;
    size_t sheets;
    std::vector<int> pages;  // the number of each sheet, when it is checked
  } cases[] = {
      {"as they come", {}, false, 4, {1, 2, 3, 4}},
      {"reverse order", {}, true, 4, {4, 3, 2, 1}},
      {"odd pages", {"page-set", "odd"}, false, 2, {1, 3}},
      {"even pages in reverse order", {"page-set", "even"}, true, 2, {4, 2}},
      {"two pages a sheet", {"number-up", "2"}, false, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList before = spooled();
    QtPrinterDevice printer;
    ASSERT_TRUE(printer.select_printer(kQueue));
    printer.qprinter().setPageOrder(c.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    printer.qprinter().printEngine()->setProperty(cups_options, c.options);
    AcceptingPrinterDialog dialog;
    ASSERT_EQ(print_job(four_pages(), printer, dialog).kind, DialogOutcome::Accepted);
    const QString pdf = wait_for_new_pdf(before);
    ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF; see " << dir_.toStdString() << "/log";
    EXPECT_EQ(pdf_pages(pdf).size(), c.sheets);
    if (!c.pages.empty()) {
      EXPECT_EQ(page_numbers(pdf), c.pages);
    }
  }
}

TEST_F(CupsPrint, ReverseAndOddPagesChosenInTheDialogReachThePaper) {
  QtPrinterDevice printer;
  ASSERT_TRUE(printer.select_printer(kQueue));
  printer.set_document_pages(1, 4);
  const QStringList before = spooled();
  QString page_set;
  const DialogOutcome got = answer_dialog(printer, [&](QPrintDialog& dialog) {
    auto* reverse = dialog.findChild<QCheckBox*>(QStringLiteral("reverse"));
    auto* pages = dialog.findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
    if (reverse != nullptr) reverse->setChecked(true);
    if (pages != nullptr && pages->isEnabled() && pages->count() == 3) {
      pages->setCurrentIndex(1);  // All, Odd, Even
      page_set = pages->currentText();
    }
    press(dialog, QDialogButtonBox::Ok);
  });
  ASSERT_EQ(got.kind, DialogOutcome::Accepted) << got.description;
  ASSERT_FALSE(page_set.isEmpty()) << "the dialog offers no page set for a queue";
  AcceptingPrinterDialog as_chosen;
  ASSERT_EQ(print_job(four_pages(), printer, as_chosen).kind, DialogOutcome::Accepted);
  const QString pdf = wait_for_new_pdf(before);
  ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF; see " << dir_.toStdString() << "/log";
  EXPECT_EQ(page_numbers(pdf), std::vector<int>({3, 1})) << page_set.toStdString();
}

TEST_F(CupsPrint, TheDialogKeepsTheLastDestinationFileOrQueue) {
  TempFolder dir;
  const QString file = qt_path(dir, "kept.pdf");
  QtPrinterDevice printer;
  printer.use_default_printer();
  ASSERT_EQ(printer.qprinter().printerName(), kQueue) << "the spooler's default";
  AcceptingPrinterDialog again;
  // 1: Print to File.
  ASSERT_EQ(answer_dialog(printer, [&](QPrintDialog& dialog) {
              choose(dialog, "file");
              dialog.findChild<QLineEdit*>(QStringLiteral("filename"))->setText(file);
              press(dialog, QDialogButtonBox::Ok);
            }).kind,
            DialogOutcome::Accepted);
  ASSERT_EQ(print_job(four_pages(), printer, again).kind, DialogOutcome::Accepted);
  ASSERT_TRUE(QFile::remove(file)) << "the PDF was not written";
  // 2: the file is offered again, without Reverse (a file keeps the page
  // order), and printed as offered.
  QString shown, name;
  bool reverse_offered = true;
  ASSERT_EQ(answer_dialog(printer, [&](QPrintDialog& dialog) {
              shown = destination_shown(dialog);
              name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))->text();
              reverse_offered = dialog.findChild<QCheckBox*>(QStringLiteral("reverse"))->isEnabled();
              press(dialog, QDialogButtonBox::Ok);
            }).kind,
            DialogOutcome::Accepted);
  EXPECT_EQ(shown, "file");
  EXPECT_EQ(name, file);
  EXPECT_FALSE(reverse_offered);
  ASSERT_EQ(print_job(four_pages(), printer, again).kind, DialogOutcome::Accepted);
  EXPECT_EQ(pdf_pages(file).size(), 4u);
  // 3: back to the queue, which is then offered again, with Reverse.
  ASSERT_EQ(answer_dialog(printer, [&](QPrintDialog& dialog) {
              choose(dialog, kQueue);
              press(dialog, QDialogButtonBox::Ok);
            }).kind,
            DialogOutcome::Accepted);
  ASSERT_EQ(answer_dialog(printer, [&](QPrintDialog& dialog) {
              shown = destination_shown(dialog);
              reverse_offered = dialog.findChild<QCheckBox*>(QStringLiteral("reverse"))->isEnabled();
              press(dialog, QDialogButtonBox::Cancel);
            }).kind,
            DialogOutcome::Cancelled);
  EXPECT_EQ(shown, kQueue);
  EXPECT_TRUE(reverse_offered);
}

namespace {

// What a person does in the dialog: which pages (the Pages field, the
// from/to boxes, the current page, odd or even pages), copies, collation,
// reverse order.
struct PersonsChoice {
  const char* pages = nullptr;  // typed into the Pages field
  int from = 0, to = 0;         // the from/to boxes, when from > 0
  bool current = false;         // "Current Page"
  int page_set = 0;             // 0 all, 1 odd, 2 even
  int copies = 1;
  bool collate = true;
  bool reverse = false;
};

template <class W>
W* control(QPrintDialog& dialog, const char* name) {
  W* w = dialog.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << "the dialog has no " << name;
  return w;
}

// Types text into the field as a person does: click, select what is
// there, type.
void type_into(QWidget* field, const QString& text) {
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

void make_choice(QPrintDialog& dialog, const PersonsChoice& c) {
  // The choices are under "Options >>".
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text().contains(QStringLiteral("Options >>"))) QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_TRUE(control<QRadioButton>(dialog, "printCurrentPage")->isVisible()) << "the options are not open";
  if (c.pages != nullptr) {
    auto* radio = control<QRadioButton>(dialog, "pagesRadioButton");
    if (radio == nullptr) return;
    QTest::mouseClick(radio, Qt::LeftButton);
    type_into(control<QLineEdit>(dialog, "pagesLineEdit"), QString::fromLatin1(c.pages));
  }
  if (c.from > 0) {
    QTest::mouseClick(control<QRadioButton>(dialog, "printRange"), Qt::LeftButton);
    type_into(control<QSpinBox>(dialog, "to"), QString::number(c.to));
    type_into(control<QSpinBox>(dialog, "from"), QString::number(c.from));
  }
  if (c.current) QTest::mouseClick(control<QRadioButton>(dialog, "printCurrentPage"), Qt::LeftButton);
  if (c.page_set != 0) control<QComboBox>(dialog, "pageSetCombo")->setCurrentIndex(c.page_set);
  type_into(control<QSpinBox>(dialog, "copies"), QString::number(c.copies));
  if (auto* collate = control<QCheckBox>(dialog, "collate"); collate->isChecked() != c.collate)
    QTest::mouseClick(collate, Qt::LeftButton);
  if (auto* reverse = control<QCheckBox>(dialog, "reverse"); reverse->isChecked() != c.reverse)
    QTest::mouseClick(reverse, Qt::LeftButton);
}

}  // namespace

TEST_F(CupsPrint, ThePagesChosenInTheDialogArePrintedOnceAsChosen) {
  PersonsChoice pages_2_3, pages_4_6, page_2, spins_2_4, current_5, odd_of_2_5, two_spans;
  pages_2_3.pages = "2-3", pages_2_3.copies = 2, pages_2_3.reverse = true;
  pages_4_6.pages = "4-6", pages_4_6.copies = 2, pages_4_6.reverse = true;
  page_2.pages = "2", page_2.copies = 2;
  spins_2_4.from = 2, spins_2_4.to = 4, spins_2_4.reverse = true;
  current_5.current = true, current_5.copies = 2;
  odd_of_2_5.pages = "2-5", odd_of_2_5.page_set = 1, odd_of_2_5.reverse = true;
  two_spans.pages = "1,5-6", two_spans.copies = 2;
  const struct {
    const char* name;
    PersonsChoice choice;
    std::vector<int> sheets;  // the report page on each sheet, in order
  } cases[] = {
      {"Pages 2-3, two copies, reverse", pages_2_3, {3, 2, 3, 2}},
      {"Pages 4-6, two copies, reverse", pages_4_6, {6, 5, 4, 6, 5, 4}},
      {"Pages 2, two copies", page_2, {2, 2}},
      {"from 2 to 4, reverse", spins_2_4, {4, 3, 2}},
      {"the current page, two copies", current_5, {5, 5}},
      {"odd pages of 2-5, reverse", odd_of_2_5, {5, 3}},
      {"Pages 1,5-6, two copies", two_spans, {1, 5, 6, 1, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QtPrinterDevice printer;
    ASSERT_TRUE(printer.select_printer(kQueue)) << printer.selection_refusal();
    printer.set_document_pages(5, 6);
    const QStringList before = spooled();
    const int jobs_before = jobs_known();
    const DialogOutcome got = answer_dialog(printer, [&](QPrintDialog& dialog) {
      make_choice(dialog, c.choice);
      press(dialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(got.kind, DialogOutcome::Accepted) << got.description;
    AcceptingPrinterDialog as_chosen;
    ASSERT_EQ(print_job(six_pages(), printer, as_chosen).kind, DialogOutcome::Accepted);
    const QString pdf = wait_for_new_pdf(before);
    ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF; see " << dir_.toStdString() << "/log";
    EXPECT_EQ(page_numbers(pdf, 8), c.sheets);
    EXPECT_EQ(jobs_known(), jobs_before + 1);
    EXPECT_EQ(run_program("lpstat", {"-o"}).out, "") << "a job stays in the queue";
  }
}

TEST_F(CupsPrint, EachWindowsDialogStartsOnWhatItsPersonChose) {
  SpoolerWithoutDefault spooler(dir_ + "-nd");
  ASSERT_TRUE(spooler.started()) << spooler.error();
  cupsSetServer(spooler.socket().toLocal8Bit().constData());
  {
    QtPrinterDevice printer;  // one printer for the application
    printer.use_default_printer();
    QWidget first, second;    // two windows
    const auto shown_in = [&](QWidget& window, const QString& choose) {
      QString shown;
      const DialogOutcome got = answer_dialog(printer, [&](QPrintDialog& dialog) {
        shown = destination_shown(dialog);
        if (choose.isEmpty()) {
          press(dialog, QDialogButtonBox::Cancel);
          return;
        }
        choose_by_hand(dialog, choose);
        press(dialog, QDialogButtonBox::Ok);
      }, &window);
      EXPECT_EQ(got.kind, choose.isEmpty() ? DialogOutcome::Cancelled : DialogOutcome::Accepted);
      return shown;
    };
    EXPECT_EQ(shown_in(first, kSpare), "file") << "no default: Print to File";
    EXPECT_EQ(shown_in(second, {}), "file") << "the other window's queue was offered";
    EXPECT_EQ(shown_in(first, {}), kSpare) << "the window's own choice was forgotten";
    // The queue chosen last is deleted; there is still no default.
    ASSERT_EQ(run_program("lpadmin", {"-x", kSpare}, spooler.environment()).exit_code, 0);
    EXPECT_EQ(shown_in(first, {}), "file") << "a queue nobody chose was offered";
  }
  cupsSetServer(nullptr);
}
