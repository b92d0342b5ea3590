#include "launcher/installer/uDisplayProbe.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet::installer
{

namespace
{

// What a look at the child's main thread sees, from /proc: whether it is runnable, and its time on
// a processor, to the nanosecond where the system keeps that (a thread that waits on a slow
// display runs for moments too short for the clock ticks). Where that cannot be read, only
// whether a step came.
ProbeWatch::Look lookAt(pid_t child, bool reported)
{
    ProbeWatch::Look look;
    look.reported = reported;
    const QString thread = QStringLiteral("/proc/%1/task/%1/").arg(child);
    QFile stat(thread + QStringLiteral("stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return look;
    // The thread's name, in parentheses, may hold anything: the fields follow the last ")".
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
    if (fields.size() < 13 || fields[0].isEmpty())
        return look;
    look.runnable = fields[0][0] == 'R' || fields[0][0] == 'D';
    QFile schedstat(thread + QStringLiteral("schedstat"));
    bool exact = false;
    if (schedstat.open(QIODevice::ReadOnly))
        look.processorTime = schedstat.readAll().split(' ').value(0).toULongLong(&exact);
    if (!exact)
        look.processorTime = fields[11].toULongLong() + fields[12].toULongLong();
    return look;
}

// Runs the probe: its steps come on a pipe, which also tells when it has ended. Its messages
// would only confuse: they go nowhere.
pid_t startProbe(const char *program, int *steps)
{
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
    char *const argv[] = {const_cast<char *>(program), const_cast<char *>(kProbeArgument),
                          const_cast<char *>(fd.constData()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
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

bool ProbeWatch::givesUp(const Look &look)
{
    const bool still = !look.reported && !look.runnable && processorTime_ == look.processorTime;
    processorTime_ = look.processorTime;
    stillLooks_ = still ? stillLooks_ + 1 : 0;
    return stillLooks_ >= kStillLooks;
}

bool windowCanBeShown(const char *program)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    int steps = -1;
    const pid_t child = startProbe(program, &steps);
    if (child < 0)
        return false;
    ProbeWatch watch;
    for (;;) {
        pollfd ready{steps, POLLIN, 0};
        const int events = ::poll(&ready, 1, ProbeWatch::kLookMs);
        bool reported = false;
        if (events > 0) {
            char step[16];
            const ssize_t n = ::read(steps, step, sizeof step);
            if (n == 0)
                break; // the child has ended
            reported = n > 0;
        }
        if (watch.givesUp(lookAt(child, reported))) {
            ::kill(child, SIGKILL);
            break;
        }
    }
    ::close(steps);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int probeWindow(int &argc, char **argv)
{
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
