// On a real X server (the suite runs it on Xvfb at QT_SCALE_FACTOR=2):
// the pointer the server shows over the sheet, and the point where a click
// lands (the server's hot spot), taken from the server itself. The click
// must land on the lens's centre, found from the server's pointer pixels.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "tests/preview/pointer_pixels.h"
#include "preview/glyphs.h"
#include "tests/support/preview_fixture.h"
#include "tests/preview/x11_cursor.h"

namespace vurna::test {
namespace {

class X11PointerTest : public PreviewTest {};

// The server's current pointer picture, or a null image.
QImage server_pointer_image(void* display, QPoint& hot) {
  ServerPointer p;
  if (!server_pointer(display, p)) return {};
  QImage img(p.width, p.height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) img.setPixel(x, y, p.argb[static_cast<size_t>(y * p.width + x)]);
  hot = QPoint(p.xhot, p.yhot);
  return img;
}

TEST_F(X11PointerTest, ZoomClickLandsOnTheLensCentre) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr) << "run on the xcb platform";
  void* display = x11->display();
  ASSERT_TRUE(has_xfixes(display));
  const qreal dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
  ASSERT_EQ(dpr, 2.0) << "run with QT_SCALE_FACTOR=2";

  open_window();
  window->activateWindow();
  QWidget* sheet = child<QWidget>("Hoja");
  for (const bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "zoom-out pointer" : "zoom-in pointer");
    if (zoomed != window->view().zoomed_in()) window->view().toggle_zoom();
    const QImage expected = (zoomed ? window->view().zoom_out_pointer() : window->view().zoom_in_pointer())
                                .pixmap().toImage();
    // Move the real pointer onto the sheet and wait for the server to show
    // the sheet's pointer.
    QImage shown;
    QPoint hot;
    for (int i = 0; i < 200; ++i) {
      QCursor::setPos(sheet->mapToGlobal(QPoint(40 + i % 2, 40)));
      QTest::qWait(10);
      shown = server_pointer_image(display, hot);
      if (shown.size() == expected.size() && lens_centre(shown).x() > 0) break;
    }
    ASSERT_EQ(shown.size(), expected.size())
        << "the server shows the sheet's pointer; under the pointer: "
        << (QApplication::widgetAt(QCursor::pos()) ? QApplication::widgetAt(QCursor::pos())->objectName().toStdString() : "nothing")
        << " at " << QCursor::pos().x() << "," << QCursor::pos().y() << " window at " << window->x() << "," << window->y();
    const QPointF lens = lens_centre(shown);
    ASSERT_GT(lens.x(), 0);
    // The hot spot is a pixel; the click lands on it. It must be the pixel
    // under the lens's centre, give or take one.
    EXPECT_NEAR(hot.x() + 0.5, lens.x(), 1.5);
    EXPECT_NEAR(hot.y() + 0.5, lens.y(), 1.5);
  }
}

}  // namespace
}  // namespace vurna::test
