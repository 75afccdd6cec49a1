// The PDF writer on its own: documents written through it read back with
// qpdf and poppler's tools; failed writes and unusable fonts refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QRawFont>
#include <fstream>
#include <iterator>

#include "output/pdf/pdf_content.h"
#include "output/pdf/pdf_writer.h"
#include "tests/output/pdf_tools.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// A TrueType font read from its installed path, so these tests need that file on the machine
// running them.
constexpr const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// Fonts with CFF outlines, in OpenType files.
constexpr const char* kCffFonts[] = {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
                                     "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf",
                                     "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Bold.otf"};

// The embeddable tables of a font file.
pdf::FontSource font_file(const char* path) {
  // The whole file is read into one string. If the file is missing or unreadable, the string is
  // empty and the EXPECT below records a failure naming the path, but the test goes on with
  // whatever tables were read.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  pdf::FontSource s;
  // Every file read here is given this same name, the CFF ones included.
  s.name = "LiberationSans";
  EXPECT_TRUE(pdf::read_font_tables(bytes, s)) << path;
  return s;
}

// Liberation Sans glyph ids and advances (thousandths of the em) of "Hi".
const pdf::Glyph kHi[] = {{43, U'H', 722.168}, {76, U'i', 222.168}};

// Collects the writer's output in memory. fail_after makes a write refusal happen on demand: a
// write that would take the total past fail_after is refused whole. For example, with fail_after
// 100 and 80 bytes held, a 30-byte write gives 110 > 100, so it returns false and appends nothing.
struct FileSink {
  std::string bytes;
  size_t fail_after = SIZE_MAX;
  bool operator()(const char* data, size_t size) {
    if (bytes.size() + size > fail_after) return false;
    bytes.append(data, size);
    return true;
  }
};

// Puts the bytes on disk as w.pdf in the temp folder, because qpdf and poppler's tools read files.
// Each call writes to that same name.
QString save(const TempFolder& dir, const std::string& bytes) {
  const QString path = qt_path(dir, "w.pdf");
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return path;
}

}  // namespace

// The cases fix the rounding rules. Values round to three decimals and trailing zeros and the
// point are dropped, so 2.0 gives "2". 1234.5678 rounds to 1234.568 and 0.0005 rounds up to 0.001.
// -0.0004 rounds to a negative zero that is written "0", and NaN is also written "0".
TEST(PdfWriter, NumbersHaveThreeDecimalsAtMost) {
  const struct {
    double v;
    const char* text;
  } cases[] = {{0, "0"},     {-0.0004, "0"},    {1.5, "1.5"},          {2.0, "2"},
               {-7.25, "-7.25"}, {1234.5678, "1234.568"}, {0.0005, "0.001"}, {NAN, "0"}};
  for (const auto& c : cases) {
    std::string s;
    pdf::append_number(s, c.v);
    EXPECT_EQ(s, c.text) << c.v;
  }
}

// Three A4 pages (595 by 842 points), each with "Hi" at two sizes, a 2-point line and a box. The
// title's non-ASCII letters check that pdfinfo reads the title back unchanged.
TEST(PdfWriter, PagesWithTextLinesAndBoxesReadBack) {
  TempFolder dir;
  FileSink sink;
  {
    pdf::Writer w([&](const char* d, size_t n) { return sink(d, n); });
    w.set_title("Grüße");
    const int font = w.add_font(font_file(kSans));
    ASSERT_EQ(font, 0);
    for (int page = 0; page < 3; ++page) {
      pdf::Content& c = w.begin_page(595, 842);
      c.text(font, 12, 72, 770, kHi, 2);
      c.set_line_width(2);
      c.line(72, 700, 300, 700);
      c.box(72, 500, 100, 50);
      c.text(font, 30.5, 72, 400, kHi, 2);
      w.end_page();
    }
    ASSERT_TRUE(w.finish()) << w.error();
  }
  const QString path = save(dir, sink.bytes);
  const ProcessResult check = run_program("qpdf", {"--check", path});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(pdf_pages(path).size(), 3u);
  const std::string text = pdf_text(path);
  // One form feed ends each page's text, so three form feeds mean three pages.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 3);
  EXPECT_NE(text.find("Hi"), std::string::npos) << text;
  const ProcessResult fonts = run_program("pdffonts", {path});
  // pdffonts columns: type, encoding, then emb, sub and uni. "yes yes yes" means embedded, subset
  // and with a Unicode map.
  EXPECT_NE(fonts.out.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos)
      << fonts.out;
  const ProcessResult info = run_program("pdfinfo", {path});
  EXPECT_NE(info.out.find("Grüße"), std::string::npos) << info.out;
}

// finish without any begin_page must still give a file that qpdf accepts, with one page.
TEST(PdfWriter, ADocumentWithoutPagesStillHasOne) {
  TempFolder dir;
  FileSink sink;
  pdf::Writer w([&](const char* d, size_t n) { return sink(d, n); });
  ASSERT_TRUE(w.finish());
  const QString path = save(dir, sink.bytes);
  EXPECT_EQ(run_program("qpdf", {"--check", path}).exit_code, 0);
  EXPECT_EQ(pdf_pages(path).size(), 1u);
}

TEST(PdfWriter, AFailedWriteFailsTheDocument) {
  // A refusal on the first write, one at 100 bytes and one at 70000 bytes, so the failure is hit
  // at three points in the output.
  for (const size_t fail_after : {size_t(0), size_t(100), size_t(70000)}) {
    SCOPED_TRACE(fail_after);
    FileSink sink;
    sink.fail_after = fail_after;
    pdf::Writer w([&](const char* d, size_t n) { return sink(d, n); });
    const int font = w.add_font(font_file(kSans));
    // Enough pages that the file passes every limit above.
    for (int page = 0; page < 2000; ++page) {
      pdf::Content& c = w.begin_page(595, 842);
      for (int line = 0; line < 20; ++line) c.text(font, 10, 72, 700 - 12 * line, kHi, 2);
      c.box(page, page, 10, 10);
    }
    EXPECT_FALSE(w.finish());
    // The error text is the same wherever the write failed.
    EXPECT_EQ(w.error(), "the file could not be written");
  }
}

TEST(PdfWriter, CffFontsGoInAsOpenTypeSubsetsAndMadeUpStylesAsTheyAreAsked) {
  for (const char* file : kCffFonts) {
    SCOPED_TRACE(file);
    TempFolder dir;
    // The glyphs and advances of a text, as the font gives them.
    const QRawFont raw(QString::fromUtf8(file), 1000);
    ASSERT_TRUE(raw.isValid());
    const QString text = QStringLiteral("Hamburg");
    const QList<quint32> ids = raw.glyphIndexesForString(text);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(ids);
    std::vector<pdf::Glyph> glyphs;
    // Glyph i is paired with character i. This holds only while the font maps each character of
    // the string to exactly one glyph.
    for (qsizetype i = 0; i < ids.size(); ++i)
      glyphs.push_back({static_cast<uint16_t>(ids[i]), text[i].unicode(), advances[i].x()});
    FileSink sink;
    pdf::Writer w([&](const char* d, size_t n) { return sink(d, n); });
    pdf::FontSource source = font_file(file);
    // The outline type is taken from the font's tables, and these files must be seen as CFF.
    EXPECT_EQ(source.outlines(), pdf::Outlines::Cff);
    const int font = w.add_font(std::move(source));
    ASSERT_EQ(font, 0);
    pdf::Content& c = w.begin_page(595, 842);
    // Upright, slanted, emboldened and both, and upright again: each run
    // where it was asked for.
    const pdf::TextLook looks[] = {{}, {true, 0}, {false, 1.0 / 24}, {true, 1.0 / 24}, {}};
    for (size_t i = 0; i < std::size(looks); ++i)
      c.text(font, 24, 72, 770 - 40 * static_cast<double>(i), glyphs.data(), glyphs.size(), looks[i]);
    c.set_line_width(2);
    c.line(72, 500, 300, 500);
    ASSERT_TRUE(w.finish()) << w.error();
    const QString path = save(dir, sink.bytes);
    const ProcessResult check = run_program("qpdf", {"--check", path});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    const ProcessResult fonts = run_program("pdffonts", {path});
    // "CID Type 0C (OT)" is how pdffonts reports CFF outlines embedded inside an OpenType font.
    EXPECT_NE(fonts.out.find("CID Type 0C (OT)  Identity-H       yes yes yes"), std::string::npos)
        << fonts.out;
    const std::vector<PdfWord> words = pdf_words(path);
    // One word per run: five "Hamburg"s.
    ASSERT_EQ(words.size(), std::size(looks)) << pdf_text(path);
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i].text, "Hamburg");
      EXPECT_NEAR(words[i].x_min, 72, 1) << i;
    }
    // If a slant or emboldening from runs 1 to 3 carried over, run 4's right edge would differ
    // from run 0's.
    EXPECT_NEAR(words[4].x_max, words[0].x_max, 0.5) << "upright again after the slanted runs";
    // Word boxes count y downward: run 4 stands 4 × 40 = 160 points below run 0.
    EXPECT_NEAR(words[4].y_min - words[0].y_min, 160, 0.5) << "placed again after the slanted runs";
  }
}

// Refused cases: a TrueType font with its glyf table removed, a CFF font with its hmtx table
// removed, and an empty source. Each gets -1.
TEST(PdfWriter, FontsWithoutTrueTypeOrCffOutlinesAreRefused) {
  pdf::Writer w([](const char*, size_t) { return true; });
  pdf::FontSource no_outlines = font_file(kSans);
  std::erase_if(no_outlines.tables, [](const auto& t) { return t.first == pdf::table_tag("glyf"); });
  EXPECT_EQ(w.add_font(no_outlines), -1);
  pdf::FontSource cff_without_metrics = font_file(kCffFonts[0]);
  std::erase_if(cff_without_metrics.tables, [](const auto& t) { return t.first == pdf::table_tag("hmtx"); });
  EXPECT_EQ(w.add_font(cff_without_metrics), -1);
  EXPECT_EQ(w.add_font(pdf::FontSource{}), -1);
  // A refused font takes up no index: the first accepted font still gets 0.
  EXPECT_EQ(w.add_font(font_file(kSans)), 0);
}

// placed_text puts each glyph at its own point instead of advancing. At size 20, H's advance is
// 722.168 / 1000 × 20 ≈ 14.4 points, so an i that followed it would start near 86.4, not at 200.
TEST(PdfWriter, PlacedGlyphsStandWhereTheyAreAndSpansReadAsTheirText) {
  TempFolder dir;
  FileSink sink;
  {
    pdf::Writer w([&](const char* d, size_t n) { return sink(d, n); });
    const int font = w.add_font(font_file(kSans));
    pdf::Content& c = w.begin_page(595, 842);
    // "H" then "i" far to its right, then "H" raised: three placings.
    const pdf::Content::PlacedGlyph placed[] = {
        {kHi[0], 72, 700}, {kHi[1], 200, 700}, {kHi[0], 260, 706}};
    c.placed_text(font, 20, placed, 3);
    // The same glyphs standing for other text, as a ligature does.
    const std::u16string reads = u"Hello";
    // The glyphs of "Hi" drawn inside this span are extracted as "Hello".
    c.begin_actual_text(reads.data(), reads.size());
    c.text(font, 20, 72, 600, kHi, 2);
    c.end_actual_text();
    c.line(72, 500, 300, 500);  // ends the text object
    w.end_page();
    ASSERT_TRUE(w.finish()) << w.error();
  }
  const QString path = save(dir, sink.bytes);
  const ProcessResult check = run_program("qpdf", {"--check", path});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const std::vector<PdfWord> words = pdf_words(path);
  ASSERT_NE(find_word(words, "Hello"), nullptr) << pdf_text(path);
  // The placed H and i stand too far apart to form "Hi", so no "Hi" can come from them either.
  EXPECT_EQ(find_word(words, "Hi"), nullptr) << "the span's glyphs read as its text only";
  // The i stands 128 points right of the H's start.
  const PdfWord* i = find_word(words, "i");
  ASSERT_NE(i, nullptr) << pdf_text(path);
  EXPECT_NEAR(i->x_min, 200, 0.5);
}
