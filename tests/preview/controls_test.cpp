// The window's controls as a user and a screen reader meet them: the page
// label at any page count, the smallest window, accessible names, hints for
// the page buttons, where file dialogs start.
#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "preview/dialog_folder.h"
#include "preview/find_bar.h"
#include "preview/screen_metrics.h"
#include "preview/sheet_widget.h"
#include "tests/support/preview_fixture.h"
#include "tests/support/qt_temp_folder.h"

namespace vurna::test {
namespace {

// open_pages writes a report of n pages, queues it as the file dialog's answer and opens it, so
// the window then shows those n pages.
class ControlsTest : public PreviewTest {
 protected:
  void open_pages(int n) {
    dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("P.VRN"), pages_report(n))));
    window->PVW_openfile();
  }
  // True when the label shows its whole text from the start.
  static bool shows_whole(const QLineEdit* e) {
    // room is the width inside the frame less the text margins. The text must fit with 4 pixels to
    // spare, so a clipped or scrolled label fails.
    const int room = e->contentsRect().width() - e->textMargins().left() - e->textMargins().right();
    return e->fontMetrics().horizontalAdvance(e->text()) + 4 <= room;
  }
};

TEST_F(ControlsTest, PageLabelShowsItsWholeTextAtAnyCount) {
  open_window();
  auto* label = child<QLineEdit>("B_pag");
  const int designed = label->width();
  struct Case { const char* name; int pages; };
  // The cases span four, five and six digits, so the label must grow as the counts get longer and
  // return to its designed width afterwards.
  for (const Case c : {Case{"four digits", 9999}, Case{"five digits", 59377},
                       Case{"six digits", 100000}}) {
    SCOPED_TRACE(c.name);
    open_pages(c.pages);
    // On the last page both numbers equal the page count, the widest text for that count, for
    // example "  Page 100000/100000".
    window->view().last_page();
    EXPECT_EQ(label->text(), QStringLiteral("  Page %1/%1").arg(c.pages));
    EXPECT_TRUE(shows_whole(label));
    EXPECT_GE(label->width(), designed);
    // Cursor position 0 keeps the line edit scrolled to the start of its text.
    EXPECT_EQ(label->cursorPosition(), 0);
    // The toolbar row stays whole in the smallest window.
    EXPECT_GE(window->centralWidget()->minimumWidth(), label->geometry().right() + 1);
  }
  open_pages(3);
  EXPECT_EQ(label->width(), designed) << "back to its designed width";
}

TEST_F(ControlsTest, SmallestWindowKeepsEveryControlWhole) {
  open_window();
  for (const bool find_open : {false, true}) {
    SCOPED_TRACE(find_open ? "find bar open" : "find bar closed");
    // Ctrl+F opens the find bar, so the second pass checks the same layout with the bar showing.
    if (find_open) QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    // A 60 by 60 request is below the window's minimum size, so the window must stay wider than
    // that.
    window->resize(60, 60);
    QCoreApplication::processEvents();
    const QRect client = window->centralWidget()->rect();
    EXPECT_GT(window->width(), 60);
    const char* names[] = {"b_open", "b_save", "b_print", "B_pag", "Marco", "B_despv",
                           "B_desph", "B_first", "B_up", "b_down", "B_last"};
    std::vector<QRect> placed;
    // Each control must lie inside the client area and overlap none of the controls placed before
    // it in the list.
    for (const char* name : names) {
      SCOPED_TRACE(name);
      auto* w = child<QWidget>(name);
      ASSERT_TRUE(w->isVisible());
      EXPECT_TRUE(client.contains(w->geometry())) << "inside the window";
      EXPECT_GT(w->height(), 0);
      for (const QRect& other : placed) EXPECT_FALSE(w->geometry().intersects(other));
      placed.push_back(w->geometry());
    }
    if (find_open) {
      auto* bar = child<QWidget>("find_bar");
      EXPECT_TRUE(client.contains(bar->geometry()));
      auto* field = child<QLineEdit>("find_text");
      // This leaves room for 15 average characters plus 24 pixels for the clear button.
      EXPECT_GE(field->width(), 15 * field->fontMetrics().averageCharWidth() + 24)
          << "room for 15 characters beside the clear button";
      EXPECT_GE(bar->width(), bar->minimumSizeHint().width());
      for (const QRect& other : placed) EXPECT_FALSE(bar->geometry().intersects(other));
    }
  }
}

TEST_F(ControlsTest, EveryControlHasAnAccessibleNameAndDescription) {
  open_window();
  open_pages(3);
  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
  int checked = 0;
  for (QWidget* w : window->centralWidget()->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("_q_")))
      continue;  // Qt's own parts of a control
    SCOPED_TRACE(w->objectName().toStdString());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty());
    EXPECT_FALSE(a->text(QAccessible::Description).trimmed().isEmpty());
    ++checked;
  }
  // At least 25 named widgets must be checked, so a search that finds too few children still
  // fails.
  EXPECT_GE(checked, 25);
  struct Says { const char* name; const char* text; };
  for (const Says s : {Says{"B_first", "First page"}, Says{"B_up", "Previous page"},
                       Says{"b_down", "Next page"}, Says{"B_last", "Last page"},
                       Says{"b_open", "Open File"}, Says{"b_print", "Print"}}) {
    EXPECT_EQ(child<QWidget>(s.name)->accessibleName(), QLatin1String(s.text));
  }
  // The sheet says which page it shows.
  QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(child<QWidget>("Hoja"));
  // The sheet's accessible name follows the page shown, so it must change after next_page.
  EXPECT_EQ(sheet->text(QAccessible::Name), QStringLiteral("Page 1 of 3"));
  window->view().next_page();
  EXPECT_EQ(sheet->text(QAccessible::Name), QStringLiteral("Page 2 of 3"));
  // The find bar's count is heard as it changes, its clear button named.
  auto* count = child<QWidget>("find_count");
  window->view().first_page();
  // Counting goes on through the event loop, so the loop is spun until counting ends before the
  // count is read.
  window->find_bar()->search(QStringLiteral("page"), false);
  while (window->find_bar()->counting()) QCoreApplication::processEvents();
  // The count's accessible name carries both the current match and the total, and find_next moves
  // the current match on by one.
  EXPECT_EQ(count->accessibleName(), QStringLiteral("Matches: 1 of 3"));
  window->find_bar()->find_next();
  EXPECT_EQ(count->accessibleName(), QStringLiteral("Matches: 2 of 3"));
  // The clear button is an action inside the find field, reached as its QAction child.
  const auto* clear = child<QLineEdit>("find_text")->findChild<QAction*>();
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->text(), QStringLiteral("Clear"));
  EXPECT_FALSE(clear->toolTip().isEmpty());
}

TEST_F(ControlsTest, PageButtonsShowHintsDrawnLikeTheToolbars) {
  open_window();
  auto* hint = child<HintBox>("b_info");
  // twips_per_pixel turns the 50-twip gap below the button into pixels. At 15 twips per pixel that
  // gap is about 3.3 pixels under the button's bottom edge.
  const double tpp = window->twips_per_pixel();
  struct Case { const char* button; const char* text; };
  const Case cases[] = {{"B_first", "First page"}, {"B_up", "Previous page"},
                        {"b_down", "Next page"}, {"B_last", "Last page"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    auto* b = child<QPushButton>(c.button);
    QTest::mouseMove(b, b->rect().center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->tag(), QLatin1String(c.button));
    // Under the button, as the toolbar's hints, and whole inside the window.
    EXPECT_NEAR(hint->y(), b->geometry().bottom() + 1 + 50 / tpp, 1.5);
    EXPECT_TRUE(window->centralWidget()->rect().contains(hint->geometry()));
    // Yellow, with black text in it.
    const QImage img = hint->grab().toImage();
    // Pixel (1, 1) lies just inside the box's edge, so it reads the fill, pure yellow. Ink is any
    // pixel darker than grey 64.
    EXPECT_EQ(img.pixelColor(1, 1), QColor(255, 255, 0));
    bool ink = false;
    for (int y = 0; y < img.height() && !ink; ++y)
      for (int x = 0; x < img.width() && !ink; ++x) ink = qGray(img.pixel(x, y)) < 64;
    EXPECT_TRUE(ink);
    // Moving on to the sheet hides it.
    QTest::mouseMove(child<QWidget>("Hoja"));
    // Events are processed so the hover change reaches the hint before it is checked as hidden.
    QCoreApplication::processEvents();
    EXPECT_FALSE(hint->isVisible());
  }
}

TEST_F(ControlsTest, OnlyOrdinaryFoldersStartADialog) {
  const QString link = path(QStringLiteral("to_proc"));
  // The test folder holds a link to /proc, so a path that reaches the process tree through a link
  // is tested too.
  ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), link));
  write_file(QStringLiteral("plain.txt"), "x");
  struct Case { const char* name; QString folder; bool ordinary; };
  const Case cases[] = {
      {"a folder of the user's", qt_path(dir_), true},
      {"the home folder", QDir::homePath(), true},
      {"the kernel's process tree", QStringLiteral("/proc"), false},
      {"inside the process tree", QStringLiteral("/proc/self"), false},
      {"a link into it", link, false},
      {"the system tree", QStringLiteral("/sys"), false},
      {"the devices", QStringLiteral("/dev"), false},
      {"a file", path(QStringLiteral("plain.txt")), false},
      {"a missing folder", path(QStringLiteral("gone")), false},
      {"nothing", QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_ordinary_folder(c.folder), c.ordinary);
    // An ordinary folder starts the dialog as given. Anything else, empty input included, falls
    // back to the home folder.
    EXPECT_EQ(dialog_start_folder(c.folder), c.ordinary ? c.folder : QDir::homePath());
  }
}

// Open starts in the last file's folder, as the Open test shows. Here the last chosen folder is
// inside /proc, and the Save into it fails.
TEST_F(ControlsTest, AFailedSaveIntoTheProcessTreeLeavesNextDialogsOutOfIt) {
  open_window();
  dialogs.file_answers.push_back(accept_file(QStringLiteral("/proc/JOB1.VRN")));
  window->PVW_savefile();
  ASSERT_FALSE(dialogs.messages.empty()) << "the save failed with a message";
  dialogs.file_answers.push_back(cancel_file());
  window->PVW_openfile();
  dialogs.file_answers.push_back(cancel_file());
  window->PVW_savefile();
  ASSERT_EQ(dialogs.file_dialogs.size(), 3u);
  // Index 0 is the failed Save's own dialog, so the checks start with the next two, which must
  // both start in an ordinary folder.
  for (size_t i = 1; i < dialogs.file_dialogs.size(); ++i) {
    const QString folder = dialogs.file_dialogs[i].settings.directory;
    EXPECT_FALSE(folder.startsWith(QLatin1String("/proc"))) << folder.toStdString();
    EXPECT_TRUE(is_ordinary_folder(folder)) << folder.toStdString();
  }
}

}  // namespace
}  // namespace vurna::test
