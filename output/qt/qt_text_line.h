// One line of report text measured and drawn in a font state, the same way
// on the sheet and on paper.
//
// A tab moves to the next stop; stops lie every eight spaces of the font
// from the start of the text. Plain text is laid out glyph by glyph (see
// QtGlyphLayout); text with combining marks is shaped by the text engine,
// so that a mark sits on its letter. Only what can reach the visible part
// of a line is laid out and drawn, and the text engine is given at most a
// few thousand characters at a time, so a line megabytes long costs memory
// for what shows, not for its length.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringView>
#include <functional>

class QFont;
class QGlyphRun;

namespace vurna {

class QtFontState;

class QtTextLine {
 public:
  // What a line is drawn with: glyph runs, or pieces of text in a font.
  struct Sink {
    std::function<void(const QGlyphRun&)> glyphs;
    std::function<void(QPointF, const QFont&, const QString&)> text;
  };

  QtTextLine(QtFontState& font, const QString& text) : font_(font), text_(text) {}

  // The advance of the whole line, in reference pixels.
  double width();
  // Draws the parts of the line that reach from left to right (reference
  // pixels from the start of the line) along the baseline; by text pieces
  // only when glyph runs will not do (outlined text).
  void draw(double baseline, double left, double right, const Sink& sink, bool text_only);
  // The first tab stop after x (reference pixels from the start of a line).
  static double tab_stop_after(QtFontState& font, double x);

 private:
  double segment_width(QStringView segment);
  // Draws one segment from x; x moves to its end (or past right).
  void draw_segment(QStringView segment, double baseline, double& x, double left, double right,
                    const Sink& sink, bool text_only);

  QtFontState& font_;
  const QString& text_;
};

}  // namespace vurna
