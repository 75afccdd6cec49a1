#include "app/display_check.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace vurna {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Asks the X server itself through the X client library the toolkit loads
// too, so that a missing server and a refused authorisation both count.
bool x_display_answers(const std::string& display) {
  void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb == nullptr) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
  auto has_error = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
  bool ok = false;
  if (connect != nullptr && has_error != nullptr && disconnect != nullptr) {
    void* c = connect(display.c_str(), nullptr);
    ok = c != nullptr && has_error(c) == 0;
    if (c != nullptr) disconnect(c);
  }
  ::dlclose(xcb);
  return ok;
}

bool wayland_display_answers(const std::string& display) {
  const std::string path = display.starts_with('/') ? display : env("XDG_RUNTIME_DIR") + "/" + display;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Whether the toolkit has the platform plugin for Wayland: without it,
// asking for the platform aborts the program inside the toolkit. The
// plugins sit in platforms/ below QT_PLUGIN_PATH's folders and the
// toolkit's own.
bool wayland_plugin_present() {
  std::vector<std::string> roots;
  std::stringstream list(env("QT_PLUGIN_PATH"));
  for (std::string root; std::getline(list, root, ':');)
    if (!root.empty()) roots.push_back(root);
  roots.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
  for (const std::string& root : roots) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/platforms", ec))
      if (entry.path().filename().string().starts_with("libqwayland")) return true;
  }
  return false;
}

bool wayland_answers() {
  return !env("WAYLAND_DISPLAY").empty() && wayland_display_answers(env("WAYLAND_DISPLAY")) &&
         wayland_plugin_present();
}

bool platform_answers(const std::string& name) {
  if (name == "xcb") return !env("DISPLAY").empty() && x_display_answers(env("DISPLAY"));
  if (name.starts_with("wayland")) return wayland_answers();
  return true;  // offscreen, minimal, vnc, linuxfb, eglfs ... need no display server
}

constexpr const char* kNoWaylandPlugin =
    "the toolkit's Wayland platform plugin is not installed (install qt6-wayland)";

// QT_QPA_PLATFORM is a list of platforms separated by ';', each optionally
// followed by ':' and its options; the toolkit takes the first that starts.
// A Wayland session's list that the toolkit cannot start falls back to the
// session's XWayland display when it answers.
DisplayCheck check_named_platforms(const std::string& platforms) {
  std::stringstream list(platforms);
  std::string entry;
  bool wayland_asked = false;
  while (std::getline(list, entry, ';')) {
    const std::string name = entry.substr(0, entry.find(':'));
    if (platform_answers(name)) return {true, {}};
    wayland_asked = wayland_asked || name.starts_with("wayland");
  }
  if (wayland_asked && platform_answers("xcb")) {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return {true, {}};
  }
  const bool plugin_missing = wayland_asked && !env("WAYLAND_DISPLAY").empty() &&
                              wayland_display_answers(env("WAYLAND_DISPLAY")) &&
                              !wayland_plugin_present();
  return {false, "vurna: the display of QT_QPA_PLATFORM=" + platforms + " cannot be reached" +
                     (plugin_missing ? std::string(": ") + kNoWaylandPlugin : std::string())};
}

}  // namespace

DisplayCheck check_display() {
  const std::string platform = env("QT_QPA_PLATFORM");
  if (!platform.empty()) return check_named_platforms(platform);
  const std::string x = env("DISPLAY"), wayland = env("WAYLAND_DISPLAY");
  if (!x.empty() && x_display_answers(x)) return {true, {}};
  if (!wayland.empty() && wayland_display_answers(wayland)) {
    if (!wayland_plugin_present())
      return {false, "vurna: the Wayland display WAYLAND_DISPLAY=" + wayland + " answers, but " +
                         kNoWaylandPlugin + ", and no X display answers either"};
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    return {true, {}};
  }
  if (x.empty() && wayland.empty())
    return {false, "vurna: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "for headless use run vurna-render (see vurna-render --help)"};
  std::string names;
  if (!x.empty()) names = "DISPLAY=" + x;
  if (!wayland.empty()) names += (names.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + wayland);
  return {false, "vurna: cannot reach the display (" + names +
                     "); for headless use run vurna-render (see vurna-render --help)"};
}

}  // namespace vurna
