// Plain text laid out from cached advances must land exactly where the text
// engine puts it; text the cache cannot lay out is left to the engine.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>

#include "output/qt/qt_font_state.h"
#include "output/qt/qt_glyph_layout.h"

namespace vurna {
namespace {

struct Text {
  const char* name;
  const char16_t* text;
  bool simple;  // laid out without the text engine
};

// The font the drawing targets use, in the styles under test.
QFont report_font(const char* family, bool bold, bool italic) {
  QtFontState state;
  state.set_name(family);
  state.set_bold(bold);
  state.set_italic(italic);
  return state.font();
}

// The engine's glyph run for text on a baseline at y, from x = 0.
QGlyphRun engine_run(const QFont& font, const QString& text, double y) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  line.setPosition(QPointF(0, y - line.ascent()));
  const QList<QGlyphRun> runs = layout.glyphRuns();
  return runs.size() == 1 ? runs[0] : QGlyphRun();
}

class GlyphLayoutTest : public ::testing::TestWithParam<Text> {};

TEST_P(GlyphLayoutTest, MatchesTheTextEngineOrLeavesTextToIt) {
  const Text& t = GetParam();
  const QString text = QString::fromUtf16(t.text);
  for (const char* family : {"Arial", "Courier New", "Times New Roman"}) {
    for (int style = 0; style < 4; ++style) {
      SCOPED_TRACE(std::string(family) + " style " + std::to_string(style));
      const QFont font = report_font(family, style & 1, style & 2);
      QtGlyphLayout layout;
      layout.reset(font);
      double width = -1;
      QGlyphRun run;
      const double baseline = QFontMetricsF(font).ascent();
      ASSERT_EQ(layout.width(text, width), t.simple);
      ASSERT_EQ(layout.lay_out(text, baseline, run), t.simple);
      if (!t.simple) continue;
      EXPECT_EQ(width, QFontMetricsF(font).horizontalAdvance(text));
      const QGlyphRun engine = engine_run(font, text, baseline);
      EXPECT_EQ(run.glyphIndexes(), engine.glyphIndexes());
      EXPECT_EQ(run.positions(), engine.positions());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GlyphLayoutTest,
    ::testing::Values(Text{"ascii", u"Invoice 100023  Total: 4,512.07 (net)", true},
                      Text{"latin_accents", u"Año: niño, café, Müller, Œuvre", true},
                      Text{"single_space", u" ", true},
                      Text{"empty", u"", true},
                      Text{"soft_hyphen", u"Rech\u00ADnung", false},
                      Text{"tab", u"a\tb", false},
                      Text{"combining_accent", u"cafe\u0301", false},
                      Text{"cjk", u"\u5408\u8A08", false},
                      Text{"arabic", u"\u0645\u062C\u0645\u0648\u0639", false}),
    [](const ::testing::TestParamInfo<Text>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vurna
