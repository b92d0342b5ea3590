// Times a program's start as the user sees it: from the fork to its first window being mapped on
// the X display (its own, as it says by _NET_WM_PID, wherever a window manager puts it; not a
// window mapped past the window manager), then asks that window to close (and kills the program if
// it will not).
// Usage: quillet_start_watch [--fresh-home] program [arguments...]
// Prints the start time in milliseconds on one line. --fresh-home runs the program with an empty
// HOME of its own (and no XDG folders set), removed afterwards.
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

void askToClose(xcb_connection_t *c, xcb_window_t window)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = atom(c, "WM_PROTOCOLS");
    ev.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The window is the program's, not a window manager's frame around it.
bool madeBy(xcb_connection_t *c, xcb_window_t window, pid_t program)
{
    const Reply<xcb_get_property_reply_t> pid(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr),
        &std::free);
    return pid && xcb_get_property_value_length(pid.get()) == 4 &&
           *static_cast<const uint32_t *>(xcb_get_property_value(pid.get())) ==
               static_cast<uint32_t>(program);
}

// Follows a window made on the root window wherever a window manager puts it (its map is then
// told to it, not to the root); whether it is mapped already.
bool follow(xcb_connection_t *c, xcb_window_t window)
{
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
        &std::free);
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

// Waits up to `ms` for the child to end; kills it when it does not.
void reap(pid_t child, int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        usleep(10'000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    bool freshHome = false;
    if (first < argc && std::strcmp(argv[first], "--fresh-home") == 0) {
        freshHome = true;
        ++first;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--fresh-home] program [arguments...]\n", argv[0]);
        return 2;
    }
    std::string home;
    if (freshHome) {
        char pattern[] = "/tmp/quillet-start-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            return 1;
        }
        home = pattern;
    }

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so the root's event mask is in force before the program starts.
    if (xcb_generic_error_t *e = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask))) {
        std::fprintf(stderr, "cannot watch the root window (%d)\n", e->error_code);
        return 1;
    }

    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        if (freshHome) {
            setenv("HOME", home.c_str(), 1);
            for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME",
                                     "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
                unsetenv(name);
        }
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }

    int status = 0;
    while (xcb_generic_event_t *ev = xcb_wait_for_event(c)) {
        const uint8_t type = ev->response_type & 0x7F;
        xcb_window_t mapped = XCB_NONE;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *made = reinterpret_cast<const xcb_create_notify_event_t *>(ev);
            if (!made->override_redirect && follow(c, made->window))
                mapped = made->window;
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(ev);
            if (!map->override_redirect)
                mapped = map->window;
        }
        std::free(ev);
        if (mapped != XCB_NONE && madeBy(c, mapped, child)) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            std::printf("%.1f\n", ms);
            std::fflush(stdout);
            askToClose(c, mapped);
            break;
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before showing a window\n", argv[first]);
            return 1;
        }
    }
    reap(child, 3000);
    xcb_disconnect(c);
    if (freshHome)
        std::filesystem::remove_all(home);
    return 0;
}
