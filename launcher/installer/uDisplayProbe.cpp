#include "launcher/installer/uDisplayProbe.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace quillet::installer
{

namespace
{

std::chrono::nanoseconds now()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

// Runs the probe: its steps come on a pipe, which also tells when it has ended. Its messages
// would only confuse: they go nowhere.
pid_t startProbe(const char *installer, int *steps)
{
    const QByteArray parent = QByteArray::number(::getpid());
    int pipeEnds[2];
    // The child's end is inherited: nothing else is started meanwhile.
    if (::pipe(pipeEnds) != 0)
        return -1;
    ::fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    const QByteArray fd = QByteArray::number(pipeEnds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *const argv[] = {const_cast<char *>(installer), const_cast<char *>(kProbeArgument),
                          const_cast<char *>(fd.constData()),
                          const_cast<char *>(parent.constData()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, installer, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return -1;
    }
    *steps = pipeEnds[0];
    return child;
}

} // namespace

void reapInThread(pid_t child)
{
    std::thread([child] {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void reapProbe(pid_t child, void (*startReaper)(pid_t))
{
    pid_t reaped = 0;
    while ((reaped = ::waitpid(child, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (reaped != 0)
        return;
    try {
        startReaper(child);
    } catch (const std::exception &) {
        // No thread to spare: the child stays until the installer ends, and init reaps it then.
    }
}

ProbeLooks::ProbeLooks(pid_t child) : tasks_(QStringLiteral("/proc/%1/task/").arg(child))
{
    if (clockid_t clock; ::clock_getcpuclockid(child, &clock) == 0)
        processClock_ = clock;
}

ProbeWatch::Look ProbeLooks::look(bool reported, std::chrono::nanoseconds at)
{
    ProbeWatch::Look look;
    look.reported = reported;
    look.at = at;
    bool timed = false;
    for (const QString &thread : QDir(tasks_).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks_ + thread + QStringLiteral("/status"));
        if (status.open(QIODevice::ReadOnly))
            read(status.readAll(), &look);
        QFile times(tasks_ + thread + QStringLiteral("/schedstat"));
        if (!times.open(QIODevice::ReadOnly))
            continue;
        // "run-ns run-queue-wait-ns timeslices"
        const QList<QByteArray> fields = times.readAll().split(' ');
        if (fields.size() < 2)
            continue;
        scheduled_[thread.toInt()] = {std::chrono::nanoseconds(fields[0].toLongLong()),
                                      std::chrono::nanoseconds(fields[1].toLongLong())};
        timed = true;
    }
    if (timed) {
        // A thread that has ended keeps what it was last seen with. The time it ran after that
        // look (all of it, had it come and gone between two) is in the process's own clock,
        // which counts every thread it had; its wait for a processor since then is not kept by
        // the system.
        std::chrono::nanoseconds ran{};
        std::chrono::nanoseconds waited{};
        for (const auto &[thread, times] : scheduled_) {
            ran += times.first;
            waited += times.second;
        }
        timespec clock{};
        if (processClock_ && ::clock_gettime(*processClock_, &clock) == 0)
            ran = std::max(ran, std::chrono::seconds(clock.tv_sec) +
                                    std::chrono::nanoseconds(clock.tv_nsec));
        look.ran = ran;
        look.scheduled = ran + waited;
    }
    return look;
}

void ProbeLooks::read(const QByteArray &status, ProbeWatch::Look *look)
{
    for (const QByteArray &line : status.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "State") {
            look->onProcessor |= value.startsWith('R');
            look->onDisk |= value.startsWith('D');
        } else if (name == "voluntary_ctxt_switches" || name == "nonvoluntary_ctxt_switches") {
            look->wakings += value.toULongLong();
        }
    }
}

bool ProbeWatch::givesUp(const Look &look)
{
    const bool still =
        !look.reported && !look.onProcessor && !look.onDisk && wakings_ == look.wakings;
    wakings_ = look.wakings;
    stillLooks_ = still ? stillLooks_ + 1 : 0;
    const std::chrono::nanoseconds scheduled = look.scheduled.value_or(stepScheduled_);
    const std::chrono::nanoseconds ran = look.ran.value_or(stepRan_);
    if (look.reported) {
        stepAt_ = look.at;
        stepScheduled_ = scheduled;
        stepRan_ = ran;
    }
    const auto slept = look.at - stepAt_ - (scheduled - stepScheduled_);
    constexpr auto stepLimit = std::chrono::milliseconds(kStepLooks * kLookMs);
    // A thread waiting for a processor has its wait counted once it gets one: until then its
    // time is not taken for sleep.
    const bool waitUncounted = look.onProcessor && look.scheduled;
    // A child that keeps a processor busy as long without a step does not get on either.
    return stillLooks_ >= kStillLooks || (!waitUncounted && slept >= stepLimit) ||
           ran - stepRan_ >= stepLimit;
}

DisplayProbe probeDisplay(const char *installer)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return DisplayProbe::NoDisplay;
    int steps = -1;
    const pid_t child = startProbe(installer, &steps);
    if (child < 0)
        return DisplayProbe::NotShown;
    DisplayProbe verdict = DisplayProbe::NotShown;
    ProbeWatch watch(now());
    ProbeLooks looks(child);
    for (;;) {
        pollfd ready{steps, POLLIN, 0};
        const int events = ::poll(&ready, 1, ProbeWatch::kLookMs);
        char step[16];
        ssize_t n = 0;
        if (events > 0) {
            n = ::read(steps, step, sizeof step);
            if (n == 0)
                break; // the child has ended
        }
        // Once its window was shown the child has done its part: how it ends is no matter.
        if (n > 0 && std::memchr(step, 'w', static_cast<size_t>(n))) {
            verdict = DisplayProbe::Shown;
            ::kill(child, SIGKILL);
            break;
        }
        if (watch.givesUp(looks.look(n > 0, now()))) {
            verdict = DisplayProbe::Unanswered;
            ::kill(child, SIGKILL);
            break;
        }
    }
    ::close(steps);
    reapProbe(child);
    return verdict;
}

int probeWindow(int &argc, char **argv)
{
    // Ends with the installer, which may have been ended before it could end the probe.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != std::atoi(argv[3]))
        return 1;
    const int steps = std::atoi(argv[2]);
    ::fcntl(steps, F_SETFD, FD_CLOEXEC);
    const auto step = [steps](char what) {
        while (::write(steps, &what, 1) < 0 && errno == EINTR) {
        }
    };
    // A platform that aborts here leaves no core file behind.
    const rlimit noCoreFile{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCoreFile);
    const QApplication probe(argc, argv);
    step('c'); // the display answered
    // Shown as the installer's own window is, but kept from the window manager: no frame, no
    // taskbar entry, no focus. It is still mapped, which is where some platforms fail.
    QWidget window(nullptr, Qt::Window | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint |
                                Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.resize(1, 1);
    window.show();
    QCoreApplication::processEvents();
    step('w');
    return 0;
}

} // namespace quillet::installer
