#pragma once
// Whether the installer can show its window here. Qt ends a program whose platform cannot start
// or cannot make a window (linuxfb without a framebuffer starts, then aborts at the first window),
// and a display that takes a connection and never answers holds it forever, so a child process
// of the installer program tries first.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <map>
#include <optional>
#include <sys/types.h>
#include <time.h>
#include <utility>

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

// How the installer judges the probe: by its progress and by how long it waits on the display.
// It looks at the child's threads a few times a second; the child gets on while it reports a
// step, is woken (each answer of the display wakes it), is runnable or waits for the disk. What
// counts against a step is only the time the child slept: not the time its threads ran or waited
// for a processor (on a busy machine a child may wait long for one, the display answering all the
// while). A child that has slept through every look for ten seconds, never woken, waits for a
// display that does not answer; one that has slept thirty seconds in all since its last step
// waits for one too slow to use (a display that sends a byte now and then), or for a disk or
// file system that does not answer; one that has run thirty seconds on a processor since its last
// step does not get on either.
class ProbeWatch
{
  public:
    // What one look saw.
    struct Look {
        bool reported = false;    // a step came since the last look
        bool onProcessor = false; // a thread runs or waits for a processor
        bool onDisk = false;      // a thread waits for the disk
        quint64 wakings = 0;      // times its threads were woken or put off a processor, so far
        std::chrono::nanoseconds at{}; // when, on a steady clock
        // The time its threads ran or waited for a processor, so far; nullopt where the system
        // does not say, when all its time counts as slept.
        std::optional<std::chrono::nanoseconds> scheduled;
        std::optional<std::chrono::nanoseconds> ran; // of that, the time its threads ran
    };
    static constexpr int kLookMs = 250;
    static constexpr int kStillLooks = 40;
    static constexpr int kStepLooks = 120; // the sleep a step may take, in looks' time

    // Watches a child started at `start` (on the clock of Look::at).
    explicit ProbeWatch(std::chrono::nanoseconds start) : stepAt_(start) {}

    // Whether to give up after this look.
    bool givesUp(const Look &look);

  private:
    std::optional<quint64> wakings_;
    int stillLooks_ = 0;
    std::chrono::nanoseconds stepAt_;          // when the last step came
    std::chrono::nanoseconds stepScheduled_{}; // Look::scheduled then
    std::chrono::nanoseconds stepRan_{};       // Look::ran then
};

// Reaps the probe's ended or killed child without waiting for it: a child killed while the
// kernel holds it (waiting for a disk or a network file system) ends only when the kernel lets it
// go, and the installer goes on meanwhile. `startReaper` starts a thread that waits for it then;
// where no thread can start (std::thread throws), the child is left to init, which reaps it once
// the installer has ended.
void reapInThread(pid_t child);
void reapProbe(pid_t child, void (*startReaper)(pid_t) = reapInThread);

// What the installer sees of its probe's child at each look, from /proc, over the child's
// threads: whether one is runnable or waits for the disk, how often they were woken so far (a
// thread waiting on a slow display runs for moments too short for the clock ticks of its
// processor time, but each answer wakes it), and the time they ran or waited for a processor
// (schedstat). A thread that has ended keeps the time it had: the time it ran in full (the
// process's clock), its wait as last seen. Where none of that can be read, only whether a step
// came.
class ProbeLooks
{
  public:
    explicit ProbeLooks(pid_t child);
    ProbeWatch::Look look(bool reported, std::chrono::nanoseconds at);

  private:
    static void read(const QByteArray &status, ProbeWatch::Look *look);

    QString tasks_;                         // the child's /proc/<pid>/task/
    std::optional<clockid_t> processClock_; // the processor time of all its threads, ended too
    // By thread, as last seen: the time it ran, and the time it waited for a processor.
    std::map<int, std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds>> scheduled_;
};

} // namespace quillet::installer
