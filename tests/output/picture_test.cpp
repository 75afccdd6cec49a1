// Pictures on the sheet and on paper: only regular files are read, large
// pictures load, EXIF orientation is applied, and lossless pictures stay
// lossless in a PDF.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include "output/print_job.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "pdf_tools.h"
#include "report_builder.h"

using namespace vurna;
using namespace vurna::test;

TEST(Pictures, OnlyRegularFilesAreRead) {
  QTemporaryDir dir;
  const std::string fifo = dir.filePath("pipe.png").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string path;
    bool missing;
  } cases[] = {
      {"a FIFO, which would block a reader", fifo, false},
      {"a device without end", "/dev/zero", false},
      {"a folder", dir.path().toStdString(), false},
      {"nothing there", dir.filePath("gone.png").toStdString(), true},
  };
  QtSheetSurface sheet(96, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureLoad load = read_qt_picture(c.path, 15);
    EXPECT_EQ(load.picture, nullptr);
    EXPECT_EQ(load.missing, c.missing);
    EXPECT_FALSE(load.error.empty());
    // The sheet says so where the picture goes, unless the file has gone.
    const auto shown = sheet.load_picture(c.path);
    EXPECT_EQ(dynamic_cast<const UndrawablePicture*>(shown.get()) != nullptr, !c.missing);
  }
}

TEST(Pictures, LargePicturesAndExifOrientationLoad) {
  QTemporaryDir dir;
  // 9,000 x 4,000 pixels take 144 MB, above Qt's default limit of 128 MB.
  QImage large(9000, 4000, QImage::Format_RGB32);
  large.fill(QColor(10, 120, 200));
  const QString large_path = dir.filePath("large.png");
  ASSERT_TRUE(large.save(large_path));
  const PictureLoad big = read_qt_picture(large_path.toStdString(), 15);
  ASSERT_NE(big.picture, nullptr) << big.error;
  EXPECT_EQ(big.picture->image().size(), QSize(9000, 4000));

  // A photo 40 wide and 20 high whose EXIF says it is turned a quarter.
  QImage photo(40, 20, QImage::Format_RGB32);
  photo.fill(Qt::red);
  const QString jpeg = dir.filePath("turned.jpg");
  QImageWriter writer(jpeg, "jpeg");
  writer.setTransformation(QImageIOHandler::TransformationRotate90);
  ASSERT_TRUE(writer.write(photo)) << writer.errorString().toStdString();
  const PictureLoad turned = read_qt_picture(jpeg.toStdString(), 15);
  ASSERT_NE(turned.picture, nullptr) << turned.error;
  EXPECT_EQ(turned.picture->image().size(), QSize(20, 40));
  EXPECT_TRUE(turned.picture->lossy_source());
}

TEST(Pictures, ALosslessPictureSurvivesThePdf) {
  QTemporaryDir dir;
  // Thin coloured lines, which JPEG would smear.
  QImage lines(64, 72, QImage::Format_RGB32);
  lines.fill(Qt::white);
  for (int y = 0; y < lines.height(); y += 3)
    for (int x = 0; x < lines.width(); ++x) lines.setPixelColor(x, y, QColor(0, 0, 255));
  const QString png = dir.filePath("lines.png");
  ASSERT_TRUE(lines.save(png));
  const QString pdf = dir.filePath("pic.pdf");
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf);
  AcceptingPrinterDialog dialog;
  const std::string picture = "PICTURE(" + png.toStdString() + ")";
  ASSERT_EQ(print_job(build_report({"GOTOXY(10,10)", picture}), printer, dialog).kind,
            DialogOutcome::Accepted);
  ASSERT_EQ(run_program("pdfimages", {"-png", pdf, dir.filePath("out")}).exit_code, 0);
  const QImage back(dir.filePath("out-000.png"));
  ASSERT_EQ(back.size(), lines.size());
  int off = 0;
  for (int y = 0; y < lines.height(); ++y)
    for (int x = 0; x < lines.width(); ++x) {
      const QColor a = lines.pixelColor(x, y), b = back.pixelColor(x, y);
      if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 6)
        ++off;
    }
  EXPECT_EQ(off, 0) << "pixels changed on the way into the PDF";
}
