// Text that is not plain (see pdf_font_table.h) shaped for the PDF writer
// by the text engine that draws it on the sheet, so that paper shows the
// sheet's glyphs: joined and reordered scripts (Arabic, Hebrew, Devanagari,
// Thai), letters with their marks, and characters the font lacks, drawn in
// the font the engine picks for them. The engine shapes with HarfBuzz and
// hands back one glyph run for each font and direction, in the order the
// runs are drawn, each with its font's file.
#pragma once

#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <vector>

class QFont;

namespace vurna {

class ShapedText {
 public:
  // text laid out in font on one line, left to right as a painter draws a
  // line of text.
  ShapedText(const QFont& font, const QString& text);

  // Positions from the start of the line, on the baseline y = 0; the
  // glyphs of a right-to-left run in the order of their characters.
  const QList<QGlyphRun>& runs() const { return runs_; }
  double width() const { return width_; }

  // What a glyph shows of the text: the characters [first, first + count).
  // A glyph alone is the one glyph of its character; any other stands with
  // the others of its cluster (a ligature, a letter drawn in parts, a
  // vowel drawn before its consonant) for all the cluster's characters.
  struct Span {
    qsizetype first = 0, count = 0;
    bool alone = false;
  };
  // For each glyph of each run.
  std::vector<std::vector<Span>> spans() const;

 private:
  // For each glyph of each run, the characters it is drawn for, as the
  // first and the end of their range (first == end: none).
  std::vector<std::vector<std::pair<qsizetype, qsizetype>>> glyph_chars() const;

  QString text_;
  QTextLayout layout_;
  QList<QGlyphRun> runs_;
  double width_ = 0;
  double baseline_ = 0;
};

}  // namespace vurna
