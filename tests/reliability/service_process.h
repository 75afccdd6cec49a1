// A vurna process of its own for the service tests, and who serves a
// socket.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>
#include <functional>
#include <string>

#include "tests/support/app_harness.h"
#include "wire/service_socket.h"

namespace vurna::test {

// The process that listens on the socket, by the credentials the kernel
// records for it; 0 when nobody listens there.
inline pid_t serving_pid(const std::string& socket_path) {
  const int fd = service::connect_to(socket_path);
  if (fd < 0) return 0;
  ucred cred{};
  socklen_t len = sizeof cred;
  const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
  ::close(fd);
  return known ? cred.pid : 0;
}

// vurna in server mode as a process of its own (or a program that starts
// it). Its standard error is a terminal, as when started from a shell, so
// that it says things there and shows no message box.
class VurnaProcess {
 public:
  explicit VurnaProcess(const QString& program = vurna_program(), const QStringList& args = {},
                        const std::function<void()>& in_child = {},
                        const std::function<void(QProcess&)>& setup = {}) {
    if (setup) setup(p_);
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) == 0) {
      ::fcntl(master_, F_SETFL, O_NONBLOCK);
      p_.setStandardErrorFile(QString::fromLocal8Bit(::ttyname(slave)));
    }
    if (in_child) p_.setChildProcessModifier(in_child);
    p_.start(program, args);
    p_.waitForStarted(10000);
    if (slave >= 0) ::close(slave);
  }
  ~VurnaProcess() {
    kill();
    if (master_ >= 0) ::close(master_);
  }
  pid_t pid() const { return static_cast<pid_t>(p_.processId()); }
  // Everything it has said on standard error so far.
  const QString& said() {
    char buf[4096];
    ssize_t n;
    while (master_ >= 0 && (n = ::read(master_, buf, sizeof buf)) > 0)
      err_ += QString::fromUtf8(buf, static_cast<qsizetype>(n));
    return err_;
  }
  bool running() const { return p_.state() == QProcess::Running; }
  // The exit status once it has ended by itself; -1 while it runs.
  int ended_with() {
    if (!wait_until([&] { return !running(); })) return -1;
    return p_.exitStatus() == QProcess::NormalExit ? p_.exitCode() : -1;
  }
  // True once it has ended by a signal.
  bool ended_by_signal() {
    return wait_until([&] { return !running(); }) && p_.exitStatus() == QProcess::CrashExit;
  }
  void kill() {
    if (p_.state() == QProcess::NotRunning) return;
    ::kill(pid(), SIGKILL);
    p_.waitForFinished(10000);
  }

 private:
  QProcess p_;
  QString err_;
  int master_ = -1;
};

inline bool is_socket(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace vurna::test
