// The service as a desktop starts and stops it: socket activation (with
// systemd-socket-activate standing in for the user manager), signals of
// systemctl stop and logout, a socket path taken by another listener or by
// something that is no socket, and no display. Whatever happens, a client
// gets an answer with a reason in a few seconds, and no VURNA that serves
// nobody holds the lock.
#include <sys/file.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <csignal>
#include <fstream>

#include "app/command_line.h"
#include "tests/support/app_harness.h"
#include "tests/reliability/service_process.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// systemd-socket-activate listening at the socket path and starting
// program for the first caller with the environment variables named.
VurnaProcess activator(const TempRuntimeDir& rt, const QString& program,
                       const QStringList& variables = {"QT_QPA_PLATFORM", "CUPS_SERVER"}) {
  QStringList args{"-l", QString::fromStdString(rt.socket()), "-E", "XDG_RUNTIME_DIR"};
  for (const QString& v : variables) args << "-E" << v;
  args << program;
  return VurnaProcess(QStringLiteral("systemd-socket-activate"), args);
}

// Whether some process holds the service's lock in the folder.
bool lock_held(const TempRuntimeDir& rt) {
  const int fd = ::open((rt.socket() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// vurna-send given at most limit_ms; a client that hangs fails the test.
ProcessResult send_within(const QStringList& args, int limit_ms = 10000) {
  QElapsedTimer clock;
  clock.start();
  ProcessResult r = run_process(send_program(), args, {}, limit_ms);
  EXPECT_TRUE(r.finished) << "vurna-send hung: " << args.join(' ').toStdString();
  EXPECT_LT(clock.elapsed(), limit_ms);
  return r;
}

}  // namespace

// systemctl stop and logout send SIGTERM, a terminal's Ctrl+C SIGINT: the
// socket and the lock go, the windows close, and the program ends by the
// signal.
TEST(ServiceDesktop, TermAndIntEndTheServerInOrder) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    TempRuntimeDir rt;
    VurnaProcess v;
    ASSERT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == v.pid(); })) << v.said().toStdString();
    ASSERT_EQ(run_send({"-c", "PRINT(a window)"}).exit_code, 0);
    ASSERT_EQ(::kill(v.pid(), sig), 0);
    EXPECT_TRUE(v.ended_by_signal()) << v.said().toStdString();
    EXPECT_FALSE(is_socket(rt.socket())) << "the socket went with the server";
    EXPECT_FALSE(lock_held(rt));
    VurnaProcess next;
    EXPECT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == next.pid(); })) << next.said().toStdString();
  }
}

// A hand-started VURNA whose socket path the service manager's socket took
// (as after enabling vurna.socket while one runs): it ends its service at
// once and frees the lock, its preview window stays, and the socket's own
// VURNA serves the next client.
TEST(ServiceDesktop, ServerWhoseSocketAnotherListenerTookEndsItsServiceAndFreesTheLock) {
  TempRuntimeDir rt;
  VurnaProcess hand;
  ASSERT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == hand.pid(); })) << hand.said().toStdString();
  ASSERT_EQ(run_send({"-c", "PRINT(stays)"}).exit_code, 0);
  ASSERT_EQ(::unlink(rt.socket().c_str()), 0);
  VurnaProcess manager = activator(rt, vurna_program());
  ASSERT_TRUE(wait_until([&] { return hand.said().contains("the service ends"); }))
      << hand.said().toStdString();
  EXPECT_FALSE(lock_held(rt));
  EXPECT_TRUE(hand.running()) << "its preview window stays";
  const ProcessResult r = send_within({"-c", "PRINT(served by the socket's own)"});
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString() << manager.said().toStdString();
  EXPECT_EQ(serving_pid(rt.socket()), manager.pid());
}

// Something that is no socket sat at the path for a moment: the server
// cannot claim its socket again, so it ends its service and frees the lock
// (it had no window: it ends), and the next VURNA serves.
TEST(ServiceDesktop, ServerThatCannotClaimItsSocketAgainEnds) {
  TempRuntimeDir rt;
  VurnaProcess v;
  ASSERT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == v.pid(); })) << v.said().toStdString();
  ASSERT_EQ(::unlink(rt.socket().c_str()), 0);
  std::ofstream(rt.socket()) << "not a socket";
  ASSERT_TRUE(wait_until([&] { return v.said().contains("cannot claim it again"); })) << v.said().toStdString();
  ::unlink(rt.socket().c_str());
  EXPECT_EQ(v.ended_with(), kExitOk);
  EXPECT_FALSE(lock_held(rt));
  VurnaProcess next;
  EXPECT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == next.pid(); })) << next.said().toStdString();
}

// A server that cannot offer the service ends with a status of its own and
// says why; vurna-send --start passes that reason on at once.
TEST(ServiceDesktop, ServerThatCannotOfferTheServiceEndsAndStartSaysWhy) {
  const std::string long_name(120, 'r');
  struct Case { const char* name; std::function<void(const TempRuntimeDir&)> spoil; const char* why; };
  const std::vector<Case> cases = {
      {"a file at the socket path", [](const TempRuntimeDir& rt) { std::ofstream(rt.socket()) << "x"; },
       "is not a socket"},
      {"a socket path too long",
       [&](const TempRuntimeDir& rt) {
         const std::string deep = rt.path() + "/" + long_name;
         ::mkdir(deep.c_str(), 0700);
         ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
       },
       "is too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempRuntimeDir rt;
    c.spoil(rt);
    VurnaProcess v;
    EXPECT_EQ(v.ended_with(), kExitNoService);
    EXPECT_TRUE(v.said().contains("cannot offer")) << v.said().toStdString();
    EXPECT_TRUE(v.said().contains(c.why)) << v.said().toStdString();
    // vurna on PATH, as on a desktop.
    const QString path = QFileInfo(vurna_program()).absolutePath() + ":" + qEnvironmentVariable("PATH");
    const ProcessResult r = run_process(send_program(), {"--start", "-c", "PAGE"}, {}, 20000, [&](QProcess& p) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("PATH", path);
      p.setProcessEnvironment(env);
    });
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 69);
    EXPECT_TRUE(r.err.contains("ended with exit status 4")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.why)) << r.err.toStdString();
  }
}

// The user manager without DISPLAY (not imported) starts vurna for a
// caller: the caller hears why, the socket stays for the next, and vurna
// is not started again and again.
TEST(ServiceDesktop, SocketActivatedVurnaWithoutDisplayAnswersNoDisplay) {
  TempRuntimeDir rt;
  VurnaProcess manager = activator(rt, vurna_program(), {"CUPS_SERVER"});
  ASSERT_TRUE(wait_until([&] { return is_socket(rt.socket()); })) << manager.said().toStdString();
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    const ProcessResult r = send_within({"-c", "PAGE"});
    EXPECT_EQ(r.exit_code, 76) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("ERROR no display: ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("DISPLAY")) << r.err.toStdString();
    EXPECT_TRUE(manager.running()) << "the socket survives";
  }
}

// The lock is held elsewhere when the service manager starts vurna: it
// shows no message box (nobody would see it), answers the caller and ends.
TEST(ServiceDesktop, SocketActivatedVurnaThatFindsTheLockHeldAnswersAndEnds) {
  TempRuntimeDir rt;
  const int lock = ::open((rt.socket() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  VurnaProcess manager = activator(rt, vurna_program());
  ASSERT_TRUE(wait_until([&] { return is_socket(rt.socket()); }));
  const ProcessResult r = send_within({"-c", "PAGE"});
  EXPECT_EQ(r.exit_code, 76) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("ERROR already served: ")) << r.err.toStdString();
  EXPECT_EQ(manager.ended_with(), kExitAlreadyServed) << manager.said().toStdString();
  ::close(lock);
}

// Socket activation, and the user closes the main window while a preview
// window stays: the process lives on with the service manager's socket,
// and every later caller is refused with the reason at once.
TEST(ServiceDesktop, SocketActivatedVurnaWithItsMainWindowClosedRefusesWithAReason) {
  TempRuntimeDir rt;
  VurnaProcess manager = activator(rt, QStringLiteral(VURNA_MAIN_CLOSED_PROGRAM));
  ASSERT_TRUE(wait_until([&] { return is_socket(rt.socket()); }));
  ASSERT_EQ(send_within({"-c", "PRINT(first)"}).exit_code, 0);
  ASSERT_TRUE(wait_until([&] { return !lock_held(rt); })) << "the main window closed";
  for (const QStringList& args : {QStringList{"-c", "PAGE"}, QStringList{"--wait", "1", "-c", "PAGE"}}) {
    const ProcessResult r = send_within(args);
    EXPECT_EQ(r.exit_code, 75) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("REFUSED service ended: its main window was closed")) << r.err.toStdString();
  }
  EXPECT_TRUE(manager.running());
}

// A stopped VURNA (SIGSTOP, a debugger, a hung X call) holds a client only
// as long as --timeout allows.
TEST(ServiceDesktop, TimeoutBoundsTheWaitForAStoppedServer) {
  TempRuntimeDir rt;
  VurnaProcess v;
  ASSERT_TRUE(wait_until([&] { return serving_pid(rt.socket()) == v.pid(); })) << v.said().toStdString();
  ASSERT_EQ(::kill(v.pid(), SIGSTOP), 0);
  const ProcessResult r = send_within({"--timeout=1", "-c", "PAGE"}, 8000);
  ::kill(v.pid(), SIGCONT);
  EXPECT_EQ(r.exit_code, 124) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("VURNA did not answer at OPEN within 1 s")) << r.err.toStdString();
}
