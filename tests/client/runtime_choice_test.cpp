// Where a client looks for VURNA: the C library and the Python module pick
// the folder the server picks, and say why they passed over
// $XDG_RUNTIME_DIR.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "wire/runtime_folder.h"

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
  char templ[] = "/tmp/vurna-choice-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const std::string base = templ;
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
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

// The login manager's /run/user/<uid>, made here for the user when it is
// missing and this may make it (root): taken without the variable.
TEST(RuntimeFolder, WithoutTheVariableTheLoginManagersFolderServes) {
  Environment keep;
  const std::string login = "/run/user/" + std::to_string(::getuid());
  if (::access(login.c_str(), F_OK) == 0) GTEST_SKIP() << login << " exists; it is not touched";
  if (::mkdir(login.c_str(), 0700) != 0) GTEST_SKIP() << "cannot make " << login;
  ::unsetenv("XDG_RUNTIME_DIR");
  const FolderChoice in_c = choose_runtime_folder();
  const FolderChoice in_python = python_choice();
  ::chmod(login.c_str(), 0777);
  const FolderChoice open_c = choose_runtime_folder();
  const FolderChoice open_python = python_choice();
  ::rmdir(login.c_str());
  EXPECT_EQ(in_c.folder, login);
  EXPECT_EQ(in_c.passed_over, "");
  EXPECT_EQ(in_python.folder, login);
  EXPECT_EQ(in_python.passed_over, "");
  const std::string why = "XDG_RUNTIME_DIR is unset and the runtime folder " + login +
                          " can be written by others (mode 0777)";
  EXPECT_EQ(open_c.passed_over, why);
  EXPECT_EQ(open_python.passed_over, why);
}
