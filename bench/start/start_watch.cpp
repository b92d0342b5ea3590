// Times a program's start as the user sees it: from the fork to the first top-level window being
// mapped on the X display, then asks that window to close (and kills the program if it will not).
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
        if (type == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(ev);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            if (!map->override_redirect) {
                std::printf("%.1f\n", ms);
                std::fflush(stdout);
                askToClose(c, map->window);
                std::free(ev);
                break;
            }
        }
        std::free(ev);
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
