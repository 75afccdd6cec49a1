// Where a client looks for VURNA: the C library and the Python module pick
// the folder the server picks, and say why they passed over
// $XDG_RUNTIME_DIR.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "wire/runtime_folder.h"
#include "tests/support/temp_folder.h"

using vurna::service::choose_runtime_folder;
using vurna::service::FolderChoice;

namespace {

// The Python module's choice under the environment of this process.
FolderChoice python_choice() {
  FILE* p = ::popen(VURNA_PYTHON3 " -c 'import vurna_client; print(*vurna_client.choose_runtime_folder(), sep=\"\\n\")'",
                    "r");
  std::string out;
  char buf[512];
  size_t n = 0;
  while (p != nullptr && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p != nullptr) ::pclose(p);
  const size_t lf = out.find('\n');
  if (lf == std::string::npos) return {"python failed: " + out, ""};
  std::string why = out.substr(lf + 1);
  if (!why.empty() && why.back() == '\n') why.pop_back();
  return {out.substr(0, lf), why};
}

class Environment {
 public:
  Environment() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old != nullptr) old_ = old;
    had_ = old != nullptr;
    ::setenv("PYTHONPATH", VURNA_CLIENT_PYTHON_DIR, 1);
  }
  ~Environment() {
    if (had_) ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST(RuntimeFolder, TheServersRuleInBothLanguages) {
  Environment keep;
  const vurna::test::TempFolder folder("vurna-choice");
  const std::string base = folder.str();
  const std::string own = base + "/own", open = base + "/open", link = base + "/link";
  ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0757), 0);
  ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
  const std::string fallback = "/tmp/vurna-" + std::to_string(::getuid());
  struct Case {
    const char* name;
    std::optional<std::string> xdg;  // nullopt: unset
    std::string folder;
    std::string why;
  };
  // Without the variable (cron, sudo, ssh) the login manager's folder is
  // looked at, and the fallback says so.
  const std::string login = "/run/user/" + std::to_string(::getuid());
  const bool login_missing = ::access(login.c_str(), F_OK) != 0;
  const std::string not_there =
      "XDG_RUNTIME_DIR is unset and the runtime folder " + login + ": No such file or directory";
  const std::vector<Case> cases = {
      {"unset", std::nullopt, login_missing ? fallback : login, login_missing ? not_there : ""},
      {"empty", "", login_missing ? fallback : login, login_missing ? not_there : ""},
      {"a folder of the user's own", own, own, ""},
      {"the same with a trailing slash", own + "/", own, ""},
      {"others can write to it", open, fallback,
       "the runtime folder " + open + " can be written by others (mode 0757)"},
      {"a symbolic link", link, fallback, "the runtime folder " + link + " is a symbolic link"},
      {"missing", "/nonexistent/run", fallback,
       "the runtime folder /nonexistent/run: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.xdg) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", c.xdg->c_str(), 1);
    // The server and the C library choose by the one rule of the wire module.
    const FolderChoice in_c = choose_runtime_folder();
    EXPECT_EQ(in_c.folder, c.folder);
    EXPECT_EQ(in_c.passed_over, c.why);
    const FolderChoice in_python = python_choice();
    EXPECT_EQ(in_python.folder, c.folder);
    EXPECT_EQ(in_python.passed_over, c.why);
  }
}

// The login manager's /run/user/<uid>, taken without the variable. It is
// made in a mount namespace of a child's own (root only), on a private
// /run/user, so that neither the machine's folder nor the other tests that
// run meanwhile ever see it.
TEST(RuntimeFolder, WithoutTheVariableTheLoginManagersFolderServes) {
  Environment keep;
  const std::string login = "/run/user/" + std::to_string(::getuid());
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    // Exit 2: no private namespace can be had here.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        (::mkdir("/run/user", 0755) != 0 && errno != EEXIST) ||
        ::mount("tmpfs", "/run/user", "tmpfs", 0, "mode=0755") != 0 || ::mkdir(login.c_str(), 0700) != 0)
      ::_exit(2);
    ::unsetenv("XDG_RUNTIME_DIR");
    const FolderChoice in_c = choose_runtime_folder();
    const FolderChoice in_python = python_choice();
    ::chmod(login.c_str(), 0777);
    const FolderChoice open_c = choose_runtime_folder();
    const FolderChoice open_python = python_choice();
    std::string text;
    for (const FolderChoice* c : {&in_c, &in_python, &open_c, &open_python})
      text += c->folder + "\n" + c->passed_over + "\n";
    const bool written = ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(out[1]);
  std::string text;
  char buf[1024];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no private mount namespace here (needs root)";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> lines;
  for (size_t from = 0, lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
    lines.push_back(text.substr(from, lf - from));
  ASSERT_EQ(lines.size(), 8u) << text;
  const std::string why = "XDG_RUNTIME_DIR is unset and the runtime folder " + login +
                          " can be written by others (mode 0777)";
  EXPECT_EQ(lines[0], login) << "C, the folder of the user's own";
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], login) << "Python, the folder of the user's own";
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[5], why) << "C, the folder others can write";
  EXPECT_EQ(lines[7], why) << "Python, the folder others can write";
}
