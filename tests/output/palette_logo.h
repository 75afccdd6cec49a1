// A picture as optimised logos are stored: a palette PNG whose first entry
// is transparent (the background), with a black square (pixels 10 to 49
// across and down) and black rulings one pixel apart on every other row of
// the same rows, pixels 70 to 114 across.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "tests/support/qt_temp_folder.h"

namespace vurna::test {

inline QString write_palette_logo(const TempFolder& dir) {
  QImage logo(120, 60, QImage::Format_Indexed8);
  logo.setColorTable({qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 255)});
  logo.fill(0);
  for (int y = 10; y < 50; ++y) {
    for (int x = 10; x < 50; ++x) logo.setPixel(x, y, 1);
    if (y % 2 == 0)
      for (int x = 70; x < 115; ++x) logo.setPixel(x, y, 1);
  }
  const QString path = qt_path(dir, "logo.png");
  EXPECT_TRUE(logo.save(path));
  EXPECT_EQ(QImage(path).format(), QImage::Format_Indexed8) << "stored with a palette";
  return path;
}

}  // namespace vurna::test
