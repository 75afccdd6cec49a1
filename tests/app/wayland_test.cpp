// vurna on a Wayland display: a headless weston in the test's own runtime
// folder. With the toolkit's Wayland plugin vurna serves there; with the
// plugin out of the toolkit's reach (a qt6.conf beside a copy of the
// program names a plugin folder without it, which the toolkit reads only
// once it starts) vurna never aborts: it says so and ends with status 2.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <filesystem>

#include "app/command_line.h"
#include "tests/support/app_harness.h"

using namespace vurna;
using namespace vurna::test;

namespace {

constexpr const char* kSocketName = "wayland-vurna-test";

// A headless weston serving in folder; ends with the object.
class HeadlessWeston {
 public:
  explicit HeadlessWeston(const QString& folder) : folder_(folder) {
    const QString weston = QStandardPaths::findExecutable("weston");
    if (weston.isEmpty()) {
      why_not_ = "weston is not installed (./dev deps installs it)";
      return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"}) env.remove(name);
    env.insert("XDG_RUNTIME_DIR", folder);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(weston, {"--backend=headless-backend.so", QString("--socket=") + kSocketName,
                            "--idle-time=0", "--no-config"});
    const QString socket = folder + "/" + kSocketName;
    if (!process_.waitForStarted(10000) ||
        !wait_until([&] { return QFileInfo::exists(socket) || process_.state() != QProcess::Running; },
                    15000) ||
        !QFileInfo::exists(socket))
      why_not_ = "weston did not start here: " + QString::fromLocal8Bit(process_.readAll()).trimmed();
  }
  ~HeadlessWeston() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  // Why the compositor does not serve; "" when it does.
  const QString& why_not() const { return why_not_; }

 private:
  QString folder_;
  QProcess process_;
  QString why_not_;
};

// The environment of a Wayland session without XWayland, the runtime
// folder being the test's own.
QProcessEnvironment wayland_session(const QString& folder) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET"}) env.remove(name);
  env.insert("XDG_RUNTIME_DIR", folder);
  env.insert("WAYLAND_DISPLAY", kSocketName);
  env.insert("CUPS_SERVER", "/nonexistent/vurna-no-spooler.sock");
  return env;
}

// A copy of vurna whose qt6.conf gives the toolkit a plugin folder with
// every plugin of the toolkit's own but the Wayland platforms.
QString program_without_wayland_plugin(const QString& folder) {
  namespace fs = std::filesystem;
  const fs::path root = folder.toStdString();
  const fs::path plugins = root / "plugins";
  const fs::path own = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
  fs::create_directories(plugins / "platforms");
  for (const auto& entry : fs::directory_iterator(own)) {
    if (entry.path().filename() != "platforms") {
      fs::create_directory_symlink(entry.path(), plugins / entry.path().filename());
      continue;
    }
    for (const auto& plugin : fs::directory_iterator(entry.path()))
      if (!plugin.path().filename().string().starts_with("libqwayland"))
        fs::create_symlink(plugin.path(), plugins / "platforms" / plugin.path().filename());
  }
  fs::create_directories(root / "bin");
  const fs::path program = root / "bin" / "vurna";
  fs::copy_file(vurna_program().toStdString(), program);
  QFile conf(QString::fromStdString((root / "bin" / "qt6.conf").string()));
  if (!conf.open(QIODevice::WriteOnly)) return {};
  conf.write(("[Paths]\nPlugins=" + plugins.string() + "\n").c_str());
  return QString::fromStdString(program.string());
}

}  // namespace

TEST(VurnaOnWayland, ServesOnWestonAndWithoutThePluginSaysSoInsteadOfAborting) {
  TempRuntimeDir rt;
  const QString folder = QString::fromStdString(rt.path());
  HeadlessWeston weston(folder);
  if (!weston.why_not().isEmpty()) GTEST_SKIP() << weston.why_not().toStdString();
  const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
  if (QDir(platforms).entryList({"libqwayland*"}).isEmpty())
    GTEST_SKIP() << "the toolkit's Wayland plugin is not installed (qt6-wayland)";
  const QProcessEnvironment env = wayland_session(folder);
  const auto with_env = [&](QProcess& p) { p.setProcessEnvironment(env); };

  // With the plugin: vurna serves on the Wayland display, and a report
  // goes to window 1.
  {
    QProcess vurna;
    vurna.setProcessEnvironment(env);
    vurna.start(vurna_program(), {});
    ASSERT_TRUE(vurna.waitForStarted(10000));
    const bool serving = wait_until(
        [&] { return QFileInfo::exists(folder + "/VURNA") || vurna.state() != QProcess::Running; }, 30000);
    ASSERT_TRUE(serving && vurna.state() == QProcess::Running)
        << vurna.readAllStandardError().toStdString();
    const ProcessResult sent =
        run_process(send_program(), {"--print-window", "-c", "PRINT(on Wayland)"}, {}, 30000, with_env);
    EXPECT_EQ(sent.exit_code, 0) << sent.err.toStdString();
    EXPECT_EQ(sent.out, "1\n");
    ::kill(static_cast<pid_t>(vurna.processId()), SIGTERM);
    ASSERT_TRUE(vurna.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(vurna.readAllStandardError());
    EXPECT_FALSE(err.contains("abort", Qt::CaseInsensitive)) << err.toStdString();
    EXPECT_EQ(vurna.exitStatus(), QProcess::CrashExit) << "ends by the signal that asked it to";
  }

  // Without it, where the display check cannot see it gone: one word and
  // status 2, for a report on the command line and for server mode.
  TempFolder copy("vurna-noplugin");
  const QString program = program_without_wayland_plugin(QString::fromStdString(copy.str()));
  ASSERT_FALSE(program.isEmpty());
  for (const QStringList& args : {QStringList{}, QStringList{"JOB1.VRN/D"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const ProcessResult r = run_process(program, args, {}, 30000, with_env);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, kExitNoDisplay) << "no abort: " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("vurna: the toolkit could not start the window system's platform "
                               "QT_QPA_PLATFORM=wayland"))
        << r.err.toStdString();
  }
}
