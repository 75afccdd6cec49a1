// Pictures on the sheet and on paper: only regular files are read, large
// pictures load, EXIF orientation is applied, lossless pictures stay
// lossless in a PDF; thin lines survive the sheet's zoom; a picture is read
// once a drawing and embedded once in a PDF; pictures too large or
// unreadable are refused with the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcessEnvironment>
#include <iterator>
#include <set>
#include <sstream>

#include "output/print_job.h"
#include "output/qt/qt_picture.h"
#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "tests/output/palette_logo.h"
#include "tests/output/pdf_tools.h"
#include "output/sheet_renderer.h"
#include "tests/output/report_builder.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// What a device's picture holds: its image, or the frame that stands in.
const DecodedPicture* image_of(const Picture* p) {
  const auto* qt = dynamic_cast<const QtPicture*>(p);
  return qt ? qt->decoded() : nullptr;
}
const QtPicture::Frame* frame_of(const Picture* p) {
  const auto* qt = dynamic_cast<const QtPicture*>(p);
  return qt ? qt->frame() : nullptr;
}

}  // namespace

TEST(Pictures, OnlyRegularFilesAreRead) {
  TempFolder dir;
  const std::string fifo = dir.file("pipe.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string path;
    bool missing;
  } cases[] = {
      {"a FIFO, which would block a reader", fifo, false},
      {"a device without end", "/dev/zero", false},
      {"a folder", dir.str(), false},
      {"nothing there", dir.file("gone.png"), true},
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
    EXPECT_EQ(frame_of(shown.get()) != nullptr, !c.missing);
  }
}

TEST(Pictures, LargePicturesAndExifOrientationLoad) {
  TempFolder dir;
  // 9,000 x 4,000 pixels take 144 MB, above Qt's default limit of 128 MB.
  QImage large(9000, 4000, QImage::Format_RGB32);
  large.fill(QColor(10, 120, 200));
  const QString large_path = qt_path(dir, "large.png");
  ASSERT_TRUE(large.save(large_path));
  const PictureLoad big = read_qt_picture(large_path.toStdString(), 15);
  ASSERT_NE(big.picture, nullptr) << big.error;
  EXPECT_EQ(big.picture->decoded()->image.size(), QSize(9000, 4000));

  // A photo 40 wide and 20 high whose EXIF says it is turned a quarter.
  QImage photo(40, 20, QImage::Format_RGB32);
  photo.fill(Qt::red);
  const QString jpeg = qt_path(dir, "turned.jpg");
  QImageWriter writer(jpeg, "jpeg");
  writer.setTransformation(QImageIOHandler::TransformationRotate90);
  ASSERT_TRUE(writer.write(photo)) << writer.errorString().toStdString();
  const PictureLoad turned = read_qt_picture(jpeg.toStdString(), 15);
  ASSERT_NE(turned.picture, nullptr) << turned.error;
  EXPECT_EQ(turned.picture->decoded()->image.size(), QSize(20, 40));
  EXPECT_TRUE(turned.picture->decoded()->lossy);
}

TEST(Pictures, ALosslessPictureSurvivesThePdf) {
  TempFolder dir;
  // Thin coloured lines, which JPEG would smear.
  QImage lines(64, 72, QImage::Format_RGB32);
  lines.fill(Qt::white);
  for (int y = 0; y < lines.height(); y += 3)
    for (int x = 0; x < lines.width(); ++x) lines.setPixelColor(x, y, QColor(0, 0, 255));
  const QString png = qt_path(dir, "lines.png");
  ASSERT_TRUE(lines.save(png));
  const QString pdf = qt_path(dir, "pic.pdf");
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf);
  AcceptingPrinterDialog dialog;
  const std::string picture = "PICTURE(" + png.toStdString() + ")";
  ASSERT_EQ(print_job(build_report({"GOTOXY(10,10)", picture}), printer, dialog).kind,
            DialogOutcome::Accepted);
  ASSERT_EQ(run_program("pdfimages", {"-png", pdf, qt_path(dir, "out")}).exit_code, 0);
  const QImage back(qt_path(dir, "out-000.png"));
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

namespace {

// A sheet of A4 at 96 DPI scaled to 210 by 297 units, as a window has it.
struct ZoomedA4Sheet : QtSheetSurface {
  explicit ZoomedA4Sheet(double zoom = 1) : QtSheetSurface(96, 1) {
    resize_twips(11906 / zoom, 16838 / zoom);
    set_scale(1, 1, 210, 297);
  }
};

// Rulings one pixel thick on every row where row % period == phase.
QImage rulings(int period, int phase) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = phase; y < image.height(); y += period)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(0, 0, 0));
  return image;
}

std::string picture_command(const QString& file) { return "PICTURE(" + file.toStdString() + ")"; }

// The CRC-32 that PNG chunks end with.
uint32_t png_crc(const char* data, size_t size) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<uint8_t>(data[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

// A PNG header that claims the given size, followed by no picture data
// worth the name: the size is all a reader can learn before decoding.
void write_png_header(const QString& file, uint32_t width, uint32_t height) {
  QImage tiny(1, 1, QImage::Format_RGB32);
  tiny.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(tiny.save(&buffer, "png"));
  // IHDR's width and height sit at bytes 16 to 23; its CRC follows them.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const uint32_t crc = png_crc(png.constData() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(png);
}

// AddressSanitizer reserves terabytes of address space for its shadow, so
// under it a cap on the address space stops any program at once: there the
// refusal is checked without the cap.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCapsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceCapsWork = false;
#else
constexpr bool kAddressSpaceCapsWork = true;
#endif
#else
constexpr bool kAddressSpaceCapsWork = true;
#endif

ProcessResult run_capped_render(const QStringList& args, const QString& memory_cap = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  if (memory_cap.isEmpty() || !kAddressSpaceCapsWork)
    return run_program(QStringLiteral(VURNA_RENDER), args, env);
  return run_program("prlimit", QStringList{"--as=" + memory_cap, QStringLiteral(VURNA_RENDER)} + args,
                     env);
}

}  // namespace

TEST(Pictures, ThinRulingsShowOnTheSheetAtEveryZoom) {
  TempFolder dir;
  // Rulings on the rows that a nearest-pixel reduction would skip.
  const struct {
    double zoom;
    int period, phase;
  } cases[] = {{2, 4, 1}, {2.5, 5, 1}, {3.5, 7, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("zoom " + std::to_string(c.zoom));
    const QString png = qt_path(dir, QString("rulings%1.png").arg(c.period));
    ASSERT_TRUE(rulings(c.period, c.phase).save(png));
    const Report report = build_report({"GOTOXY(10,10)", picture_command(png)});
    ZoomedA4Sheet sheet(c.zoom);
    PVW_printpag(report, 1, c.zoom, sheet);
    const QImage image = sheet.image();
    // The picture covers 200 / zoom by 100 / zoom pixels from about
    // (34 / zoom, 34 / zoom); its inner part is a grey of the rulings' share.
    const int left = static_cast<int>(40 / c.zoom) + 2, top = static_cast<int>(40 / c.zoom) + 2;
    double sum = 0;
    int n = 0;
    for (int y = top; y < top + static_cast<int>(60 / c.zoom); ++y)
      for (int x = left; x < left + static_cast<int>(150 / c.zoom); ++x, ++n)
        sum += qGray(image.pixel(x, y));
    const double expected = 255.0 * (c.period - 1) / c.period;
    EXPECT_NEAR(sum / n, expected, 25) << "the rulings vanished or smeared";
  }
}

TEST(Pictures, OnePictureUsedOftenIsReadOnceADrawingAndEmbeddedOnce) {
  TempFolder dir;
  QImage logo(60, 30, QImage::Format_RGB32);
  logo.fill(QColor(0, 90, 160));
  for (int x = 0; x < 60; x += 3) logo.setPixel(x, x / 2, qRgb(255, 255, 0));
  const QString png = qt_path(dir, "logo.png");
  ASSERT_TRUE(logo.save(png));
  std::vector<std::string> commands;
  for (int i = 0; i < 200; ++i) {
    commands.push_back("GOTOXY(" + std::to_string(1 + i % 20 * 10) + "," + std::to_string(1 + i / 20 * 25) + ")");
    commands.push_back(picture_command(png));
  }
  Report report;
  StandInPrinter stand_in;
  report.RPT_start(210, 297, "VERTICAL");
  int32_t n = 0;
  for (const auto& c : commands) PVW_command(report, stand_in, ++n, c);
  ASSERT_EQ(report.error_count(), 0);

  const QString pdf = qt_path(dir, "logos.pdf");
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf);
  AcceptingPrinterDialog dialog;
  ASSERT_EQ(print_job(report, printer, dialog).kind, DialogOutcome::Accepted);
  const ProcessResult list = run_program("pdfimages", {"-list", pdf});
  ASSERT_EQ(list.exit_code, 0);
  // Two header lines, then one line per image drawn; the same object each
  // time.
  std::set<std::string> objects;
  int uses = 0;
  std::istringstream lines(list.out);
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {}
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (f.size() < 12) continue;
    ++uses;
    objects.insert(f[10]);
  }
  EXPECT_EQ(uses, 200);
  EXPECT_EQ(objects.size(), 1u) << "the picture was embedded once per use";
  EXPECT_LT(QFile(pdf).size(), 100 * 1024);

  // The sheet reads the file once a drawing: every use shares one image.
  ZoomedA4Sheet sheet;
  const auto a = sheet.load_picture(png.toStdString());
  const auto b = sheet.load_picture(png.toStdString());
  ASSERT_TRUE(image_of(a.get()) && image_of(b.get()));
  EXPECT_EQ(image_of(a.get())->image.cacheKey(), image_of(b.get())->image.cacheKey());
}

TEST(Pictures, AChangedFileIsShownChangedAtTheNextDrawing) {
  TempFolder dir;
  const QString png = qt_path(dir, "changing.png");
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(png));
  const Report report = build_report({"GOTOXY(10,10)", picture_command(png)});
  ZoomedA4Sheet sheet;
  PVW_printpag(report, 1, 1, sheet);
  EXPECT_EQ(sheet.image().pixel(50, 50) & 0xffffff, 0xff0000u);
  // The same size, written again: only its time and content tell it apart.
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(png));
  PVW_printpag(report, 1, 1, sheet);
  EXPECT_EQ(sheet.image().pixel(50, 50) & 0xffffff, 0x00ff00u);
}

TEST(Pictures, AHugePictureIsRefusedBeforeItIsDecodedAndSaidSo) {
  TempFolder dir;
  const QString png = qt_path(dir, "huge.png");
  write_png_header(png, 30000, 30000);
  const QString report = qt_path(dir, "huge.VRN");
  QFile f(report);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("GOTOXY(10,10)\n" + picture_command(png) + "\nPRINT(after)\n").c_str());
  f.close();
  // Decoding it would take 3.6 GB; the process is allowed 1 GiB.
  for (const char* out : {"huge.pdf", "sheet.png"}) {
    SCOPED_TRACE(out);
    const ProcessResult r = run_capped_render({report, "-o", qt_path(dir, out)}, QString::number(qint64{1} << 30));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("30000 x 30000 pixels"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(png.toStdString()), std::string::npos) << r.err;
  }
  EXPECT_NE(pdf_text(qt_path(dir, "huge.pdf")).find("after"), std::string::npos);
}

TEST(Pictures, RenderSaysWhichPictureItCouldNotRead) {
  TempFolder dir;
  const QString bad = qt_path(dir, "bad.png");
  QFile b(bad);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  b.write("not a picture at all");
  b.close();
  const QString report = qt_path(dir, "bad.VRN");
  QFile f(report);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("GOTOXY(10,10)\n" + picture_command(bad) + "\n" + picture_command(bad) + "\n").c_str());
  f.close();
  for (const char* out : {"bad.pdf", "sheet.png"}) {
    SCOPED_TRACE(out);
    const ProcessResult r = run_capped_render({report, "-o", qt_path(dir, out)});
    // The output is made, with the frame that marks the picture; the
    // reason is said once.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string said = "warning: Can not draw picture '" + bad.toStdString() + "'";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(said), r.err.rfind(said)) << r.err;
    EXPECT_TRUE(QFile::exists(qt_path(dir, out)));
  }
}

TEST(Pictures, APageDrawsABoundedNumberOfPictureUses) {
  TempFolder dir;
  const QString png = qt_path(dir, "dot.png");
  QImage dot(2, 2, QImage::Format_RGB32);
  dot.fill(Qt::black);
  ASSERT_TRUE(dot.save(png));
  PictureLoader loader;
  loader.start_drawing();
  for (int64_t i = 0; i < kPageUses; ++i)
    ASSERT_TRUE(image_of(loader.load(png.toStdString(), 15).get())) << i;
  // The first use too many says so where it goes; the rest draw nothing.
  const auto first_over = loader.load(png.toStdString(), 15);
  const QtPicture::Frame* frame = frame_of(first_over.get());
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->text.find("left out"), std::string::npos);
  EXPECT_EQ(loader.load(png.toStdString(), 15), nullptr);
  ASSERT_EQ(loader.problems().size(), 1u);
  // The next drawing starts its count again.
  loader.start_drawing();
  EXPECT_TRUE(image_of(loader.load(png.toStdString(), 15).get()));
}

TEST(Pictures, APalettePngKeepsItsTransparencyAtEveryZoomOnTheSheetAndOnPaper) {
  TempFolder dir;
  const QString png = write_palette_logo(dir);
  // Under the logo's top left corner, a black picture 40 by 8 pixels.
  QImage black(40, 8, QImage::Format_RGB32);
  black.fill(Qt::black);
  const QString under = qt_path(dir, "under.png");
  ASSERT_TRUE(black.save(under));
  // A page of A4's proportions, as the sheet below has it.
  const Report report = build_report(
      {"SETPAGE(210,297,VERTICAL)", "GOTOXY(20,20)", picture_command(under), picture_command(png)});
  // A pixel of the logo, on a page of width pixels (210 units across).
  auto at = [](const QImage& page, double px, double py) {
    const double k = page.width() / 209.0, unit = 15 * 210 / 11906.0;
    return qGray(page.pixel(static_cast<int>((19 + px * unit) * k), static_cast<int>((19 + py * unit) * k)));
  };
  const QString pdf = qt_path(dir, "logo.pdf");
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf);
  AcceptingPrinterDialog dialog;
  ASSERT_EQ(print_job(report, printer, dialog).kind, DialogOutcome::Accepted);
  for (const double zoom : {1.0, 2.0, 2.5, 4.0}) {
    ZoomedA4Sheet sheet(zoom);
    PVW_printpag(report, 1, zoom, sheet);
    const ProcessResult r =
        run_program("pdftoppm", {"-r", QString::number(96 / zoom, 'f', 4), "-gray", "-singlefile", pdf});
    const QImage paper = QImage::fromData(QByteArray::fromStdString(r.out), "PGM");
    for (const auto& [where, page] : {std::pair{"sheet", sheet.image()}, std::pair{"paper", paper}}) {
      SCOPED_TRACE(std::string(where) + " at zoom " + std::to_string(zoom));
      ASSERT_FALSE(page.isNull());
      EXPECT_LT(at(page, 5, 4), 100) << "the picture under it shows through the transparent background";
      EXPECT_GT(at(page, 60, 40), 200) << "the page shows through the transparent background";
      EXPECT_LT(at(page, 30, 30), 100) << "the square is drawn";
      // Smooth reduction is the sheet's own; a PDF viewer samples as it likes.
      if (zoom < 2 || std::string(where) == "paper") continue;
      EXPECT_GT(at(page, 92, 30), 60) << "the rulings are averaged with what shows through";
      EXPECT_LT(at(page, 92, 30), 200) << "the rulings are averaged with what shows through";
    }
  }
}
