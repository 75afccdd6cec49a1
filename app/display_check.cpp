#include "app/display_check.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

bool platform_answers(const std::string& name) {
  if (name == "xcb") return !env("DISPLAY").empty() && x_display_answers(env("DISPLAY"));
  if (name.starts_with("wayland"))
    return !env("WAYLAND_DISPLAY").empty() && wayland_display_answers(env("WAYLAND_DISPLAY"));
  return true;  // offscreen, minimal, vnc, linuxfb, eglfs ... need no display server
}

// QT_QPA_PLATFORM is a list of platforms separated by ';', each optionally
// followed by ':' and its options; the toolkit takes the first that starts.
DisplayCheck check_named_platforms(const std::string& platforms) {
  std::stringstream list(platforms);
  std::string entry;
  while (std::getline(list, entry, ';'))
    if (platform_answers(entry.substr(0, entry.find(':')))) return {true, {}};
  return {false, "vurna: the display of QT_QPA_PLATFORM=" + platforms + " cannot be reached"};
}

}  // namespace

DisplayCheck check_display() {
  const std::string platform = env("QT_QPA_PLATFORM");
  if (!platform.empty()) return check_named_platforms(platform);
  const std::string x = env("DISPLAY"), wayland = env("WAYLAND_DISPLAY");
  if (!x.empty() && x_display_answers(x)) return {true, {}};
  if (!wayland.empty() && wayland_display_answers(wayland)) {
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
