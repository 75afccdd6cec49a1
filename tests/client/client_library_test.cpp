// libvurna-client and its Python module against the real server: one
// table of calls, run through both, gives the same statuses and reasons.
#include <QFile>
#include <QProcessEnvironment>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include "preview/f_print.h"
#include "tests/support/app_harness.h"
#include "tests/client/client_driver.h"
#include "tests/client/foreign_listener.h"
#include "vurna-client.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// Each helper builds one Step for run_client; a nullopt argument leaves the call without one, so
// the call's default applies.
Step connect_to(std::optional<std::string> folder = std::nullopt) { return {"connect", folder}; }
Step open_topic(std::optional<std::string> topic = std::nullopt) { return {"open", topic}; }
Step exec(std::string command) { return {"exec", command}; }
Step close_it() { return {"close", std::nullopt}; }
Step close_numbered() { return {"close_numbered", std::nullopt}; }
Step picture_folder(std::optional<std::string> folder) { return {"picture_folder", folder}; }

// Keeps only the status names, so a whole run can be compared with one expected list in a single
// assertion.
std::vector<std::string> statuses(const std::vector<StepResult>& results) {
  std::vector<std::string> out;
  for (const auto& r : results) out.push_back(r.status);
  return out;
}

// Joins every step's error, one per line and including the empty ones of successes, to print
// beside a failed assertion.
std::string all_errors(const std::vector<StepResult>& results) {
  std::string out;
  for (const auto& r : results) out += r.error + "\n";
  return out;
}

// Report items are numbered from 1 through item_count(); the loop gathers each item's arg1, which
// the tests below expect to be the text of a PRINT or the full path of a PICTURE.
std::vector<std::string> texts(const Report& report) {
  std::vector<std::string> out;
  for (int i = 1; i <= report.item_count(); ++i) out.emplace_back(report.item(i).arg1);
  return out;
}

}  // namespace

// Each TEST_P below runs twice, once per Language of the instantiation further down, against the
// server ServerFixture provides; run() takes the language from the test's parameter.
class ClientLibrary : public ServerFixture, public ::testing::WithParamInterface<Language> {
 protected:
  std::vector<StepResult> run(const std::vector<Step>& steps) {
    return run_client(GetParam(), steps);
  }
};

// Two conversations on one handle. The first close confirms the three EXEC commands (SETPAGE and
// two PRINTs) and answers "OK 3"; the second confirms its one PRINT. Each conversation leaves its
// own window, and the UTF-8 bytes of café reach the report unchanged.
TEST_P(ClientLibrary, AConversationFillsOneWindowAndTheHandleServesAgain) {
  const auto r = run({connect_to(), open_topic(), exec("SETPAGE(80,60,VERTICAL)"),
                      exec("PRINT(Total due)"), exec("PRINT(caf\xC3\xA9)"), close_it(),
                      connect_to(), open_topic("system"), exec("PRINT(second)"), close_it()});
  ASSERT_EQ(statuses(r), std::vector<std::string>(10, "ok")) << all_errors(r);
  EXPECT_EQ(r[5].confirmed, 3);
  EXPECT_EQ(r[5].answer, "OK 3");
  EXPECT_EQ(r[9].confirmed, 1);
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 2);
  EXPECT_EQ(texts(window(1)->report()), (std::vector<std::string>{"Total due", "caf\xC3\xA9"}));
  EXPECT_EQ(texts(window(2)->report()), (std::vector<std::string>{"second"}));
}

TEST_P(ClientLibrary, MisusedCallsAndOverLongCommandsSendNothingAndTheConversationGoesOn) {
  // too_long wraps a full command bound of x in "PRINT(" and ")", so it is 7 bytes over the bound.
  const std::string too_long = "PRINT(" + std::string(VURNA_MAX_COMMAND_BYTES, 'x') + ")";
  // The line the server bounds holds "EXEC " too: a command of the whole
  // line bound, or one byte over the command bound, does not fit; a command
  // of exactly the command bound does.
  const std::string at_bound(VURNA_MAX_COMMAND_BYTES + 5, 'y');
  // With the bound of 1048571 that the messages below name, just_over is 1048572 bytes. fits is 6
  // + (1048571 - 7) + 1 = 1048571 bytes, exactly the bound, and is accepted.
  const std::string just_over(VURNA_MAX_COMMAND_BYTES + 1, 'y');
  const std::string fits = "PRINT(" + std::string(VURNA_MAX_COMMAND_BYTES - 7, 'z') + ")";
  // An exec before open and a second open are misuse, and so is a CR or LF in a command; the three
  // long commands are too_long. None of these reaches the server, so the close confirms only
  // PRINT(kept) and fits, and the close after it, with no conversation open, is misuse.
  const auto r = run({connect_to(), exec("PRINT(early)"), open_topic(), open_topic(),
                      exec("PRINT(a\nb)"), exec("PRINT(a\rb)"), exec(too_long), exec(at_bound),
                      exec(just_over), exec("PRINT(kept)"), exec(fits), close_it(), close_it()});
  EXPECT_EQ(statuses(r), (std::vector<std::string>{"ok", "misuse", "ok", "misuse", "misuse",
                                                    "misuse", "too_long", "too_long", "too_long",
                                                    "ok", "ok", "ok", "misuse"}))
      << all_errors(r);
  EXPECT_EQ(r[1].error, "no conversation is open");
  EXPECT_EQ(r[3].error, "a conversation is already open");
  EXPECT_EQ(r[4].error, "a command cannot hold a line end (CR or LF)");
  // As r[8] shows, the message begins with the command's own byte count, so only the tail common
  // to both cases is matched here.
  EXPECT_NE(r[6].error.find("longer than the 1048571 bytes that fit in one line; it was not sent"),
            std::string::npos)
      << r[6].error;
  EXPECT_EQ(r[8].error, "a command of 1048572 bytes is longer than the 1048571 bytes that fit in "
                        "one line; it was not sent");
  EXPECT_EQ(r[11].confirmed, 2);
  ASSERT_TRUE(idle());
  const Report& report = window(1)->report();
  // Exactly two items and no server error: nothing the library refused was sent.
  ASSERT_EQ(report.item_count(), 2);
  EXPECT_EQ(report.item(1).arg1, "kept");
  // The argument of fits, between "PRINT(" and ")", is the bound less 7 bytes.
  EXPECT_EQ(report.item(2).arg1.size(), VURNA_MAX_COMMAND_BYTES - 7);
  EXPECT_EQ(report.error_count(), 0);
}

// The folder a program sets goes to VURNA before the first relative
// picture name: a comma in it, bytes that are no UTF-8 reach the file; the
// command and the error list keep the name as written. A folder that
// cannot go on the wire is refused and the one in force stays.
TEST_P(ClientLibrary, RelativePicturesAreTakenInTheFolderSetAndNamedAsWritten) {
  TempFolder dir;
  const std::string root = dir.str();
  // Two picture folders: one whose name holds a comma and a space, and one whose last part holds
  // the byte 0xE9, which is not valid UTF-8 on its own.
  const std::string comma = root + "/jobs, 2026", latin = root + "/d\xe9p";
  for (const std::string& f : {comma, latin}) {
    std::filesystem::create_directories(f);
    write_picture(f + "/logo.png");
  }
  // picture_folder is accepted before open. The folder in force when a PICTURE is sent decides
  // where its name is looked up. Both refused folders (one with a line end, one relative) leave
  // comma in force until picture_folder(latin) replaces it; "" then sends no folder.
  const auto r = run({connect_to(), picture_folder(comma), open_topic(), exec("PRINT(no folder yet)"),
                      exec("PICTURE(logo.png)"), exec("PICTURE(gone.png)"), picture_folder("/a\nb"),
                      picture_folder("jobs"), picture_folder(latin), exec("PICTURE(logo.png)"),
                      picture_folder(""), exec("PICTURE(logo.png)"), close_it()});
  EXPECT_EQ(statuses(r), (std::vector<std::string>{"ok", "ok", "ok", "ok", "ok", "ok", "misuse",
                                                    "misuse", "ok", "ok", "ok", "ok", "ok"}))
      << all_errors(r);
  EXPECT_EQ(r[6].error, "the folder holds a line end (CR or LF)");
  EXPECT_EQ(r[7].error, "the folder is no absolute path (it must start with '/')");
  // Five EXEC commands were sent, the PRINT and four PICTUREs; the picture_folder calls are not
  // among the confirmed.
  EXPECT_EQ(r[12].confirmed, 5);
  ASSERT_TRUE(idle());
  const Report& report = window(1)->report();
  // Only the three commands that succeeded became items; their pictures appear by full path, while
  // the error list below keeps the names as written.
  EXPECT_EQ(texts(report), (std::vector<std::string>{"no folder yet", comma + "/logo.png",
                                                     latin + "/logo.png"}));
  ASSERT_EQ(report.error_count(), 2);
  // gone.png was the third command sent, and the error's line text shows that number in
  // parentheses.
  EXPECT_EQ(report.error(1).line_text, "(3)   PICTURE(gone.png)");
  EXPECT_EQ(report.error(1).message, "Can not find file 'gone.png'");
  // "" sends no folder: VURNA's own working folder holds no logo.png.
  EXPECT_EQ(report.error(2).message, "Can not find file 'logo.png'");
}

// A program that asks learns the number of the window its report went to,
// the number the window's title shows.
TEST_P(ClientLibrary, CloseNumberedGivesTheWindowsNumberAsItsTitleShowsIt) {
  // This first report fills window 1, so the next report's window is number 2.
  const auto first = run({connect_to(), open_topic(), exec("PRINT(one)"), close_it()});
  ASSERT_EQ(statuses(first), std::vector<std::string>(4, "ok")) << all_errors(first);
  // BOGUS(2) still returns ok from exec and counts among the 2 confirmed. The answer "OK 2 2"
  // carries the confirmed count and then the window number. The second close_numbered finds no
  // conversation open and is misuse.
  const auto r = run({connect_to(), open_topic(), exec("PRINT(two)"), exec("BOGUS(2)"),
                      close_numbered(), close_numbered()});
  EXPECT_EQ(statuses(r), (std::vector<std::string>{"ok", "ok", "ok", "ok", "ok", "misuse"}))
      << all_errors(r);
  EXPECT_EQ(r[4].confirmed, 2);
  EXPECT_EQ(r[4].window, 2);
  EXPECT_EQ(r[4].answer, "OK 2 2");
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(2)->windowTitle(), "(2) VURNA 1.0");
  // Window 1 closed: the next report's window is number 2 again.
  window(1)->close();
  // The window list must have shrunk to one before the next report starts, or window 1 would still
  // be counted when the new window gets its number.
  ASSERT_TRUE(wait_until([&] { return windows().window_count() == 1; }));
  const auto again = run({connect_to(), open_topic(), close_numbered()});
  ASSERT_EQ(statuses(again), std::vector<std::string>(3, "ok")) << all_errors(again);
  // With one window left, the new report's window is again number 2, and window(2) shows that
  // number in its title.
  EXPECT_EQ(again[2].window, 2);
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(2)->windowTitle(), "(2) VURNA 1.0");
}

// The cases run in order and share state. The first leaves a raw client holding a conversation,
// which the second drops. Three cases change the mode of the server's runtime folder rt_, and the
// symbolic-link case sets it back to 0700 before the later cases connect elsewhere.
TEST_P(ClientLibrary, EveryRefusalHasItsStatusAndReason) {
  TempFolder empty;
  const std::string alien = empty.str() + "/alien";
  ASSERT_EQ(::mkdir(alien.c_str(), 0700), 0);
  give_to_unprivileged_user(alien);
  const std::string link = empty.str() + "/link";
  // link points at the server's real runtime folder, so its being a link is the only thing the
  // library can object to.
  ASSERT_EQ(::symlink(rt_.path().c_str(), link.c_str()), 0);
  const std::string file = empty.str() + "/file";
  // Creates an empty regular file at a path where a folder is expected.
  QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
  struct Case {
    const char* name;
    std::function<void()> before;
    std::vector<Step> steps;
    std::vector<std::string> statuses;
    std::string says;
    bool needs_root = false;
  };
  std::unique_ptr<RawClient> other;
  const std::vector<Case> cases = {
      {"another conversation is open",
       [&] {
         // A raw client opens the System topic and reads its answer first, so the server is busy
         // when the library's open arrives.
         other = std::make_unique<RawClient>(socket());
         other->send("OPEN System\n");
         other->answer();
       },
       {connect_to(), open_topic(), exec("PAGE")}, {"ok", "busy", "misuse"},
       "VURNA refused the conversation: another conversation is open"},
      {"unknown topic", [&] { other.reset(); ASSERT_TRUE(idle()); },
       {connect_to(), open_topic("Other")}, {"ok", "refused"},
       "VURNA refused the conversation: REFUSED unknown topic"},
      {"no server in the folder", {}, {connect_to(empty.str())}, {"no_server"},
       "no VURNA server is running (" + empty.str() + "/VURNA: "},
      {"no such folder", {}, {connect_to("/nonexistent/vurna")}, {"no_server"},
       "no VURNA server is running (the runtime folder /nonexistent/vurna: No such file"},
      {"a folder others can write to", [&] { ::chmod(rt_.path().c_str(), 0777); },
       {connect_to(rt_.path()), open_topic()}, {"unsafe", "misuse"},
       "refused to send: the runtime folder " + rt_.path() + " can be written by others (mode 0777)"},
      {"a folder its group can write to", [&] { ::chmod(rt_.path().c_str(), 0770); },
       {connect_to(rt_.path())}, {"unsafe"}, "can be written by others (mode 0770)"},
      {"a symbolic link", [&] { ::chmod(rt_.path().c_str(), 0700); }, {connect_to(link + "/")},
       {"unsafe"}, "refused to send: the runtime folder " + link + " is a symbolic link"},
      {"a file", {}, {connect_to(file)}, {"unsafe"}, "the runtime folder " + file + " is not a folder"},
      {"another user's folder", {}, {connect_to(alien)}, {"unsafe"},
       "the runtime folder " + alien + " belongs to user 65534, not to this user", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases marked needs_root are skipped when the test does not run as root.
    if (c.needs_root && !running_as_root()) continue;
    if (c.before) c.before();
    const auto r = run(c.steps);
    EXPECT_EQ(statuses(r), c.statuses) << all_errors(r);
    ASSERT_FALSE(r.empty());
    // The step to check is the failing one: the last step, or the one before it when the expected
    // list ends with the misuse that follows a failure. For {"ok","busy","misuse"} that is index 3
    // - 2 = 1, the busy open; for {"no_server"} it is index 0.
    const StepResult& failed = r[c.statuses.size() - (c.statuses.back() == "misuse" ? 2 : 1)];
    EXPECT_NE(failed.error.find(c.says), std::string::npos) << failed.error;
  }
  ASSERT_TRUE(idle());
  // The other client went without a command or CLOSE: it leaves no window.
  EXPECT_EQ(windows().window_count(), 0);
}

// As root, a listener owned by nobody is placed in a folder of the test's own user with mode 0700.
// The folder checks therefore pass, and only the owner of the server's socket can cause the
// refusal.
TEST_P(ClientLibrary, AServerOfAnotherUserGetsNotOneByte) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to act as another user";
  TempFolder own;
  ::chmod(own.str().c_str(), 0700);
  ForeignListener foreign(own.str() + "/VURNA");
  ASSERT_TRUE(foreign.ready());
  const auto r = run({connect_to(own.str()), open_topic()});
  EXPECT_EQ(statuses(r), (std::vector<std::string>{"unsafe", "misuse"}));
  EXPECT_NE(r[0].error.find("refused to send: the server on " + own.str() +
                            "/VURNA runs as user 65534, not as this user (0)"),
            std::string::npos)
      << r[0].error;
  // 0 and not -1: the library did connect, yet sent no byte before it hung up.
  EXPECT_EQ(foreign.bytes_received(), 0);
}

namespace {

// A listener that takes connections and never answers (a stopped or hung
// server), or with a full queue takes none.
class SilentListener {
 public:
  // With takes_connections, a backlog of 8 lets connect() succeed through the kernel's queue,
  // while accept() is never called and nothing is ever answered. Without it, the listener fills a
  // backlog of 0 with nonblocking connections of its own until connect() fails, so a client's
  // connect finds no room.
  SilentListener(const std::string& folder, bool takes_connections) {
    path_ = folder + "/VURNA";
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, takes_connections ? 8 : 0);
    if (takes_connections) return;
    // The queue of a listener that never accepts fills up.
    for (;;) {
      const int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (::connect(c, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(c);
        break;
      }
      // Each queued socket stays open in queued_, because closing it would free its place in the
      // queue.
      queued_.push_back(c);
    }
  }
  // Closes the queued connections and the listener; the socket file at path_ stays, and the test
  // unlinks it.
  ~SilentListener() {
    for (int c : queued_) ::close(c);
    ::close(fd_);
  }

 private:
  // The socket is named VURNA inside the folder, the name the client looks for in a runtime
  // folder.
  std::string path_;
  int fd_ = -1;
  std::vector<int> queued_;
};

}  // namespace

TEST_P(ClientLibrary, ATimeOutBoundsEveryWaitForAServerThatDoesNotAnswer) {
  TempFolder dir;
  ::chmod(dir.str().c_str(), 0700);
  const std::string folder = dir.str();
  {
    SilentListener silent(folder, true);
    // The kernel queues the connection, so connect succeeds; the wait for OPEN's answer is what
    // times out, and 0.25 is shown with three decimals.
    const auto r = run({{"timeout", "0.25"}, connect_to(folder), open_topic()});
    EXPECT_EQ(statuses(r), (std::vector<std::string>{"ok", "ok", "timeout"})) << all_errors(r);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].error, "VURNA did not answer at OPEN within 0.250 s");
  }
  ::unlink((folder + "/VURNA").c_str());
  {
    // The first listener's socket file was unlinked above, so this one can bind the same path.
    SilentListener full(folder, false);
    // Here connect itself times out; with no connection made, open is misuse.
    const auto r = run({{"timeout", "0.25"}, connect_to(folder), open_topic()});
    EXPECT_EQ(statuses(r), (std::vector<std::string>{"ok", "timeout", "misuse"})) << all_errors(r);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].error, "the server on " + folder + "/VURNA did not take the connection within 0.250 s");
  }
  // The real server answers within any time-out.
  const auto served = run({{"timeout", "5"}, connect_to(), open_topic(), exec("PRINT(in time)"), close_it()});
  EXPECT_EQ(statuses(served), std::vector<std::string>(5, "ok")) << all_errors(served);
}

// Instantiates every TEST_P once per language; the name generator makes the test names end in C or
// Python.
INSTANTIATE_TEST_SUITE_P(BothLanguages, ClientLibrary,
                         ::testing::Values(Language::C, Language::Python),
                         [](const auto& info) { return info.param == Language::C ? "C" : "Python"; });

using ClientPython = ServerFixture;

// Misuse raises in Python as C answers VURNA_MISUSE: exec(None) is no
// command "None".
TEST_F(ClientPython, ExecOfNoneRaisesTypeErrorAndSendsNothing) {
  // Each of the three non-string commands raises TypeError and is not sent; close then prints 0,
  // the number of commands confirmed.
  const QByteArray program =
      "import vurna_client\n"
      "c = vurna_client.connect()\n"
      "c.open()\n"
      "for bad in (None, 3, ['PAGE']):\n"
      "    try:\n"
      "        c.exec(bad)\n"
      "    except TypeError as e:\n"
      "        print('TypeError:', e)\n"
      "print(c.close())\n";
  // The program goes to python3 on standard input ("-"), and PYTHONPATH points it at this build's
  // module folder.
  const ProcessResult r = run_process(VURNA_PYTHON3, {"-"}, program, 60000, [](QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PYTHONPATH", VURNA_CLIENT_PYTHON_DIR);
    p.setProcessEnvironment(env);
  });
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out,
            "TypeError: a command must be str or bytes, not NoneType\n"
            "TypeError: a command must be str or bytes, not int\n"
            "TypeError: a command must be str or bytes, not list\n"
            "0\n");
  ASSERT_TRUE(idle());
  // The window of the conversation that received no command holds no items and no errors.
  EXPECT_EQ(window(1)->report().item_count(), 0);
  EXPECT_EQ(window(1)->report().error_count(), 0);
}

using ClientExample = ServerFixture;

// The README's C program, built as C against the installed header.
TEST_F(ClientExample, TheCProgramSendsItsReport) {
  // Runs the built example program without arguments; its one output line gives the count the
  // server confirmed.
  const ProcessResult r = run_process(VURNA_CLIENT_EXAMPLE, {});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "VURNA confirmed 3 commands\n");
  ASSERT_TRUE(idle());
  EXPECT_EQ(texts(window(1)->report()), (std::vector<std::string>{"10", "Total due"}));  // GOTOXY, PRINT
}

namespace {

// The Python program of the README's client library section, as it stands.
QByteArray readme_python_program() {
  // Finds the section heading, then the first heredoc start after it, then the line that ends the
  // heredoc. If any of the three is missing it returns an empty array, which the check on "import
  // vurna_client" in the test then rejects.
  QFile readme(QStringLiteral(VURNA_SOURCE_DIR "/README.md"));
  if (!readme.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = readme.readAll();
  const qsizetype section = text.indexOf("### The client library");
  const QByteArray start = "python3 - <<'EOF'\n";
  const qsizetype from = text.indexOf(start, section);
  const qsizetype to = text.indexOf("\nEOF\n", from);
  if (section < 0 || from < 0 || to < 0) return {};
  // Takes the text from just after the 18-byte heredoc start up to and including the newline
  // before EOF. With the start at 100 and the end match at 150, mid(118, 33) covers bytes 118
  // through 150.
  return text.mid(from + start.size(), to - from - start.size() + 1);
}

}  // namespace

TEST_F(ClientExample, TheReadmesPythonProgramSendsItsReport) {
  const QByteArray program = readme_python_program();
  ASSERT_TRUE(program.contains("import vurna_client")) << program.toStdString();
  const ProcessResult r = run_process(VURNA_PYTHON3, {"-"}, program, 60000, [](QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PYTHONPATH", VURNA_CLIENT_PYTHON_DIR);
    p.setProcessEnvironment(env);
  });
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "VURNA confirmed 3 commands\n");
  ASSERT_TRUE(idle());
  EXPECT_EQ(texts(window(1)->report()), (std::vector<std::string>{"10", "Total due"}));
}
