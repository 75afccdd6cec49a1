#include "output/qt/pdf_font_table.h"

#include <fontconfig/fontconfig.h>

#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>

#include "output/pdf/pdf_bytes.h"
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

namespace {

// The OpenType twin (CFF or TrueType outlines) of a face read from another
// kind of file, a Type 1 file: the first installed file of its family and
// style that fontconfig lists in either format; empty when there is none.
std::string opentype_twin(const QRawFont& raw) {
  // The family without the foundry that tells it from its twins ("Nimbus
  // Sans [urw]").
  QString family = raw.familyName();
  if (const qsizetype at = family.indexOf(QLatin1String(" [")); at > 0 && family.endsWith(QLatin1Char(']')))
    family.truncate(at);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(raw.styleName().toUtf8().constData()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FONTFORMAT, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::string file;
  for (int i = 0; fonts != nullptr && i < fonts->nfont && file.empty(); ++i) {
    FcChar8* format = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
      continue;
    const std::string_view f(reinterpret_cast<const char*>(format));
    if (f == "CFF" || f == "TrueType") file = reinterpret_cast<const char*>(path);
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return file;
}

// The tables of the twin file, read whole (a font file of a few megabytes
// at most).
bool read_twin(const std::string& path, pdf::FontSource& s) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64{64} << 20)) return false;
  return pdf::read_font_tables(file.readAll().toStdString(), s);
}

}  // namespace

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
  if (!s.usable()) {
    // A Type 1 face: its OpenType twin goes in, its glyphs found by their
    // characters.
    s.tables.clear();
    s.by_unicode = read_twin(opentype_twin(raw), s) && s.usable();
  }
  s.italic = raw.style() != QFont::StyleNormal;
  s.fixed_pitch = fixed_pitch;
  return s;
}

pdf::FontSource PdfFont::source() {
  return font_source(QRawFont::fromFont(state_.font()), QFontInfo(state_.font()).fixedPitch());
}

bool PdfFont::embeddable() {
  if (embeddable_ < 0) embeddable_ = source().usable() ? 1 : 0;
  return embeddable_ == 1;
}

namespace {

// The font engine emboldens a glyph by growing its outline a 24th of the em
// wider and taller: an outline stroked that wide around the filled one.
constexpr double kEmboldenStroke = 1.0 / 24;
// It emboldens only faces drawn smaller than this many pixels.
constexpr int kEmboldenBelowPixels = 64;

// The styles a font file has, as the font engine reads them: the OS/2
// table's selection flags (italic, oblique, bold) and weight, else the head
// table's style; whether its glyphs have one width (post). A Type 1 face's
// are its OpenType twin's.
struct FileStyle {
  bool bold = false, italic = false, fixed_pitch = false;
  int weight = 400;
};
FileStyle file_style(const pdf::FontSource& source) {
  FileStyle s;
  const std::string* os2 = source.table(pdf::table_tag("OS/2"));
  const std::string* head = source.table(pdf::table_tag("head"));
  const std::string* post = source.table(pdf::table_tag("post"));
  if (os2 != nullptr && os2->size() >= 64) {
    const unsigned selection = pdf::be16(*os2, 62);
    s.bold = selection & 0x20;
    s.italic = selection & 0x201;
    s.weight = pdf::be16(*os2, 4);
  } else if (head != nullptr && head->size() >= 46) {
    const unsigned mac_style = pdf::be16(*head, 44);
    s.bold = mac_style & 1;
    s.italic = mac_style & 2;
  }
  s.fixed_pitch = post != nullptr && post->size() >= 16 && (pdf::be16(*post, 12) | pdf::be16(*post, 14)) != 0;
  return s;
}

}  // namespace

const pdf::TextLook& PdfFont::look() {
  if (!look_) {
    // As the font engine decides: a face that lacks the italic asked for is
    // slanted; one that lacks the bold is emboldened unless its glyphs have
    // one width, it is of a weight of 700 already, or it is drawn large
    // (the sheet draws every face at kReferencePixels, so it never is).
    const QFont& font = state_.font();
    const FileStyle has = file_style(source());
    const bool embolden = font.weight() >= QFont::Bold && !has.bold && !has.fixed_pitch &&
                          has.weight < 700 && font.pixelSize() < kEmboldenBelowPixels;
    look_.emplace();
    look_->slant = font.italic() && !has.italic;
    look_->stroke = embolden ? kEmboldenStroke : 0;
  }
  return *look_;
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

PdfFont& PdfFontTable::font(std::string_view name, bool bold, bool italic, bool underline) {
  std::unique_ptr<PdfFont>& f = fonts_[Key{name, bold, italic, underline}];
  if (!f) f = std::make_unique<PdfFont>(name, bold, italic, underline);
  return *f;
}

PdfFont& PdfFontTable::current() {
  if (current_ == nullptr) {
    const auto& [name, bold, italic, underline] = key_;
    current_ = &font(name, bold, italic, underline);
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
