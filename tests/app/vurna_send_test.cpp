// vurna-send against the real server, against none, and against a server
// that misbehaves; starting the server when none answers; and vurna itself
// where there is no display.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/conversation_link.h"
#include "wire/service_socket.h"
#include "preview/f_print.h"
#include "tests/support/app_harness.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

using VurnaSend = ServerFixture;

// The sources are read in argument order. The -c command comes first, then a.VRN, then standard
// input where "-" stands, then b.VRN. A CRLF and a bare LF both end a line, and the last line of
// b.VRN counts even though it has no line end.
TEST_F(VurnaSend, SendsCommandsAndFileLinesInTheOrderGiven) {
  TempFolder dir;
  const QString a = qt_path(dir, "a.VRN"), b = qt_path(dir, "b.VRN");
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
  // Report items are numbered from 1, so the loop runs from 1 to item_count inclusive.
  for (int i = 1; i <= rep.item_count(); ++i) got.emplace_back(rep.item(i).arg1);
  // The single non-UTF-8 byte in b.VRN arrives re-encoded as UTF-8.
  EXPECT_EQ(got, (std::vector<std::string>{"c1", "a1", "a2", "in1", "b1", "caf\xc3\xa9"}));
}

TEST_F(VurnaSend, ReadsStandardInputWhenGivenNothing) {
  // With no source argument at all, standard input is read as if "-" had been given.
  const ProcessResult r = run_send({}, "SETPAGE(80,60,VERTICAL)\nPRINT(piped)\n");
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(1)->report().item(1).arg1, "piped");
}

TEST_F(VurnaSend, StreamsManyCommands) {
  QByteArray lines;
  // Numbers run from 0 to 49999, so item 50000 of the report must hold "49999".
  for (int i = 0; i < 50000; ++i) lines += "PRINT(" + QByteArray::number(i) + ")\n";
  const ProcessResult r = run_send({}, lines);
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(1)->report().item_count(), 50000);
  EXPECT_EQ(window(1)->report().item(50000).arg1, "49999");
}

// An ERROR at CLOSE WINDOW is said as the server said it: only ERROR
// unknown message comes from a VURNA that gives no window numbers.
TEST_F(VurnaSend, PrintWindowSaysTheServersErrorAsItIs) {
  // OPEN and the command fit (each line counts 16 bytes more); CLOSE
  // WINDOW does not, so the ERROR is the answer to it.
  LinkLimits limits;
  // Counting each line's bytes with its line end plus 16: "OPEN System\n" is 28 and "EXEC
  // PRINT(x)\n" is 30, 58 in all, which is under 70. "CLOSE WINDOW\n" would add 29 and reach 87.
  limits.budget = 70;
  main_->server().set_link_limits(limits);
  const ProcessResult r = run_send({"--print-window"}, "PRINT(x)\n");
  // Status 76 is the status for an answer that rejects the conversation. The count-mismatch cases
  // further on use it too.
  EXPECT_EQ(r.exit_code, 76) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("ERROR conversation too long")) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("no window numbers")) << r.err.toStdString();
  ASSERT_TRUE(idle());
}

TEST_F(VurnaSend, OverLongLineStopsTheSendButKeepsTheLinesBefore) {
  const QByteArray input = "PRINT(before)\nPRINT(" + QByteArray(1024 * 1024, 'x') + ")\nPRINT(after)\n";
  const ProcessResult r = run_send({}, input);
  // Status 65 is the status for bad input. The message names the source and line, as "standard
  // input:2".
  EXPECT_EQ(r.exit_code, 65);
  EXPECT_TRUE(r.err.contains("standard input:2")) << r.err.toStdString();
  ASSERT_TRUE(idle());
  // Only PRINT(before) reaches the window. PRINT(after) is never sent, even though it is well
  // formed.
  EXPECT_EQ(window(1)->report().item_count(), 1);
}

// Nothing to send (no line, or blank lines only) is refused as lp refuses
// an empty request: no conversation, no empty window.
TEST_F(VurnaSend, EmptyInputIsRefusedAndOpensNoWindow) {
  TempFolder dir;
  const QString empty = qt_path(dir, "empty.VRN");
  QFile f(empty);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString blank = qt_path(dir, "blank.VRN");
  QFile b(blank);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  // The file holds only CRLF-ended lines of nothing, spaces or a tab, so whitespace-only lines
  // count as no command.
  b.write("\r\n  \r\n\t\r\n");
  b.close();
  struct Case { QStringList args; QByteArray input; };
  // The cases are: no arguments with empty stdin, an explicit "-", an empty file, /dev/null, two
  // empty sources together, stdin of blank lines, the blank file, and a -c whose command is a
  // single space.
  const std::vector<Case> cases = {{{}, ""},          {{"-"}, ""},        {{empty}, ""},
                                   {{"/dev/null"}, ""}, {{empty, "/dev/null"}, ""},
                                   {{}, "\n\n   \n"},  {{blank}, ""},      {{"-c", " ", empty}, ""}};
  for (const auto& [args, input] : cases) {
    SCOPED_TRACE(args.join(' ').toStdString() + " < " + input.toStdString());
    const ProcessResult r = run_send(args, input);
    EXPECT_EQ(r.exit_code, 65);
    EXPECT_EQ(r.err, "vurna-send: nothing to send: the input holds no command; no conversation was opened\n");
  }
  // One pause after all the cases lets any connection a case might have made be served before
  // windows are counted. This covers every case at once.
  serve_events(200);
  EXPECT_EQ(windows().window_count(), 0);
}

TEST(VurnaSendAlone, UsageHelpAndUnreadableFiles) {
  // The runtime folder is fresh and empty, so no server answers. The last case therefore reaches
  // status 69 instead of sending.
  TempRuntimeDir rt;
  struct Case { QStringList args; int status; QString says; };
  // The statuses are 64 for usage errors, 66 for a source that cannot be read, and 69 when no
  // server answers.
  const std::vector<Case> cases = {
      {{"--bogus"}, 64, "unknown option"},
      {{"-c"}, 64, "needs a value"},
      {{"--wait", "soon"}, 64, "--wait"},
      {{"--timeout=-1"}, 64, "invalid --timeout value '-1'"},
      {{"-t", "nan"}, 64, "invalid -t value 'nan'"},
      {{"-c", "PRINT(a\nb)"}, 64, "line feed"},
      {{"/no/such/file.VRN"}, 66, "cannot read"},
      {{"-c", "PAGE", "/tmp"}, 66, "is a folder"},
      {{"-c", "PAGE"}, 69, "no VURNA server is running"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run_send(c.args);
    EXPECT_EQ(r.exit_code, c.status) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    // A usage error says where to look next.
    const bool usage = c.status == 64;
    // A usage error takes two lines, the message and the "Try" hint. Every other error is exactly
    // one line.
    EXPECT_EQ(r.err.count('\n'), usage ? 2 : 1) << r.err.toStdString();
    EXPECT_EQ(r.err.endsWith("\nTry 'vurna-send --help'.\n"), usage) << r.err.toStdString();
  }
  // --help exits 0 and writes to standard output, not standard error.
  const ProcessResult help = run_send({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.contains("Usage: vurna-send"));
}

// The three programs say --version, a usage error and a failed write of
// --help or --version (a full device) the same way.
TEST(ThreePrograms, VersionUsageErrorsAndAFullDeviceAreSaidAlike) {
  // write_failed is the status each program gives when writing --help or --version fails. It
  // differs per program: 64, 71 and 3.
  struct Program { QString path; QString name; int write_failed; };
  const std::vector<Program> programs = {
      {vurna_program(), "vurna", 64}, {send_program(), "vurna-send", 71},
      {QStringLiteral(VURNA_RENDER_PROGRAM), "vurna-render", 3}};
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name.toStdString());
    const ProcessResult version = run_process(p.path, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, p.name + " (VURNA) 1.0\n");
    const ProcessResult wrong = run_process(p.path, {"--no-such-option"});
    EXPECT_EQ(wrong.exit_code, 64);
    EXPECT_TRUE(wrong.err.startsWith(p.name + ": ")) << wrong.err.toStdString();
    EXPECT_TRUE(wrong.err.endsWith("\nTry '" + p.name + " --help'.\n")) << wrong.err.toStdString();
    for (const char* option : {"--help", "--version"}) {
      // The last argument adjusts the QProcess before it starts. Sending its standard output to
      // /dev/full makes every write fail with ENOSPC, so the program only notices if it checks its
      // output when flushing.
      const ProcessResult full = run_process(p.path, {option}, {}, 20000, [](QProcess& q) {
        q.setStandardOutputFile(QStringLiteral("/dev/full"));
      });
      EXPECT_EQ(full.exit_code, p.write_failed) << option;
      // The message ends with the system's text for ENOSPC.
      EXPECT_EQ(full.err, p.name + ": write error: No space left on device\n") << option;
    }
  }
}

// A pipe given by name (the shell's <(...)) is read as standard input is;
// only the window insists on regular files.
TEST(ThreePrograms, RenderReadsAPipeGivenByName) {
  const QString render = QStringLiteral(VURNA_RENDER_PROGRAM);
  // bash's <(...) passes a /dev/fd path to a pipe. Giving render as the argument after the -c
  // string sets $0, so "$0" runs vurna-render on that path.
  const ProcessResult r = run_process(
      QStringLiteral("/bin/bash"),
      {"-c", "\"$0\" --check <(printf 'SETPAGE(80,60,VERTICAL)\\nPRINT(a)\\nNOSUCH(1)\\n')", render});
  EXPECT_EQ(r.exit_code, 1) << r.err.toStdString();
  // --check prints only the failing line, with its line number in parentheses. It exits 1 and
  // writes nothing to standard error.
  EXPECT_EQ(r.out, "(3)   NOSUCH(1)\tUnrecognized Command\n");
  EXPECT_EQ(r.err, "");
}

namespace {

// A server that answers OPEN and then behaves as told at CLOSE.
class OddServer {
 public:
  // A null at_close and an empty one behave differently. With null, the server writes nothing
  // after OPEN and hangs up at once. With an empty array, it answers OK to OPEN, then writes
  // nothing at CLOSE and hangs up.
  explicit OddServer(const std::string& path, QByteArray at_close)
      : at_close_(std::move(at_close)) {
    server_.listen(QString::fromStdString(path));
    QObject::connect(&server_, &QLocalServer::newConnection, [this] {
      QLocalSocket* s = server_.nextPendingConnection();
      QObject::connect(s, &QLocalSocket::readyRead, [this, s] {
        buffer_ += s->readAll();
        // opened_ makes the OPEN answer go out once, even though buffer_ keeps holding "OPEN
        // System\n" through later reads.
        if (buffer_.contains("OPEN System\n") && !opened_) {
          opened_ = true;
          s->write(at_close_.isNull() ? "" : "OK\n");
          if (at_close_.isNull()) s->disconnectFromServer();
        }
        // A whole conversation can arrive in one read, so both blocks may run in the same call,
        // OPEN's answer first.
        if (buffer_.endsWith("CLOSE\n")) {
          s->write(at_close_);
          s->disconnectFromServer();
        }
      });
    });
  }

 private:
  // Sockets handed out by nextPendingConnection are children of the server, so they end with it.
  QLocalServer server_;
  QByteArray at_close_;
  // Bytes from every connection go into one buffer. Each case here makes a single connection.
  QByteArray buffer_;
  bool opened_ = false;
};

}  // namespace

TEST(VurnaSendAlone, CountMismatchErrorAndLostConnectionHaveTheirOwnStatus) {
  struct Case { QByteArray at_close; int status; QString says; };
  // Two PAGE commands are sent, so "OK 1" confirms fewer than were sent and must be reported as a
  // mismatch.
  const std::vector<Case> cases = {
      {"OK 1\n", 76, "sent 2 commands"},
      {"ERROR unknown message\n", 76, "ERROR unknown message"},
      {"", 74, "connection to VURNA was lost"},
      {QByteArray(), 74, "connection to VURNA was lost"},  // gone right after OPEN
  };
  for (const auto& c : cases) {
    // Each case gets its own runtime folder. Each OddServer therefore listens on a fresh socket
    // path, and the folder is removed at the end of the iteration.
    TempRuntimeDir rt;
    OddServer odd(rt.socket(), c.at_close);
    const ProcessResult r = run_send({"-c", "PAGE", "-c", "PAGE"});
    EXPECT_EQ(r.exit_code, c.status) << c.at_close.toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
  }
}

// With every display variable removed, vurna must end with status 2. It says so in one line that
// also points to vurna-render.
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
  // lstat checks the path itself. It must still be a socket after the second process has come and
  // gone, and sends still reach the first server.
  ASSERT_EQ(::lstat(socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(run_send({"-c", "PAGE"}).exit_code, 0);
  EXPECT_TRUE(idle());
}

TEST(VurnaSendAlone, ErrorStyleVersionAndTheExitStatusTable) {
  // Only the option name before "=" is quoted in the message, "--x", not "--x=1".
  const ProcessResult unknown = run_send({"PAGE.VRN", "--x=1"});
  EXPECT_EQ(unknown.exit_code, 64);
  EXPECT_EQ(unknown.err, "vurna-send: unknown option '--x'\nTry 'vurna-send --help'.\n");
  const ProcessResult version = run_send({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "vurna-send (VURNA) 1.0\n");
  // --help still exits 0 when it follows other arguments.
  const ProcessResult help = run_send({"-c", "PAGE", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  // The help text carries the exit status table, with each status indented two spaces.
  for (const char* status : {"  64  usage", "  69  no VURNA", "  77  the runtime folder"})
    EXPECT_TRUE(help.out.contains(status)) << status;
}

namespace {

// A failed open is ignored. Returning the path lets the call be nested where a path is needed.
QString write_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}

// texts collects the first argument of items 1 to item_count, in order.
std::vector<std::string> texts(const Report& report) {
  std::vector<std::string> out;
  for (int i = 1; i <= report.item_count(); ++i) out.emplace_back(report.item(i).arg1);
  return out;
}

// The callback runs on the QProcess before it starts. It captures folder by value, so it stays
// valid after in_folder returns.
std::function<void(QProcess&)> in_folder(const QString& folder) {
  return [folder](QProcess& p) { p.setWorkingDirectory(folder); };
}

}  // namespace

// This runs in the temporary folder so that the relative names resolve. "-c=PRINT(c)" is the
// joined form of -c. The "--" makes "-b.VRN" a file, and the result a, c, b shows that -c takes
// its place among the files.
TEST_F(VurnaSend, OptionsMayFollowFilesAndDoubleDashEndsThem) {
  TempFolder dir;
  write_file(qt_path(dir, "a.VRN"), "PRINT(a)\n");
  write_file(qt_path(dir, "-b.VRN"), "PRINT(b)\n");
  const ProcessResult r = run_process(send_program(), {"a.VRN", "--wait=1", "-c=PRINT(c)", "--", "-b.VRN"},
                                      {}, 60000, in_folder(qt_path(dir)));
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_TRUE(idle());
  EXPECT_EQ(texts(window(1)->report()), (std::vector<std::string>{"a", "c", "b"}));
}

// The test feeds stdin in two parts, with another client's whole conversation in between, to show
// that vurna-send opens nothing until its input ends.
TEST_F(VurnaSend, ReadsAllInputBeforeItOpensTheConversation) {
  QProcess slow;
  slow.start(send_program(), {"-c", "PRINT(first)", "-"});
  ASSERT_TRUE(slow.waitForStarted());
  slow.write("PRINT(second)\n");
  serve_events(300);  // time in which a streaming client would have opened
  EXPECT_FALSE(main_->intake().conversation_open());
  RawClient other(socket());
  // The other client's conversation completes in full: OK to OPEN, then "OK 1" at CLOSE for its
  // one command. Its window is therefore 1.
  other.send("OPEN System\nEXEC PRINT(other)\nCLOSE\n");
  EXPECT_EQ(other.answer(), "OK");
  EXPECT_EQ(other.answer(), "OK 1");
  slow.write("PRINT(third)\n");
  // Closing stdin ends the input. Only then does vurna-send open, so its window is 2 and holds all
  // three lines.
  slow.closeWriteChannel();
  ASSERT_TRUE(wait_until([&] { return slow.state() == QProcess::NotRunning; }));
  EXPECT_EQ(slow.exitCode(), 0) << slow.readAllStandardError().toStdString();
  ASSERT_TRUE(idle());
  EXPECT_EQ(texts(window(1)->report()), (std::vector<std::string>{"other"}));
  EXPECT_EQ(texts(window(2)->report()), (std::vector<std::string>{"first", "second", "third"}));
}

// A relative picture name is resolved against the folder of the file that names it. For -c and
// stdin it is resolved against the working folder of vurna-send, never against the server's. The
// item text shows the resolved absolute path.
TEST_F(VurnaSend, RelativePicturesAreFoundBesideTheReportWhereverTheServerRuns) {
  TempFolder dir;
  ASSERT_TRUE(QDir(qt_path(dir)).mkdir("jobs"));
  const QString jobs = qt_path(dir, "jobs");
  QImage logo(8, 8, QImage::Format_RGB32);
  logo.fill(Qt::black);
  ASSERT_TRUE(logo.save(jobs + "/logo.png"));
  write_file(jobs + "/pic.VRN", "SETPAGE(80,60,VERTICAL)\r\nPICTURE(logo.png)\r\n");
  const std::string absolute = (jobs + "/logo.png").toStdString();
  struct Case {
    const char* name;
    QString working_folder;
    QStringList args;
  };
  const std::vector<Case> cases = {
      {"file named from elsewhere", "/", {jobs + "/pic.VRN"}},
      {"file named relative to the working folder", qt_path(dir), {"jobs/pic.VRN"}},
      {"command in the picture's folder", jobs, {"-c", "PICTURE(logo.png)"}},
      {"standard input in the picture's folder", jobs, {"-"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets the same stdin, but only the "-" case reads it.
    const ProcessResult r = run_process(send_program(), c.args, "PICTURE(logo.png)\n", 60000,
                                        in_folder(c.working_folder));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    ASSERT_TRUE(idle());
    // Each case opens a new window, so cases map to windows 1 to 4 in order through ++n.
    const Report& report = window(++n)->report();
    EXPECT_EQ(report.error_count(), 0);
    EXPECT_EQ(texts(report), (std::vector<std::string>{absolute}));
  }
}

// The report's folder goes to VURNA as bytes, the commands as written: a
// comma or bytes that are no UTF-8 in the folder still find the picture,
// and the error list names a missing one as the report does. A folder
// with a line feed cannot go on the wire: vurna-send says so. With
// --print-window the window's number comes out.
TEST_F(VurnaSend, ReportsInAnyFolderFindTheirPicturesAsWritten) {
  TempFolder dir;
  // The three folder names hold a comma and space, a byte that is not UTF-8, and a line feed.
  const std::string root = dir.str();
  const std::string report = "SETPAGE(80,60,VERTICAL)\r\nPICTURE(logo.png)\r\nPICTURE(gone.png)\r\n";
  for (const std::string name : {"jobs, 2026", "d\xe9p", "a\nb"}) {
    std::filesystem::create_directories(root + "/" + name);
    write_picture(root + "/" + name + "/logo.png");
    std::ofstream(root + "/" + name + "/pic.VRN", std::ios::binary) << report;
  }
  // Arguments that are no UTF-8 go through the shell's printf.
  const ProcessResult comma =
      run_send({"--print-window", QString::fromStdString(root + "/jobs, 2026/pic.VRN")});
  // sh's -c takes send_program as $0 and the folder as $1. printf's octal escape puts a raw byte
  // into the path, which a QString argument could not carry.
  const ProcessResult latin = run_process(
      "/bin/sh", {"-c", "exec \"$0\" --print-window \"$(printf '%s/d\\351p/pic.VRN' \"$1\")\"",
                  send_program(), qt_path(dir)});
  // The folder holding a line feed still sends, with exit 0 and a warning. The picture is then
  // looked up in VURNA's own working folder.
  const ProcessResult newline = run_send({QString::fromStdString(root + "/a\nb/pic.VRN")});
  ASSERT_EQ(comma.exit_code, 0) << comma.err.toStdString();
  // --print-window prints the window number. The runs are sequential, so they get windows 1, 2 and
  // 3.
  EXPECT_EQ(comma.out, "1\n");
  ASSERT_EQ(latin.exit_code, 0) << latin.err.toStdString();
  EXPECT_EQ(latin.out, "2\n");
  EXPECT_TRUE(latin.err.isEmpty()) << latin.err.toStdString();
  ASSERT_EQ(newline.exit_code, 0) << newline.err.toStdString();
  EXPECT_TRUE(newline.out.isEmpty());
  EXPECT_EQ(newline.err.toStdString(),
            "vurna-send: warning: command 2 names a picture by a relative name, but its folder "
            "cannot be sent (the folder holds a line end (CR or LF)); VURNA looks for it in its "
            "own working folder\n");
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 3);
  EXPECT_EQ(texts(window(1)->report()), (std::vector<std::string>{root + "/jobs, 2026/logo.png"}));
  EXPECT_EQ(texts(window(2)->report()), (std::vector<std::string>{root + "/d\xe9p/logo.png"}));
  EXPECT_EQ(texts(window(3)->report()), (std::vector<std::string>{}));
  for (int n : {1, 2}) {
    const Report& r = window(n)->report();
    ASSERT_EQ(r.error_count(), 1) << n;
    EXPECT_EQ(r.error(1).line_text, "(3)   PICTURE(gone.png)");
    EXPECT_EQ(r.error(1).message, "Can not find file 'gone.png'");
  }
  EXPECT_EQ(window(3)->report().error(1).message, "Can not find file 'logo.png'");
}

namespace {

// vurna-send (the build's, or another copy) with the environment it finds
// on a desktop: vurna on PATH and the display as given ("" leaves none).
ProcessResult send_with_start(const QString& path, const QString& platform,
                              const QString& program = send_program()) {
  // The environment is captured by reference, which holds because run_process runs to the end
  // before send_with_start returns.
  return run_process(program, {"--start", "-c", "PRINT(started)"}, {}, 60000, [&](QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) env.insert("QT_QPA_PLATFORM", platform);
    env.insert("PATH", path);
    p.setProcessEnvironment(env);
  });
}

// The process id of the server on a socket.
pid_t server_pid(const std::string& socket_path) {
  // SO_PEERCRED on a connected Unix socket gives the peer's process id, here the server that
  // accepted. The function returns -1 when no server accepts or the option cannot be read.
  const int fd = service::connect_to(socket_path);
  if (fd < 0) return -1;
  ucred cred{};
  socklen_t len = sizeof cred;
  const bool got = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
  ::close(fd);
  return got ? cred.pid : -1;
}

}  // namespace

TEST(VurnaSendStart, StartsVurnaInServerModeWhenNoneAnswersThenSends) {
  TempRuntimeDir rt;
  // PATH starts with the build's program folder so that --start can find vurna. The offscreen
  // platform counts as a display.
  const QString path = QFileInfo(vurna_program()).absolutePath() + ":/usr/bin:/bin";
  const ProcessResult r = send_with_start(path, "offscreen");
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  const pid_t pid = server_pid(rt.socket());
  ASSERT_GT(pid, 0);
  // A second send without --start succeeds, so the started server stays up after the first
  // conversation.
  EXPECT_EQ(run_send({"-c", "PRINT(again)"}).exit_code, 0);  // it goes on serving
  ::kill(pid, SIGTERM);
  // After SIGTERM, the socket stops accepting and server_pid drops below 0.
  EXPECT_TRUE(wait_until([&] { return server_pid(rt.socket()) < 0; }));
}

// Run from the build tree, vurna-send starts the vurna built there before
// any on PATH.
TEST(VurnaSendStart, StartsTheVurnaOfItsBuildTree) {
  TempRuntimeDir rt;
  // PATH holds no vurna, yet the start succeeds because vurna-send finds the vurna beside it in
  // the build tree.
  const ProcessResult r = send_with_start("/nonexistent", "offscreen");
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  const pid_t pid = server_pid(rt.socket());
  ASSERT_GT(pid, 0);
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  // /proc/<pid>/exe links to the running executable. It is compared with the canonical path so
  // that symlinks in the build path do not matter.
  EXPECT_EQ(std::filesystem::read_symlink(exe), std::filesystem::canonical(vurna_program().toStdString()));
  ::kill(pid, SIGTERM);
  EXPECT_TRUE(wait_until([&] { return server_pid(rt.socket()) < 0; }));
}

TEST(VurnaSendStart, SaysWhyItCouldNotStartVurna) {
  TempRuntimeDir rt;
  // A copy outside the build tree, which finds vurna on PATH alone.
  TempFolder copy;
  // This copy lives outside the build tree, so it finds no vurna beside itself and has to search
  // PATH.
  const QString send = qt_path(copy, "vurna-send");
  ASSERT_TRUE(QFile::copy(send_program(), send));
  TempFolder fake;
  // The fake vurna ends at once with status 3, before any service socket appears.
  write_file(qt_path(fake, "vurna"), "#!/bin/sh\nexit 3\n");
  // Owner read and execute are enough for the shell script to run.
  QFile::setPermissions(qt_path(fake, "vurna"), QFile::ReadOwner | QFile::ExeOwner);
  const QString real = QFileInfo(vurna_program()).absolutePath() + ":/usr/bin:/bin";
  struct Case {
    const char* name;
    QString path;
    QString platform;
    QString says;
  };
  const std::vector<Case> cases = {
      {"no display", real, "",
       "no VURNA server is running, and there is no display to start one on"},
      {"no vurna", "/nonexistent", "offscreen",
       "no VURNA server is running, and vurna is neither beside vurna-send nor on PATH"},
      {"vurna ends at once", qt_path(fake) + ":/usr/bin:/bin", "offscreen",
       "vurna ended with exit status 3 before its service answered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = send_with_start(c.path, c.platform, send);
    // All three failures give status 69 in a single line.
    EXPECT_EQ(r.exit_code, 69);
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  }
}
