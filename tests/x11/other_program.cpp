// Another program beside the client on an X display, for the tests: a window as a desktop program
// has one (it takes the keyboard from its window manager, names itself and its process), which
// says on its standard output each key pressed in it and each property changed on its window, as
// xev says them, so a test can tell where the person's keys went.
// Usage: quillet_other_x11_program -name TITLE -geometry WxH+X+Y
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::string title = "another program";
    unsigned width = 160, height = 100;
    int x = 0, y = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "-name") == 0)
            title = argv[i + 1];
        else if (std::strcmp(argv[i], "-geometry") == 0)
            XParseGeometry(argv[i + 1], &x, &y, &width, &height);
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = KeyPressMask | KeyReleaseMask | PropertyChangeMask | ExposureMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), x, y, width, height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XSizeHints size{};
    size.flags = USPosition | USSize;
    size.x = x;
    size.y = y;
    size.width = static_cast<int>(width);
    size.height = static_cast<int>(height);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    char *name = title.data();
    XClassHint kind{name, name};
    XTextProperty text{};
    XStringListToTextProperty(&name, 1, &text);
    XSetWMProperties(display, window, &text, &text, argv, argc, &size, &hints, &kind);
    XFree(text.value);
    const auto pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &close, 1);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            KeySym symbol = NoSymbol;
            char typed[8];
            XLookupString(&event.xkey, typed, sizeof typed, &symbol, nullptr);
            const char *symbolName = XKeysymToString(symbol);
            std::printf("KeyPress event\n    keycode %u (keysym 0x%lx, %s)\n", event.xkey.keycode,
                        symbol, symbolName ? symbolName : "NoSymbol");
        } else if (event.type == KeyRelease) {
            std::printf("KeyRelease event\n");
        } else if (event.type == PropertyNotify) {
            char *atomName = XGetAtomName(display, event.xproperty.atom);
            std::printf("PropertyNotify event\n    atom 0x%lx (%s)\n", event.xproperty.atom,
                        atomName ? atomName : "?");
            XFree(atomName);
        }
        std::fflush(stdout);
    }
}
