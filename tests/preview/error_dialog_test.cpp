// The error list dialog.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QPushButton>

#include <QWindow>

#include <functional>
#include <iterator>

#include "preview/f_error.h"
#include "preview/screen_metrics.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

using ErrorDialogTest = PreviewTest;

// Holds what the dialog showed, so the test can check it after PVW_showerror returns. look_at
// fills it while the dialog is still open. selected_at_first starts true, so EXPECT_FALSE on it
// fails if the hook never ran.
struct Seen {
  QString caption, tag, label2, ok, first_message;
  QStringList lines;
  bool selected_at_first = true;
  QStringList messages;  // after selecting 3rd, 1st, none
  QSize size;
  bool fixed = false;
  bool wraps = false;
  QStringList accessible;  // name and description of the four controls
};

// The dynamic_cast on a reference throws if the dialog is not an F_error. The field reads come
// first. The select_line calls come after them, because those calls change both the selection and
// the message label.
Seen look_at(QDialog& d) {
  auto& e = dynamic_cast<F_error&>(d);
  Seen s;
  s.caption = e.windowTitle();
  s.tag = e.tag();
  // The dialog must hold a QLabel whose object name is Label2.
  s.label2 = e.findChild<QLabel*>(QStringLiteral("Label2"))->text();
  s.ok = e.ok_button()->text();
  s.first_message = e.message_label()->text();
  for (int i = 0; i < e.line_count(); ++i) s.lines << e.line(i);
  // Read before any select_line call, so it shows the selection as the dialog opened.
  s.selected_at_first = e.selected_line() >= 0;
  // Index 2 is only selected when there are at least three entries.
  if (e.line_count() >= 3) {
    e.select_line(2);
    s.messages << e.message_label()->text();
    e.select_line(0);
    s.messages << e.message_label()->text();
    e.select_line(-1);
    s.messages << e.message_label()->text();
  }
  s.size = e.size();
  // Equal minimum and maximum sizes mean the user cannot resize the dialog.
  s.fixed = e.minimumSize() == e.maximumSize();
  s.wraps = e.message_label()->wordWrap();
  // Each of the four widgets adds its name and then its description, which gives the eight entries
  // counted below.
  for (const QWidget* w : {static_cast<QWidget*>(e.list()), static_cast<QWidget*>(e.message_label()),
                           static_cast<QWidget*>(e.ok_button()),
                           static_cast<QWidget*>(e.findChild<QLabel*>(QStringLiteral("Label2")))})
    s.accessible << w->accessibleName() << w->accessibleDescription();
  return s;
}

// With no rejected commands, PVW_showerror opens no dialog at all.
TEST_F(ErrorDialogTest, NoErrorsNoDialog) {
  open_window();
  window->PVW_showerror();
  EXPECT_EQ(dialogs.dialogs_run, 0);
}

TEST_F(ErrorDialogTest, ListsTheRejectedLinesAndShowsTheSelectedMessage) {
  open_window(3);
  window->PVW_command(1, "FOO");
  window->PVW_command(2, "PRINT(fine)");
  window->PVW_command(3, "PRINT(open");
  window->PVW_command(4, "SETFONTSIZE(big)");
  Seen s;
  dialogs.on_dialog = [&](QDialog& d) { s = look_at(d); };
  window->PVW_showerror();
  ASSERT_EQ(dialogs.dialogs_run, 1);
  EXPECT_EQ(s.caption, QStringLiteral("(3) ERROR"));
  EXPECT_EQ(s.tag, QStringLiteral("3"));
  EXPECT_EQ(s.label2, QStringLiteral("There where several errors in your last printer commands."));
  EXPECT_EQ(s.ok, QStringLiteral("O.K."));
  EXPECT_EQ(s.lines, (QStringList{QStringLiteral("(1)   FOO"), QStringLiteral("(3)   PRINT(open"),
                                  QStringLiteral("(4)   SETFONTSIZE(big)")}));
  // Nothing is selected at first, yet the label already shows the first entry's message.
  EXPECT_FALSE(s.selected_at_first);
  const Report& r = window->report();
  EXPECT_EQ(s.first_message, QString::fromUtf8(r.error(1).message));
  EXPECT_EQ(s.messages, (QStringList{QString::fromUtf8(r.error(3).message),
                                     QString::fromUtf8(r.error(1).message), QString()}));
  EXPECT_EQ(s.first_message, QStringLiteral("Unrecognized Command"));
  EXPECT_TRUE(s.fixed);
  // The dialog is a fixed 8100 x 6075 twips; at 15 twips per pixel that is 540 x 405 pixels.
  EXPECT_EQ(s.size, to_pixels(geom::Rect{0, 0, 8100, 6075}, screen_twips_per_pixel()).size());
  EXPECT_TRUE(s.wraps);
  for (const QString& named : s.accessible) EXPECT_FALSE(named.trimmed().isEmpty());
  // Four controls times a name and a description gives 8 strings, and none of them may be blank.
  EXPECT_EQ(s.accessible.size(), 8);
}

TEST_F(ErrorDialogTest, FindsItsWindowByNumber) {
  open_window(2);
  window->PVW_command(1, "FOO");
  window->PVW_command(2, "BAR(");
  QString message;
  dialogs.on_dialog = [&](QDialog& d) {
    auto& e = dynamic_cast<F_error&>(d);
    e.select_line(1);
    message = e.message_label()->text();
  };
  window->PVW_showerror();
  EXPECT_EQ(message, QString::fromUtf8(window->report().error(2).message));
  // A number that names no window shows nothing for a selection.
  windows.windows.erase(2);
  window->PVW_showerror();
  // The second dialog's hook overwrote message. It is empty because number 2 names no window any
  // more.
  EXPECT_EQ(message, QString());
  windows.windows[2] = window;
}

TEST_F(ErrorDialogTest, EachReadListsOnlyItsOwnErrors) {
  open_window();
  std::vector<QStringList> lists;
  dialogs.on_dialog = [&](QDialog& d) { lists.push_back(look_at(d).lines); };
  const QString one = write_file(QStringLiteral("ONE.VRN"), "SETPAGE(80,60,VERTICAL)\r\nFOO\r\n");
  const QString two = write_file(QStringLiteral("TWO.VRN"),
                                 "SETPAGE(80,60,VERTICAL)\r\nPRINT(a)\r\n\r\n\r\nBAR\r\n");
  for (const QString& f : {one, two}) {
    // One queued answer is used for each PVW_openfile, and it picks this file.
    dialogs.file_answers.push_back(accept_file(f));
    window->PVW_openfile();
  }
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0], QStringList{QStringLiteral("(2)   FOO")});
  EXPECT_EQ(lists[1], QStringList{QStringLiteral("(5)   BAR")});
}

TEST_F(ErrorDialogTest, CopiesTheSelectedEntryOrAllAsLinesWithTheirMessages) {
  open_window();
  window->PVW_command(1, "FOO");
  window->PVW_command(2, "PRINT(fine)");
  window->PVW_command(3, "BAR(");
  window->PVW_command(4, "PICTURE(nowhere.png)");
  // Each entry is copied as its line, a tab and its message, ending in a newline.
  const QString all = QStringLiteral(
      "(1)   FOO\tUnrecognized Command\n"
      "(3)   BAR(\tNo corresponding ) found\n"
      "(4)   PICTURE(nowhere.png)\tCan not find file 'nowhere.png'\n");
  struct Row {
    const char* name;
    int selected;                             // -1: none
    std::function<void(F_error&)> copy;
    QString expected;
  };
  // The keystroke goes to the list view, so the hook below activates the window and focuses the
  // list first.
  auto ctrl_c = [](F_error& e) { QTest::keyClick(e.list(), Qt::Key_C, Qt::ControlModifier); };
  // Builds a copier that triggers every action of the list whose text equals the given text.
  auto menu = [](const char* text) {
    return [text](F_error& e) {
      for (QAction* a : e.list()->actions())
        if (a->text() == QLatin1String(text)) a->trigger();
    };
  };
  // Ctrl+C copies only the selected entry, or all entries when selected is -1. "Copy all" ignores
  // the selection.
  const Row rows[] = {
      {"Ctrl+C with a line selected", 1, ctrl_c,
       QStringLiteral("(3)   BAR(\tNo corresponding ) found\n")},
      {"Ctrl+C with nothing selected copies all", -1, ctrl_c, all},
      {"the menu's Copy", 2, menu("Copy"),
       QStringLiteral("(4)   PICTURE(nowhere.png)\tCan not find file 'nowhere.png'\n")},
      {"the menu's Copy all with a line selected", 0, menu("Copy all"), all},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Seeding the clipboard means a copy that did nothing leaves "before", not the previous row's
    // text.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The hook is replaced on every pass, so its reference r is the current row when PVW_showerror
    // runs.
    dialogs.on_dialog = [&](QDialog& d) {
      auto& e = dynamic_cast<F_error&>(d);
      e.activateWindow();
      e.list()->setFocus();
      e.select_line(r.selected);
      r.copy(e);
    };
    window->PVW_showerror();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), r.expected);
  }
  EXPECT_EQ(window->findChild<F_error*>(), nullptr) << "each dialog went with its close";
}

// A million rejected lines: the last entry must be listed, reachable by scrolling and selectable,
// with its message.
TEST_F(ErrorDialogTest, AMillionEntriesAreListedAndReachable) {
  open_window();
  constexpr int kEntries = 1000000;
  for (int i = 1; i <= kEntries; ++i) window->PVW_command(i, "FOO");
  int rows = 0;
  QString last, message;
  dialogs.on_dialog = [&](QDialog& d) {
    auto& e = dynamic_cast<F_error&>(d);
    rows = e.line_count();
    last = e.line(kEntries - 1);
    e.list()->scrollToBottom();
    e.select_line(kEntries - 1);
    message = e.message_label()->text();
  };
  window->PVW_showerror();
  EXPECT_EQ(rows, kEntries);
  EXPECT_EQ(last, QStringLiteral("(1000000)   FOO"));
  EXPECT_EQ(message, QStringLiteral("Unrecognized Command"));
}

// The commands are: 1 MiB of 'x', then 500 'y', then 300 characters of four UTF-8 bytes each (600
// UTF-16 units), then a bare FOO. All are rejected as unrecognized.
TEST_F(ErrorDialogTest, LongLinesAreShownInPartAndCopiedWhole) {
  open_window();
  const std::string mega(1 << 20, 'x');
  const std::string long_line(500, 'y');
  std::string faces;  // characters beyond the basic plane: two UTF-16 units each
  for (int i = 0; i < 300; ++i) faces += "\xF0\x9F\x98\x80";
  const std::string commands[] = {"FOO(" + mega + ")", "FOO(" + long_line + ")", "FOO(" + faces + ")",
                                  "FOO"};
  int32_t n = 0;
  for (const std::string& c : commands) window->PVW_command(++n, c);
  struct Row {
    const char* name;
    bool cut;        // the list shows part of it
    bool tip_whole;  // the tooltip holds it whole
  };
  // The rows match commands by index. Only the megabyte line has a tooltip that does not hold it
  // whole.
  const Row rows[] = {{"a line of a megabyte", true, false},
                      {"a line of 500 characters", true, true},
                      {"a line of 300 faces", true, true},
                      {"a short line", false, true}};
  QString copied;
  std::vector<QString> shown, tips, whole;
  dialogs.on_dialog = [&](QDialog& d) {
    auto& e = dynamic_cast<F_error&>(d);
    const QAbstractItemModel* m = e.list()->model();
    // The display and tooltip texts are read straight from the model; line(r) gives the full entry
    // for comparison.
    for (int r = 0; r < e.line_count(); ++r) {
      shown.push_back(m->data(m->index(r, 0), Qt::DisplayRole).toString());
      tips.push_back(m->data(m->index(r, 0), Qt::ToolTipRole).toString());
      whole.push_back(e.line(r));
    }
    e.copy_all_lines();
    copied = QGuiApplication::clipboard()->text();
  };
  window->PVW_showerror();
  ASSERT_EQ(shown.size(), std::size(rows));
  QString expected_copy;
  for (size_t r = 0; r < std::size(rows); ++r) {
    SCOPED_TRACE(rows[r].name);
    const Row& row = rows[r];
    // For r = 0 this builds "(1)   FOO(" followed by the first command's text.
    const QString line = QStringLiteral("(%1)   ").arg(r + 1) + QString::fromStdString(commands[r]);
    EXPECT_EQ(whole[r], line);
    // The shown text is at most 201 UTF-16 units, and a cut line ends in U+2026.
    EXPECT_LE(shown[r].size(), 201);
    EXPECT_EQ(shown[r].endsWith(QChar(0x2026)), row.cut);
    // The ellipsis is dropped, so what remains must be a prefix of the full line.
    const QString head = row.cut ? shown[r].chopped(1) : shown[r];
    EXPECT_TRUE(line.startsWith(head)) << "the shown part is the line's start";
    // A cut must not split a surrogate pair, so the shown part's last unit must not be a high
    // surrogate.
    EXPECT_FALSE(head.back().isHighSurrogate()) << "no half character";
    QString tip = tips[r];
    // The tooltip is capped at 4200 units. It may be broken with newlines, so these are removed
    // before comparing.
    EXPECT_LE(tip.size(), 4200);
    if (row.tip_whole) {
      EXPECT_EQ(tip.remove(QLatin1Char('\n')), line);
    } else {
      // The megabyte line's tooltip carries a note and starts with the line's first 100 units.
      EXPECT_TRUE(tip.contains(QStringLiteral("Copy takes the whole line")));
      EXPECT_TRUE(line.startsWith(tip.left(100)));
    }
    // Every line is copied whole, each followed by a tab and "Unrecognized Command".
    expected_copy += line + QLatin1Char('\t') + QStringLiteral("Unrecognized Command\n");
  }
  EXPECT_EQ(copied, expected_copy) << "Copy keeps every line whole";
}

// The first Down selects index 0 with focus on either the list or O.K.; the second Down moves to
// index 1. The -2 start tells "never set" apart from -1, which means no selection.
TEST_F(ErrorDialogTest, TheFirstDownSelectsLineOne) {
  open_window();
  for (int i = 1; i <= 3; ++i) window->PVW_command(i, "FOO" + std::to_string(i));
  struct Seen { int first = -2, second = -2; QString message; };
  for (const bool on_list : {false, true}) {
    SCOPED_TRACE(on_list ? "from the list" : "from O.K.");
    Seen seen;
    dialogs.on_dialog = [&](QDialog& d) {
      auto& e = dynamic_cast<F_error&>(d);
      e.activateWindow();
      // The dialog must be the active window before keys sent to its window handle reach the
      // focused widget. The 300 ms waits let each key's events finish.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
      if (on_list) e.list()->setFocus(Qt::TabFocusReason);
      QTest::qWait(300);
      QTest::keyClick(e.windowHandle(), Qt::Key_Down);
      QTest::qWait(300);
      seen.first = e.selected_line();
      seen.message = e.message_label()->text();
      QTest::keyClick(e.windowHandle(), Qt::Key_Down);
      QTest::qWait(300);
      seen.second = e.selected_line();
    };
    window->PVW_showerror();
    EXPECT_EQ(seen.first, 0);
    EXPECT_EQ(seen.message, QStringLiteral("Unrecognized Command"));
    EXPECT_EQ(seen.second, 1);
  }
}

}  // namespace
}  // namespace vurna::test
