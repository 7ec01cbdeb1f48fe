// Asks a window to close, as a window manager's close button does: the WM_DELETE_WINDOW
// message of the WM_PROTOCOLS the window takes part in. The end-to-end scripts have no
// window manager, and xdotool only destroys a window or kills its client.
// Usage: zorpclose WINDOW_ID (decimal, as xdotool prints it). Exit status 0 once the X
// server has the message, 1 when it cannot be sent, 2 on a usage error.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorpclose WINDOW_ID\n");
        return 2;
    }
    char *end = nullptr;
    const unsigned long window = std::strtoul(argv[1], &end, 0);
    if (!*argv[1] || *end) {
        std::fprintf(stderr, "zorpclose: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "zorpclose: cannot open the display\n");
        return 1;
    }
    XEvent message = {};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &message);
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
