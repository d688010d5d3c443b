// Asks the X window whose id is the argument to close, as a window manager's close button does
// (a WM_DELETE_WINDOW message), on the display DISPLAY names. The X library is loaded at run time.
//
//   tlx_close_window WINDOW_ID
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tlx_close_window WINDOW_ID\n");
    return 2;
  }
  void* lib = dlopen("libX11.so.6", RTLD_NOW);
  if (lib == nullptr) return 1;
  auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(lib, "XOpenDisplay"));
  auto atom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(lib, "XInternAtom"));
  auto send = reinterpret_cast<decltype(&XSendEvent)>(dlsym(lib, "XSendEvent"));
  auto flush = reinterpret_cast<decltype(&XFlush)>(dlsym(lib, "XFlush"));
  auto close = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(lib, "XCloseDisplay"));
  if (open == nullptr || atom == nullptr || send == nullptr || flush == nullptr || close == nullptr) return 1;
  Display* display = open(nullptr);
  if (display == nullptr) return 1;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  e.xclient.message_type = atom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(atom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  send(display, e.xclient.window, False, NoEventMask, &e);
  flush(display);
  close(display);
  return 0;
}
