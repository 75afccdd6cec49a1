#include "output/qt/pdf_font_table.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>

#include "output/pdf/pdf_writer.h"
#include "output/qt/pdf_text.h"

namespace vurna {

PdfFont::PdfFont(std::string_view name, bool bold, bool italic, bool underline) {
  state_.set_name(name);
  state_.set_bold(bold);
  state_.set_italic(italic);
  state_.set_underline(underline);
}

namespace {

// Whether the text engine may draw c as the font's glyph for it, one for
// one, whatever stands beside it: the characters the glyph layout takes,
// and beyond them letters and signs of scripts that are neither joined nor
// reordered, written left to right or neutral (a left-to-right line keeps
// those in order).
bool may_be_plain(char16_t c) {
  if (c <= 0x24F) return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c != 0xAD);
  const QChar q(c);
  switch (q.category()) {
    case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
    case QChar::Other_Control: case QChar::Other_Format: case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse: case QChar::Other_NotAssigned:
    case QChar::Separator_Line: case QChar::Separator_Paragraph:
      return false;
    default: break;
  }
  switch (q.direction()) {
    case QChar::DirL: case QChar::DirEN: case QChar::DirES: case QChar::DirET: case QChar::DirCS:
    case QChar::DirWS: case QChar::DirON: break;
    default: return false;
  }
  switch (q.script()) {
    case QChar::Script_Common: case QChar::Script_Latin: case QChar::Script_Greek:
    case QChar::Script_Cyrillic: return true;
    default: return false;
  }
}

}  // namespace

void PdfFont::look_up(char16_t c, Char& ch) {
  ch.state = Char::Engine;
  if (!may_be_plain(c)) return;
  const QRawFont raw = QRawFont::fromFont(state_.font());
  const QString one(QChar{c});
  const QList<quint32> ids = raw.glyphIndexesForString(one);
  if (ids.size() != 1 || ids[0] == 0 || ids[0] > 0xFFFF) return;
  // Beyond the glyph layout's characters the text engine must agree: the
  // same glyph of the same font, alone.
  if (c > 0x24F && !engine_agrees(one, ids)) return;
  const QList<QPointF> advance = raw.advancesForGlyphIndexes(ids);
  if (advance.size() != 1) return;
  ch = {Char::Simple, {static_cast<uint16_t>(ids[0]), c, advance[0].x() * 1000 / kReferencePixels}};
}

bool PdfFont::engine_agrees(const QString& one, const QList<quint32>& ids) {
  const QRawFont raw = QRawFont::fromFont(state_.font());
  const ShapedText shaped(state_.font(), one);
  if (shaped.runs().size() != 1) return false;
  const QGlyphRun& run = shaped.runs().front();
  return run.glyphIndexes() == ids && run.rawFont().familyName() == raw.familyName() &&
         run.rawFont().styleName() == raw.styleName();
}

const PdfFont::Char& PdfFont::glyph(char16_t c) {
  std::unique_ptr<Block>& block = blocks_[c >> 8];
  if (!block) block = std::make_unique<Block>();
  Char& ch = (*block)[c & 0xFF];
  if (ch.state == Char::Unknown) look_up(c, ch);
  return ch;
}

bool PdfFont::glyphs(QStringView text, std::vector<pdf::Glyph>& out) {
  out.clear();
  for (const QChar q : text) {
    const Char& ch = glyph(q.unicode());
    if (ch.state != Char::Simple) return false;
    out.push_back(ch.glyph);
  }
  return true;
}

bool PdfFont::plain(QStringView text) {
  for (const QChar q : text)
    if (q != QLatin1Char('\t') && glyph(q.unicode()).state != Char::Simple) return false;
  return true;
}

pdf::FontSource font_source(const QRawFont& raw, bool fixed_pitch) {
  pdf::FontSource s;
  if (!raw.isValid()) return s;
  QString name = raw.familyName() + QLatin1Char('-') + raw.styleName();
  name.remove(QLatin1Char(' '));
  s.name = name.toStdString();
  for (const uint32_t tag : pdf::kFontTables) {
    const char tag_name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    const QByteArray bytes = raw.fontTable(tag_name);
    if (!bytes.isEmpty()) s.tables.emplace_back(tag, bytes.toStdString());
  }
  s.italic = raw.style() != QFont::StyleNormal;
  s.fixed_pitch = fixed_pitch;
  return s;
}

pdf::FontSource PdfFont::source() {
  return font_source(QRawFont::fromFont(state_.font()), QFontInfo(state_.font()).fixedPitch());
}

bool PdfFont::embeddable() {
  if (embeddable_ < 0) {
    // A style the font file lacks is made up by the font engine when it
    // draws (slanted, emboldened); the file alone would not show it.
    const QRawFont raw = QRawFont::fromFont(state_.font());
    const bool made_up = (state_.font().bold() && raw.weight() < QFont::DemiBold) ||
                         (state_.font().italic() && raw.style() == QFont::StyleNormal);
    embeddable_ = !made_up && source().usable() ? 1 : 0;
  }
  return embeddable_ == 1;
}

void PdfFontTable::set_name(std::string_view name) {
  if (name == std::get<0>(key_)) return;
  std::get<0>(key_).assign(name);
  current_ = nullptr;
}

void PdfFontTable::set_bold(bool on) {
  if (on == std::get<1>(key_)) return;
  std::get<1>(key_) = on;
  current_ = nullptr;
}

void PdfFontTable::set_italic(bool on) {
  if (on == std::get<2>(key_)) return;
  std::get<2>(key_) = on;
  current_ = nullptr;
}

void PdfFontTable::set_underline(bool on) {
  if (on == std::get<3>(key_)) return;
  std::get<3>(key_) = on;
  current_ = nullptr;
}

PdfFont& PdfFontTable::current() {
  if (current_ == nullptr) {
    std::unique_ptr<PdfFont>& f = fonts_[key_];
    if (!f) {
      const auto& [name, bold, italic, underline] = key_;
      f = std::make_unique<PdfFont>(name, bold, italic, underline);
    }
    current_ = f.get();
  }
  current_->state().set_size(points_);
  return *current_;
}

int PdfFontTable::pdf_number(PdfFont& font, pdf::Writer& writer) {
  if (font.number >= 0) return font.number;
  const QRawFont raw = QRawFont::fromFont(font.state().font());
  const auto file = std::make_pair(raw.familyName(), raw.styleName());
  const auto known = files_.find(file);
  font.number = known != files_.end() ? known->second : writer.add_font(font.source());
  files_[file] = font.number;
  return font.number;
}

int PdfFontTable::pdf_number(const QRawFont& raw, pdf::Writer& writer) {
  const auto file = std::make_pair(raw.familyName(), raw.styleName());
  const auto known = files_.find(file);
  if (known != files_.end()) return known->second;
  const int number = writer.add_font(font_source(raw, false));
  files_[file] = number;
  return number;
}

void PdfFontTable::new_document() {
  for (auto& [key, font] : fonts_) font->number = -1;
  files_.clear();
}

}  // namespace vurna
