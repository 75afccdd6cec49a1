// The thumbnail panel on a real window: F9 and the View menu show and hide
// it, thumbnails are drawn lazily (those in view, between events), the page
// shown is highlighted and kept in view, and a click turns the page.
#include <QAccessible>
#include <QAction>
#include <QFrame>
#include <QScrollBar>
#include <QTest>

#include "preview/thumbnail_panel.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

class ThumbnailTest : public PreviewTest {
 protected:
  void open_pages(int n) {
    open_window();
    dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("T.VRN"), pages_report(n))));
    window->PVW_openfile();
  }
  ThumbnailPanel* panel() const { return window->thumbnails(); }
  // Waits up to two seconds for the thumbnails in view to be drawn.
  void wait_drawn() {
    QTest::qWait(1000);
    for (int i = 0; i < 20 && panel()->drawing(); ++i) QTest::qWait(50);
    ASSERT_FALSE(panel()->drawing());
  }
  // Dark pixels in a thumbnail as it stands on the screen.
  int ink_in(int32_t p) const {
    const QImage shot = panel()->viewport()->grab(panel()->thumbnail_rect(p)).toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) n += qGray(shot.pixel(x, y)) < 160;
    return n;
  }
};

TEST_F(ThumbnailTest, F9AndTheViewMenuShowAndHideThePanel) {
  open_pages(5);
  ASSERT_NE(panel(), nullptr);
  EXPECT_FALSE(panel()->isVisible());
  auto* frame = child<QFrame>("Marco");
  const QRect frame_alone = frame->geometry();
  QTest::keyClick(window, Qt::Key_F9);
  ASSERT_TRUE(panel()->isVisible());
  auto* item = child<QAction>("m_thumbnails");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isChecked());
  // The panel stands left of the frame, which makes room for it.
  EXPECT_LT(panel()->geometry().right(), frame->geometry().left());
  EXPECT_GT(frame->geometry().left(), frame_alone.left());
  EXPECT_EQ(frame->geometry().right(), frame_alone.right());
  EXPECT_EQ(panel()->geometry().top(), frame->geometry().top());
  QTest::keyClick(window, Qt::Key_F9);
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(frame->geometry(), frame_alone);
  item->trigger();  // the View menu's item
  EXPECT_TRUE(panel()->isVisible());
  item->trigger();
  EXPECT_FALSE(panel()->isVisible());
}

TEST_F(ThumbnailTest, ThumbnailsAreDrawnLazilyOnlyThoseInView) {
  open_pages(300);
  // Hidden, the panel draws nothing however the pages turn.
  for (int i = 0; i < 5; ++i) QTest::keyClick(window, Qt::Key_PageDown);
  QTest::qWait(1000);
  EXPECT_EQ(panel()->cached_count(), 0);
  QTest::keyClick(window, Qt::Key_Home);
  QTest::keyClick(window, Qt::Key_F9);
  EXPECT_FALSE(panel()->drawn(1)) << "nothing is drawn before the events are served";
  wait_drawn();
  EXPECT_TRUE(panel()->drawn(1));
  EXPECT_GT(ink_in(1), 0) << "the page's text is on its thumbnail";
  const int in_view = panel()->cached_count();
  EXPECT_GE(in_view, 1);
  EXPECT_LT(in_view, 20) << "only the thumbnails in view";
  EXPECT_FALSE(panel()->drawn(300));
  // Scrolled to the end, the last ones are drawn in their turn.
  panel()->verticalScrollBar()->setValue(panel()->verticalScrollBar()->maximum());
  wait_drawn();
  EXPECT_TRUE(panel()->drawn(300));
  EXPECT_GT(ink_in(300), 0);
  EXPECT_LE(panel()->cached_bytes(), ThumbnailPanel::kCacheBytes);
  // Pages that differ have thumbnails that differ.
  const QImage a = panel()->viewport()->grab(panel()->thumbnail_rect(299)).toImage();
  const QImage b = panel()->viewport()->grab(panel()->thumbnail_rect(300)).toImage();
  EXPECT_NE(a, b);
}

TEST_F(ThumbnailTest, TheCurrentPageIsHighlightedAndAClickTurnsToAPage) {
  open_pages(40);
  window->resize(900, 1000);  // room for a few thumbnails
  QTest::keyClick(window, Qt::Key_F9);
  wait_drawn();
  ASSERT_EQ(panel()->current(), 1);
  ASSERT_TRUE(panel()->viewport()->rect().contains(panel()->thumbnail_rect(2)));
  QTest::mouseClick(panel()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    panel()->thumbnail_rect(2).center());
  EXPECT_EQ(window->view().current_page(), 2);
  EXPECT_EQ(panel()->current(), 2);
  EXPECT_TRUE(child<QWidget>("Hoja")->hasFocus()) << "the keys stay with the sheet";
  // The highlight: the room around page 2's thumbnail takes the highlight's
  // colour, page 1's does not.
  QTest::qWait(1000);
  const QImage shot = panel()->viewport()->grab().toImage();
  auto blue_beside = [&](int32_t p) {
    const QRect r = panel()->thumbnail_rect(p);
    const QRgb c = shot.pixel(r.left() - 2, r.center().y());
    return qBlue(c) > qRed(c) + 60;
  };
  EXPECT_TRUE(blue_beside(2));
  EXPECT_FALSE(blue_beside(1));
  // The page shown is kept in view when turned by a key.
  QTest::keyClick(window, Qt::Key_End);
  EXPECT_EQ(panel()->current(), 40);
  EXPECT_TRUE(panel()->viewport()->rect().contains(panel()->thumbnail_rect(40)));
  wait_drawn();
  EXPECT_TRUE(panel()->drawn(40));
}

TEST_F(ThumbnailTest, AReportReadAgainIsDrawnAfresh) {
  open_pages(3);
  QTest::keyClick(window, Qt::Key_F9);
  wait_drawn();
  const QImage before = panel()->viewport()->grab(panel()->thumbnail_rect(1)).toImage();
  dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("U.VRN"),
      "SETPAGE(80,60,VERTICAL)\r\nGOTOXY(5,30)\r\nSETFONTSIZE(40)\r\nPRINT(Another)\r\n")));
  window->PVW_openfile();
  wait_drawn();
  EXPECT_EQ(window->report().page_count(), 1);
  EXPECT_NE(panel()->viewport()->grab(panel()->thumbnail_rect(1)).toImage(), before);
  EXPECT_FALSE(panel()->drawn(2));
}

TEST_F(ThumbnailTest, ScreenReadersFindThePagesAsAList) {
  open_pages(40);
  QTest::keyClick(window, Qt::Key_F9);
  window->view().go_to_page(7);
  QTest::qWait(1000);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  ASSERT_EQ(list->childCount(), 40);
  for (const int page : {1, 7, 40}) {
    SCOPED_TRACE(page);
    QAccessibleInterface* item = list->child(page - 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Page %1").arg(page));
    EXPECT_EQ(item->parent(), list);
    EXPECT_EQ(list->indexOfChild(item), page - 1);
    EXPECT_EQ(item->state().selected, page == 7) << "the page on show";
    EXPECT_EQ(list->child(page - 1), item) << "the same item when asked again";
  }
  // Where page 7's thumbnail stands on the screen, and the item there.
  QAccessibleInterface* seventh = list->child(6);
  const QRect r = panel()->thumbnail_rect(7);
  EXPECT_EQ(seventh->rect(), QRect(panel()->viewport()->mapToGlobal(r.topLeft()), r.size()));
  EXPECT_FALSE(seventh->state().offscreen);
  EXPECT_EQ(list->childAt(seventh->rect().center().x(), seventh->rect().center().y()), seventh);
  EXPECT_TRUE(list->child(39)->state().offscreen);
}

}  // namespace
}  // namespace vurna::test
