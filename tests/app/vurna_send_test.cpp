// vurna-send against the real server, against none, and against a server
// that misbehaves; and vurna itself where there is no display.
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "preview/f_print.h"
#include "tests/app/app_harness.h"

using namespace vurna;
using namespace vurna::testing;

using VurnaSend = ServerFixture;

TEST_F(VurnaSend, SendsCommandsAndFileLinesInTheOrderGiven) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.VRN"), b = dir.filePath("b.VRN");
  QFile fa(a), fb(b);
  ASSERT_TRUE(fa.open(QIODevice::WriteOnly));
  fa.write("PRINT(a1)\r\nPRINT(a2)\r\n");
  fa.close();
  ASSERT_TRUE(fb.open(QIODevice::WriteOnly));
  fb.write("PRINT(b1)\nPRINT(caf\xe9)");  // Windows-1252, no final line end
  fb.close();
  const ProcessResult r = run_send({"-c", "PRINT(c1)", a, "-", b}, "PRINT(in1)\n");
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_TRUE(idle());
  const Report& rep = window(1)->report();
  std::vector<std::string> got;
  for (int i = 1; i <= rep.item_count(); ++i) got.emplace_back(rep.item(i).arg1);
  EXPECT_EQ(got, (std::vector<std::string>{"c1", "a1", "a2", "in1", "b1", "caf\xc3\xa9"}));
}

TEST_F(VurnaSend, ReadsStandardInputWhenGivenNothing) {
  const ProcessResult r = run_send({}, "SETPAGE(80,60,VERTICAL)\nPRINT(piped)\n");
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(1)->report().item(1).arg1, "piped");
}

TEST_F(VurnaSend, StreamsManyCommands) {
  QByteArray lines;
  for (int i = 0; i < 50000; ++i) lines += "PRINT(" + QByteArray::number(i) + ")\n";
  const ProcessResult r = run_send({}, lines);
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(1)->report().item_count(), 50000);
  EXPECT_EQ(window(1)->report().item(50000).arg1, "49999");
}

TEST_F(VurnaSend, OverLongLineStopsTheSendButKeepsTheLinesBefore) {
  const QByteArray input = "PRINT(before)\nPRINT(" + QByteArray(1024 * 1024, 'x') + ")\nPRINT(after)\n";
  const ProcessResult r = run_send({}, input);
  EXPECT_EQ(r.exit_code, 65);
  EXPECT_TRUE(r.err.contains("standard input:2")) << r.err.toStdString();
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(1)->report().item_count(), 1);
}

TEST(VurnaSendAlone, UsageHelpAndUnreadableFiles) {
  TempRuntimeDir rt;
  struct Case { QStringList args; int status; QString says; };
  const std::vector<Case> cases = {
      {{"--bogus"}, 64, "unknown option"},
      {{"-c"}, 64, "needs a value"},
      {{"--wait", "soon"}, 64, "--wait"},
      {{"-c", "PRINT(a\nb)"}, 64, "line feed"},
      {{"/no/such/file.VRN"}, 66, "cannot read"},
      {{"-c", "PAGE", "/tmp"}, 66, "is a folder"},
      {{"-c", "PAGE"}, 69, "no VURNA server is running"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run_send(c.args);
    EXPECT_EQ(r.exit_code, c.status) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  }
  const ProcessResult help = run_send({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.contains("Usage: vurna-send"));
}

namespace {

// A server that answers OPEN and then behaves as told at CLOSE.
class OddServer {
 public:
  explicit OddServer(const std::string& path, QByteArray at_close)
      : at_close_(std::move(at_close)) {
    server_.listen(QString::fromStdString(path));
    QObject::connect(&server_, &QLocalServer::newConnection, [this] {
      QLocalSocket* s = server_.nextPendingConnection();
      QObject::connect(s, &QLocalSocket::readyRead, [this, s] {
        buffer_ += s->readAll();
        if (buffer_.contains("OPEN System\n") && !opened_) {
          opened_ = true;
          s->write(at_close_.isNull() ? "" : "OK\n");
          if (at_close_.isNull()) s->disconnectFromServer();
        }
        if (buffer_.endsWith("CLOSE\n")) {
          s->write(at_close_);
          s->disconnectFromServer();
        }
      });
    });
  }

 private:
  QLocalServer server_;
  QByteArray at_close_;
  QByteArray buffer_;
  bool opened_ = false;
};

}  // namespace

TEST(VurnaSendAlone, CountMismatchErrorAndLostConnectionHaveTheirOwnStatus) {
  struct Case { QByteArray at_close; int status; QString says; };
  const std::vector<Case> cases = {
      {"OK 1\n", 76, "sent 2 commands"},
      {"ERROR unknown message\n", 76, "ERROR unknown message"},
      {"", 74, "connection to VURNA was lost"},
      {QByteArray(), 74, "connection to VURNA was lost"},  // gone right after OPEN
  };
  for (const auto& c : cases) {
    TempRuntimeDir rt;
    OddServer odd(rt.socket(), c.at_close);
    const ProcessResult r = run_send({"-c", "PAGE", "-c", "PAGE"});
    EXPECT_EQ(r.exit_code, c.status) << c.at_close.toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
  }
}

TEST(VurnaProgram, WithoutADisplaySaysSoInOneLine) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.start(vurna_program(), {});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 2);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(err.contains("no display")) << err.toStdString();
  EXPECT_TRUE(err.contains("vurna-render"));
  EXPECT_EQ(err.count('\n'), 1);
}

// A second vurna in server mode, as its own process, leaves the first alone.
TEST_F(VurnaSend, SecondVurnaProcessRunsWithoutTheService) {
  QProcess second;
  second.start(vurna_program(), {});
  ASSERT_TRUE(second.waitForStarted());
  QString err;
  const bool said = wait_until([&] {
    err += QString::fromUtf8(second.readAllStandardError());
    return err.contains("already served");
  });
  second.kill();
  second.waitForFinished(5000);
  EXPECT_TRUE(said) << err.toStdString();
  struct stat st {};
  ASSERT_EQ(::lstat(socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(run_send({"-c", "PAGE"}).exit_code, 0);
  EXPECT_TRUE(idle());
}
