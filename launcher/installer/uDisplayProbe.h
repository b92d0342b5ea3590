#pragma once
// Whether the installer can show its window here. Qt ends a program whose platform cannot start
// or cannot make a window (linuxfb without a framebuffer starts, then aborts at the first window),
// and a display that takes a connection and never answers holds it forever, so a child process
// of the installer program tries first.
#include <QtGlobal>
#include <optional>

namespace quillet::installer
{

// Run with this, a file descriptor and the installer's process id, the installer program is the
// probe (probeWindow()).
inline constexpr const char *kProbeArgument = "--quillet-probe-display";

// How the probe went.
enum class DisplayProbe {
    NoDisplay,  // none named: no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM
    Shown,      // its window was shown
    NotShown,   // the probe could not be started, or ended without showing its window
    Unanswered, // given up: the display did not answer, or too slowly (see ProbeWatch)
};

// Tries to show a small window from a child started from the installer program's file
// `installer` ("/proc/self/exe" in the program itself). A slow display (a busy machine, a remote
// display) gets the time it needs, up to a limit per step.
DisplayProbe probeDisplay(const char *installer);

// The probe, in the child: starts Qt's windowing, shows a small window that the window manager
// leaves alone, and tells each step on the file descriptor `argv[2]`. It ends with the installer
// (`argv[3]`).
int probeWindow(int &argc, char **argv);

// How the installer judges the probe: by its progress and the time each step takes. It looks at
// the child's main thread a few times a second; the child gets on while it reports a step, is
// woken (each answer of the display wakes it), is runnable (on a busy machine it may wait long for
// a processor) or waits for the disk. A child that has slept through every look for ten seconds,
// never woken, waits for a display that does not answer; a step that takes more than thirty
// seconds waits for one too slow to use (a display that sends a byte now and then).
class ProbeWatch
{
  public:
    // What one look saw.
    struct Look {
        bool reported = false; // a step came since the last look
        bool runnable = false; // running, runnable, or waiting for the disk
        quint64 wakings = 0;   // times it was woken or put off a processor, so far
    };
    static constexpr int kLookMs = 250;
    static constexpr int kStillLooks = 40;
    static constexpr int kStepLooks = 120;

    // Whether to give up after this look.
    bool givesUp(const Look &look);

  private:
    std::optional<quint64> wakings_;
    int stillLooks_ = 0;
    int stepLooks_ = 0;
};

} // namespace quillet::installer
