// The yellow hint box under the toolbar buttons.
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "preview/design.h"
#include "preview/screen_metrics.h"
#include "preview/sheet_widget.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

class HintTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    open_window();
    hint = child<HintBox>("b_info");
    ASSERT_NE(hint, nullptr);
  }
  void move_over(const char* name, QPoint at = QPoint(-1, -1)) {
    auto* w = child<QWidget>(name);
    ASSERT_NE(w, nullptr) << name;
    move_over(w, at);
  }
  void move_over(QWidget* w, QPoint at = QPoint(-1, -1)) {
    if (at.x() < 0) at = w->rect().center();
    QTest::mouseMove(w, at);
    QCoreApplication::processEvents();
  }
  HintBox* hint = nullptr;
};

TEST_F(HintTest, HiddenAtFirst) {
  EXPECT_FALSE(hint->isVisible());
  EXPECT_TRUE(hint->tag().isEmpty());
}

TEST_F(HintTest, EachButtonNamesItsCommand) {
  struct Case { const char* button; const char* text; geom::Rect rect; };
  const Case cases[] = {
      {"b_open", "Load from disk ...", design::b_open},
      {"b_save", "Save to disk ...", design::b_save},
      {"b_print", "Send to the Printer ...", design::b_print},
  };
  const double tpp = window->twips_per_pixel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    move_over(c.button);
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->tag(), QLatin1String(c.button));
    // 1.5 times the text's extent in Arial 8.25, hanging 50 twips below
    // the button and 50 right of its left edge.
    QtSheetSurface probe(screen_logical_dpi(), screen_device_pixel_ratio());
    probe.set_font_name("Arial");
    probe.set_font_size(8.25);
    const double w = probe.text_width(c.text);
    const double h = probe.text_height(c.text);
    const geom::Rect box = geom::place_hint(c.rect, w, h);
    EXPECT_EQ(box.left, c.rect.left + 50);
    EXPECT_EQ(box.top, c.rect.top + c.rect.height + 50);
    probe.resize_twips(box.width, box.height);
    EXPECT_EQ(hint->geometry(), QRect(to_pixels(box, tpp).topLeft(), probe.size_pixels()));
    // Yellow paper with dark text on it.
    const QImage img = hint->grab().toImage();
    int yellow = 0, dark = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor px = img.pixelColor(x, y);
        if (px == QColor(255, 255, 0)) ++yellow;
        if (px.red() < 90 && px.green() < 90) ++dark;
      }
    EXPECT_GT(yellow, img.width() * img.height() / 2);
    EXPECT_GT(dark, 10);
  }
}

TEST_F(HintTest, SheetFrameAndBackgroundHideIt) {
  for (const char* away : {"Hoja", "Marco", "client"}) {
    SCOPED_TRACE(away);
    move_over("b_open");
    ASSERT_TRUE(hint->isVisible());
    if (QLatin1String(away) == QLatin1String("client")) {
      // An empty spot of the window's background, right of the toolbar.
      move_over(away, QPoint(child<QWidget>("B_pag")->geometry().right() + 20, 10));
    } else if (QLatin1String(away) == QLatin1String("Marco")) {
      // The grey right of the sheet (the hint itself covers the top left).
      auto* marco = child<QWidget>(away);
      move_over(away, QPoint(marco->width() - 3, marco->height() - 3));
    } else {
      move_over(away);
    }
    EXPECT_FALSE(hint->isVisible());
  }
}

TEST_F(HintTest, OtherControlsLeaveItShowing) {
  move_over("b_save");
  // (The page buttons show hints of their own: controls_test.)
  for (const char* other : {"B_despv", "B_desph", "B_pag"}) {
    SCOPED_TRACE(other);
    move_over(other);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->tag(), QStringLiteral("b_save"));
  }
  move_over("b_open");
  EXPECT_EQ(hint->tag(), QStringLiteral("b_open"));
}

}  // namespace
}  // namespace vurna::test
