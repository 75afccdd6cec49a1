/*
 * Reads the X server's current pointer image through the XFixes extension, so tests can check the
 * cursor actually shown; has_xfixes tells whether the server offers that extension, and
 * server_pointer copies the size, hot spot and ARGB pixels into a ServerPointer.
 */
#include "tests/preview/x11_cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace vurna::test {

bool has_xfixes(void* display) {
  int event_base = 0, error_base = 0;
  return XFixesQueryExtension(static_cast<Display*>(display), &event_base, &error_base);
}

bool server_pointer(void* display, ServerPointer& out) {
  auto* d = static_cast<Display*>(display);
  // XSync first sends any queued requests, so a cursor change already made is in the image read
  // back.
  XSync(d, False);
  XFixesCursorImage* c = XFixesGetCursorImage(d);
  if (!c) return false;
  out.width = c->width;
  out.height = c->height;
  out.xhot = c->xhot;
  out.yhot = c->yhot;
  out.argb.resize(static_cast<size_t>(c->width) * c->height);
  // XFixes gives each pixel as an unsigned long holding one ARGB value, narrowed here to 32 bits.
  for (size_t i = 0; i < out.argb.size(); ++i) out.argb[i] = static_cast<uint32_t>(c->pixels[i]);
  XFree(c);
  return true;
}

}  // namespace vurna::test
