// Looks into PDF files with poppler's command-line tools, as a person
// checking a printout would.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace vurna::test {

// exit_code stays at -1 when the program did not start, ran past the time limit, or crashed. out
// and err are empty then.
struct ProcessResult {
  int exit_code = -1;
  std::string out, err;
};

// The environment defaults to the system's, and the time limit to 60 seconds. All of the program's
// output is read only after it has finished.
inline ProcessResult run_program(const QString& program, const QStringList& args,
                                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                                 int timeout_ms = 60000) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  ProcessResult r;
  // waitForFinished also returns false when the program never started. Kill and the second wait
  // make sure no process outlives this call.
  if (!p.waitForFinished(timeout_ms) || p.exitStatus() != QProcess::NormalExit) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.exit_code = p.exitCode();
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

struct PdfPage {
  double width = 0, height = 0;  // points
};

// Page sizes of every page, from pdfinfo; empty when it cannot read the file.
inline std::vector<PdfPage> pdf_pages(const QString& path) {
  // The page range 1 to 100000 makes pdfinfo print a size line for each page, which the multiline
  // pattern collects in page order.
  const ProcessResult r = run_program("pdfinfo", {"-f", "1", "-l", "100000", path});
  std::vector<PdfPage> pages;
  // An unreadable file gives no pages, so a caller that compares page counts fails instead of
  // comparing nothing.
  if (r.exit_code != 0) return pages;
  static const QRegularExpression size(R"(^Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)",
                                       QRegularExpression::MultilineOption);
  auto it = size.globalMatch(QString::fromStdString(r.out));
  while (it.hasNext()) {
    const auto m = it.next();
    pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
  }
  return pages;
}

inline std::string pdf_text(const QString& path) {
  // The "-" argument sends the text to standard output. With -layout each word keeps its column on
  // the line.
  return run_program("pdftotext", {"-layout", path, "-"}).out;
}

struct PdfWord {
  std::string text;
  double x_min, y_min, x_max, y_max;  // points from the page's top-left corner
};

// The words of page 1 with their boxes (pdftotext -bbox).
inline std::vector<PdfWord> pdf_words(const QString& path) {
  // -bbox writes each word of page 1 as a word element holding its box. The pattern reads the four
  // corners and the text.
  const ProcessResult r = run_program("pdftotext", {"-bbox", "-f", "1", "-l", "1", path, "-"});
  static const QRegularExpression word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  auto it = word.globalMatch(QString::fromStdString(r.out));
  while (it.hasNext()) {
    const auto m = it.next();
    words.push_back({m.captured(5).toStdString(), m.captured(1).toDouble(),
                     m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble()});
  }
  return words;
}

// Returns the first word whose text matches exactly, or nullptr when there is none. The pointer is
// valid only while words lives.
inline const PdfWord* find_word(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// Every font of the file embedded as a subset.
inline void expect_fonts_embedded_subsets(const QString& pdf) {
  const ProcessResult r = run_program("pdffonts", {pdf});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const QStringList lines = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
  // Two lines of heading and rule, so at least three lines means at least one font.
  ASSERT_GE(lines.size(), 3) << "no fonts in the file:\n" << r.out;
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QStringList cols = lines[i].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(cols.size(), 7) << lines[i].toStdString();
    // name type... encoding emb sub uni object ID
    const qsizetype n = cols.size();
    EXPECT_EQ(cols[n - 5], "yes") << "not embedded: " << lines[i].toStdString();
    EXPECT_EQ(cols[n - 4], "yes") << "not a subset: " << lines[i].toStdString();
    EXPECT_EQ(cols[n - 3], "yes") << "no map to Unicode: " << lines[i].toStdString();
    // Six capital letters and a plus sign before the name mark a subset font.
    EXPECT_TRUE(QRegularExpression("^[A-Z]{6}\\+").match(cols[0]).hasMatch())
        << lines[i].toStdString();
  }
}

// The Producer the file names (pdfinfo).
inline std::string pdf_producer(const QString& path) {
  static const QRegularExpression producer(R"(^Producer:\s+(.*)$)", QRegularExpression::MultilineOption);
  const auto m = producer.match(QString::fromStdString(run_program("pdfinfo", {path}).out));
  // The value after "Producer:" with blanks trimmed. An empty string when pdfinfo prints no such
  // line.
  return m.hasMatch() ? m.captured(1).trimmed().toStdString() : std::string();
}

}  // namespace vurna::test
