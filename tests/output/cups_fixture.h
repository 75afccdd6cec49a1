// What the tests of the private CUPS spooler share (see private_cups.sh):
// the fixture that skips without a spooler, the PDFs its queue writes, the
// jobs it knows, and a second spooler of its own for a test that needs one.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QThread>
#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/output/pdf_tools.h"

namespace vurna::test {

inline const QString kQueue = QStringLiteral("vurna-test-pdf");

class CupsPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qEnvironmentVariable("VURNA_CUPS_DIR");
    if (dir_.isEmpty()) GTEST_SKIP() << "VURNA_CUPS_DIR is not set: run this test through ctest";
    QFile reason(dir_ + "/unavailable");
    if (reason.open(QIODevice::ReadOnly))
      GTEST_SKIP() << "no private spooler: " << reason.readAll().toStdString();
  }

  QStringList spooled() const {
    return QDir(dir_ + "/pdf").entryList({"*.pdf"}, QDir::Files, QDir::Name);
  }

  // The PDF that the queue wrote for the job just sent: waits until the
  // spooler has no job left and a new file is there (a minute at most).
  QString wait_for_new_pdf(const QStringList& before) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
      const bool idle = run_program("lpstat", {"-o"}).out.empty();
      for (const QString& f : spooled())
        if (idle && !before.contains(f)) return dir_ + "/pdf/" + f;
      QThread::msleep(200);
    }
    return {};
  }

  // The document the spooler took for the job ("QUEUE-7"), as it was sent
  // (the spooler keeps its jobs' files).
  QString job_document(const std::string& job) const {
    const QString id = QString::fromStdString(job.substr(job.rfind('-') + 1));
    return dir_ + QStringLiteral("/spool/d%1-001").arg(id.toInt(), 5, 10, QLatin1Char('0'));
  }

  QString dir_;
};

// Every job the spooler at the environment's CUPS_SERVER knows, finished
// or not, on the queue.
inline int jobs_known(const QString& queue = kQueue,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  const std::string out = run_program("lpstat", {"-W", "all", "-o", queue}, env).out;
  return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
}

// The number of each sheet of a PDF whose report page k holds a thick rule
// across the page at y = step k (80 by 60 units), read from where the rule
// lies (whatever the print system did to any text); 0 for a blank sheet.
inline std::vector<int> page_numbers(const QString& pdf, int step = 10) {
  std::vector<int> numbers;
  const size_t sheets = pdf_pages(pdf).size();
  for (size_t s = 1; s <= sheets; ++s) {
    const QString page = QString::number(s);
    const ProcessResult r = run_program("pdftoppm", {"-r", "20", "-gray", "-f", page, "-l", page, pdf});
    const QImage image = QImage::fromData(QByteArray::fromStdString(r.out), "PGM");
    int top = -1;
    for (int y = 0; y < image.height() && top < 0; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          top = y;
          break;
        }
    numbers.push_back(top < 0 ? 0 : static_cast<int>(std::lround(59.0 / step * top / image.height())));
  }
  return numbers;
}

// A second private spooler, started for one test and stopped after it:
// the queues "vurna-test-pdf" and "vurna-test-spare" and no default.
class SpoolerWithoutDefault {
 public:
  explicit SpoolerWithoutDefault(const QString& dir) : dir_(dir) {
    const ProcessResult r = run_program(QStringLiteral(VURNA_PRIVATE_CUPS), {"start", dir_, "no-default"});
    started_ = r.exit_code == 0 && !QFile::exists(dir_ + "/unavailable");
    if (!started_) error_ = r.err;
  }
  ~SpoolerWithoutDefault() { run_program(QStringLiteral(VURNA_PRIVATE_CUPS), {"stop", dir_}); }
  bool started() const { return started_; }
  const std::string& error() const { return error_; }
  QString socket() const { return dir_ + "/cups.sock"; }
  // The environment of a program that is to reach this spooler.
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", socket());
    env.remove("PRINTER");
    env.remove("LPDEST");
    return env;
  }

 private:
  QString dir_;
  bool started_ = false;
  std::string error_;
};

// A print server that takes every connection and never says a word, as a
// stuck CUPS does: a local socket at path, served by a thread of its own
// (so that it takes connections while the test's own thread waits on it).
class SilentPrintServer {
 public:
  explicit SilentPrintServer(const QString& path) : path_(path) {
    ::unlink(path_.toLocal8Bit().constData());
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path_.toLocal8Bit().constData(), sizeof(addr.sun_path) - 1);
    ok_ = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
          ::listen(listener_, 64) == 0;
    if (ok_) thread_ = std::thread([this] { take_connections(); });
  }
  ~SilentPrintServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : taken_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
    ::unlink(path_.toLocal8Bit().constData());
  }
  bool ok() const { return ok_; }
  const QString& socket() const { return path_; }
  // The connections taken so far.
  int connections() const { return connections_; }
  // The environment of a program that is to meet this server.
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", path_);
    env.remove("PRINTER");
    env.remove("LPDEST");
    return env;
  }

 private:
  void take_connections() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      taken_.push_back(fd);  // kept open, never answered
      ++connections_;
    }
  }

  QString path_;
  int listener_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::vector<int> taken_;
  std::thread thread_;
};

}  // namespace vurna::test
