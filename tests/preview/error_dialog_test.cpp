// The error list dialog.
#include <QLabel>
#include <QPushButton>

#include "preview/f_error.h"
#include "preview/screen_metrics.h"
#include "preview_fixture.h"

namespace vurna::testing_support {
namespace {

using ErrorDialogTest = PreviewTest;

struct Seen {
  QString caption, tag, label2, ok, first_message;
  QStringList lines;
  bool selected_at_first = true;
  QStringList messages;  // after selecting 3rd, 1st, none
  QSize size;
  bool fixed = false;
  bool wraps = false;
};

Seen look_at(QDialog& d) {
  auto& e = dynamic_cast<F_error&>(d);
  Seen s;
  s.caption = e.windowTitle();
  s.tag = e.tag();
  s.label2 = e.findChild<QLabel*>(QStringLiteral("Label2"))->text();
  s.ok = e.ok_button()->text();
  s.first_message = e.message_label()->text();
  for (int i = 0; i < e.line_count(); ++i) s.lines << e.line(i);
  s.selected_at_first = e.selected_line() >= 0;
  if (e.line_count() >= 3) {
    e.select_line(2);
    s.messages << e.message_label()->text();
    e.select_line(0);
    s.messages << e.message_label()->text();
    e.select_line(-1);
    s.messages << e.message_label()->text();
  }
  s.size = e.size();
  s.fixed = e.minimumSize() == e.maximumSize();
  s.wraps = e.message_label()->wordWrap();
  return s;
}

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
  EXPECT_FALSE(s.selected_at_first);
  const Report& r = window->report();
  EXPECT_EQ(s.first_message, QString::fromStdString(r.error(1).message));
  EXPECT_EQ(s.messages, (QStringList{QString::fromStdString(r.error(3).message),
                                     QString::fromStdString(r.error(1).message), QString()}));
  EXPECT_EQ(s.first_message, QStringLiteral("Unrecognized Command"));
  EXPECT_TRUE(s.fixed);
  EXPECT_EQ(s.size, to_pixels(geom::Rect{0, 0, 8100, 6075}, screen_twips_per_pixel()).size());
  EXPECT_TRUE(s.wraps);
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
  EXPECT_EQ(message, QString::fromStdString(window->report().error(2).message));
  // A number that names no window shows nothing for a selection.
  windows.windows.erase(2);
  window->PVW_showerror();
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
    dialogs.file_answers.push_back(accept_file(f));
    window->PVW_openfile();
  }
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0], QStringList{QStringLiteral("(2)   FOO")});
  EXPECT_EQ(lists[1], QStringList{QStringLiteral("(5)   BAR")});
}

}  // namespace
}  // namespace vurna::testing_support
