#pragma once
// Whether the installer can show its window here. Qt ends a program whose platform cannot start
// or cannot make a window (linuxfb without a framebuffer starts, then aborts at the first window),
// and a display that takes a connection and never answers holds it forever, so a child process
// of the installer program tries first.
#include <QtGlobal>
#include <optional>

namespace quillet::installer
{

// Run with this and a file descriptor, the installer program is the probe (probeWindow()).
inline constexpr const char *kProbeArgument = "--quillet-probe-display";

// Whether a window can be shown: a child started from this program's file shows a small window
// and ends well. A slow display (a busy machine, a remote display) gets the time it needs: the
// child is given up on only once it has waited for its display a long while without being
// answered (see ProbeWatch). False at once without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM.
bool windowCanBeShown(const char *program);

// The probe, in the child: starts Qt's windowing, shows a small window that the window manager
// leaves alone, and tells each step on the file descriptor `argv[2]`.
int probeWindow(int &argc, char **argv);

// How the installer judges the probe: by its progress, never by the time it takes in all. It
// looks at the child's main thread a few times a second; the child gets on while it reports a
// step, uses processor time, is runnable (on a busy machine it may wait long for a processor)
// or waits for the disk. Only a child that has slept through every look for ten seconds, using no
// processor time, is waiting for a display that does not answer.
class ProbeWatch
{
  public:
    // What one look saw.
    struct Look {
        bool reported = false;     // a step came since the last look
        bool runnable = false;     // running, runnable, or waiting for the disk
        quint64 processorTime = 0; // used so far
    };
    static constexpr int kLookMs = 250;
    static constexpr int kStillLooks = 40;

    // Whether to give up after this look.
    bool givesUp(const Look &look);

  private:
    std::optional<quint64> processorTime_;
    int stillLooks_ = 0;
};

} // namespace quillet::installer
