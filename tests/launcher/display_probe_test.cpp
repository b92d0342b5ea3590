// How the installer finds out whether it can show its window: a child of its own tries, and is
// judged by its progress and by the time each of its steps takes, never by its exit status.
#include "common/FileHelpers.h"
#include "common/ScopedEnvironment.h"
#include "common/UiWait.h"
#include "installer_test_support.h"
#include "launcher/installer/uDisplayProbe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

using quillet::installer::DisplayProbe;
using quillet::test::ScopedEnvironment;

namespace
{

// An X server of its own (Xvfb), reached through a door of the test's on the loopback address
// (TCP port 6000 + its number) that holds each of the first `held` pieces a client sends for
// `each`, or until the test lets go: a display that answers, slowly, only when the test says so.
class SteppedDisplay
{
  public:
    SteppedDisplay(int held, std::chrono::milliseconds each) : held_(held), each_(each)
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        // Without shared memory, whose segments come as file descriptors that no TCP connection
        // carries: the server takes the door's connection for a local one.
        server_.setArguments({"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-extension",
                              "MIT-SHM", "-screen", "0", "800x600x24"});
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start();
        if (!server_.waitForStarted(quillet::test::kEventWaitMs) ||
            !quillet::test::waitUntil([this] {
                return server_.canReadLine() || server_.state() == QProcess::NotRunning;
            }) ||
            !server_.canReadLine()) {
            ADD_FAILURE() << "Xvfb did not start";
            return;
        }
        socketPath_ = "/tmp/.X11-unix/X" + server_.readLine().trimmed().toStdString();
        listener_ = quillet::test::bindDisplayPort(500, true, &number_);
        if (listener_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no free display port";
            return;
        }
        door_ = std::thread([this] { pass(); });
    }
    ~SteppedDisplay()
    {
        stop_ = true;
        letGo();
        if (door_.joinable())
            door_.join();
        for (const int fd : {listener_, wake_[0], wake_[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
        server_.kill();
        server_.waitForFinished(quillet::test::kEventWaitMs);
    }
    SteppedDisplay(const SteppedDisplay &) = delete;
    SteppedDisplay &operator=(const SteppedDisplay &) = delete;

    std::string name() const { return number_ ? "127.0.0.1:" + std::to_string(number_) : ""; }
    // A piece a client sent is being held.
    bool holding() const { return holding_; }
    // What is held goes on at once, and nothing more is held.
    void letGo()
    {
        lettingGo_ = true;
        if (wake_[1] >= 0)
            (void)!::write(wake_[1], "", 1);
    }

  private:
    struct Link {
        int client = -1;
        int server = -1;
        QByteArray held;
    };

    int connectToServer() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static bool forward(int from, int to)
    {
        char buffer[65536];
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        return n > 0 && sendAll(to, QByteArray(buffer, n));
    }
    static bool sendAll(int to, const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(to, bytes.constData() + sent,
                                     static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // The door's thread: takes clients, passes what each side sends to the other, and holds the
    // first pieces the clients send.
    void pass()
    {
        using Clock = std::chrono::steady_clock;
        std::vector<Link> links;
        std::optional<Clock::time_point> heldUntil = Clock::time_point{};
        while (!stop_) {
            if (heldUntil && (lettingGo_ || Clock::now() >= *heldUntil)) {
                for (Link &link : links) {
                    if (!link.held.isEmpty())
                        sendAll(link.server, std::exchange(link.held, {}));
                }
                heldUntil.reset();
                holding_ = false;
            }
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Link &link : links) {
                // A client whose piece is held is not read meanwhile.
                fds.push_back({link.held.isEmpty() ? link.client : -1, POLLIN, 0});
                fds.push_back({link.server, POLLIN, 0});
            }
            const int timeout =
                heldUntil ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 *heldUntil - Clock::now())
                                                 .count()) +
                                1
                          : -1;
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
                break;
            if (fds[0].revents) {
                char drained[64];
                (void)!::read(wake_[0], drained, sizeof drained);
            }
            if (fds[1].revents & POLLIN) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client >= 0 ? connectToServer() : -1;
                if (server >= 0) {
                    links.push_back({client, server, {}});
                } else if (client >= 0) {
                    ::close(client);
                }
            }
            for (size_t i = 0; i < links.size() && 2 + 2 * i < fds.size(); ++i) {
                Link &link = links[i];
                bool open = true;
                if (fds[2 + 2 * i].revents) {
                    if (held_ > 0 && !lettingGo_) {
                        char buffer[65536];
                        const ssize_t n = ::read(link.client, buffer, sizeof buffer);
                        open = n > 0;
                        if (open) {
                            link.held = QByteArray(buffer, n);
                            --held_;
                            holding_ = true;
                            heldUntil = Clock::now() + each_;
                        }
                    } else {
                        open = forward(link.client, link.server);
                    }
                }
                if (open && fds[3 + 2 * i].revents)
                    open = forward(link.server, link.client);
                if (!open) {
                    ::close(link.client);
                    ::close(link.server);
                    link.client = link.server = -1;
                }
            }
            std::erase_if(links, [](const Link &link) { return link.client < 0; });
        }
        for (const Link &link : links) {
            ::close(link.client);
            ::close(link.server);
        }
    }

    QProcess server_;
    std::string socketPath_;
    int held_;
    const std::chrono::milliseconds each_;
    int listener_ = -1;
    int number_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_ = false;
    std::atomic<bool> lettingGo_ = false;
    std::atomic<bool> holding_ = false;
    std::thread door_;
};

// An X display on the loopback address (TCP port 6000 + its number) that takes a connection and
// sends it a byte of its greeting every quarter of a second, a greeting that never ends: the
// client is woken all the time and never gets anywhere.
class TricklingDisplay
{
  public:
    TricklingDisplay()
    {
        listener_ = quillet::test::bindDisplayPort(300, true, &number_, SOCK_NONBLOCK);
        EXPECT_GE(listener_, 0) << "no free display port";
        sender_ = std::thread([this] {
            // A greeting that says the connection is taken and that a great deal follows.
            static constexpr char kGreeting[8] = {1, 0, 11, 0, 0, 0, '\xff', '\xff'};
            std::vector<std::pair<int, size_t>> clients; // and how much each was sent
            while (!stop_) {
                // Takes whoever came meanwhile, without waiting for anyone.
                for (int client; (client = ::accept4(listener_, nullptr, nullptr,
                                                     SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                    clients.emplace_back(client, 0);
                    ++taken_;
                }
                for (auto &[client, sent] : clients) {
                    const char byte = sent < sizeof kGreeting ? kGreeting[sent] : 0;
                    if (::send(client, &byte, 1, MSG_NOSIGNAL) == 1)
                        ++sent;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
            for (const auto &[client, sent] : clients)
                ::close(client);
        });
    }
    ~TricklingDisplay()
    {
        stop_ = true;
        if (sender_.joinable())
            sender_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    TricklingDisplay(const TricklingDisplay &) = delete;
    TricklingDisplay &operator=(const TricklingDisplay &) = delete;

    std::string name() const { return "127.0.0.1:" + std::to_string(number_); }
    // Connections taken so far.
    int taken() const { return taken_; }

  private:
    int listener_ = -1;
    int number_ = 0;
    std::atomic<int> taken_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread sender_;
};

// The probe as the installer runs it, on `display` with the X11 platform.
DisplayProbe probe(const std::string &display)
{
    const ScopedEnvironment environment(
        {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", std::nullopt}});
    return quillet::installer::probeDisplay(QUILLET_INSTALLER);
}

// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf(qint64 parent)
{
    std::vector<pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold anything but its last ")".
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children.push_back(pid);
    }
    return children;
}

// What is to be seen of process `pid` in /proc: "gone", "ended" (a zombie), "ending" (it has
// begun to exit, or a SIGKILL is pending), "runnable (parent N)" or "running (parent N)" (waiting
// for something).
std::string fateOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
        return "gone";
    // "pid (name) state ppid pgrp session tty tpgid flags ...": the name may hold anything but
    // its last ")".
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 7)
        return "gone";
    constexpr quint64 kExiting = 0x4; // PF_EXITING
    quint64 pending = 0;
    for (const QByteArray &entry : status.readAll().split('\n')) {
        if (entry.startsWith("SigPnd:") || entry.startsWith("ShdPnd:"))
            pending |= entry.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    if (fields[0] == "Z" || fields[0] == "X")
        return "ended";
    if ((fields[6].toULongLong() & kExiting) || (pending & (quint64{1} << (SIGKILL - 1))))
        return "ending";
    // One on a processor may have taken its SIGKILL and not yet begun to exit.
    return (fields[0] == "R" ? "runnable (parent " : "running (parent ") + fields[1].toStdString() +
           ")";
}

// fateOf() once it is not "runnable": a killed process exits without sleeping again, one that
// was not goes on to wait for what it waits for. A wait that runs out fails, saying so.
std::string settledFateOf(pid_t pid)
{
    std::string fate;
    if (!quillet::test::waitUntil([&] {
            fate = fateOf(pid);
            return !fate.starts_with("runnable");
        }))
        ADD_FAILURE() << "waited for process " << pid << " to exit or to sleep; it is " << fate;
    return fate;
}

// Waits for process `pid` (any, not only a child) to end; false when the wait ran out.
bool waitForEndOf(pid_t pid)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd ended{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&ended, 1, quillet::test::kEventWaitMs)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    return ready > 0;
}

// The call thread `thread` of process `pid` is in, as the system tells it: "running", or the
// call's number and its arguments; nothing where the thread is gone.
QList<QByteArray> threadCall(qint64 pid, qint64 thread)
{
    QFile syscall(QStringLiteral("/proc/%1/task/%2/syscall").arg(pid).arg(thread));
    return syscall.open(QIODevice::ReadOnly) ? syscall.readAll().trimmed().split(' ')
                                             : QList<QByteArray>();
}

// Whether the call waits for a child to end (wait4 or waitid).
bool waitsForAChild(const QList<QByteArray> &call)
{
    const int number = call.value(0).toInt();
    return number == SYS_wait4 || number == SYS_waitid;
}

// Whether the main thread of process `pid` waits, blocked, for a child to end (wait4 or waitid
// without WNOHANG).
bool blockedWaitingForAChild(qint64 pid)
{
    const QList<QByteArray> call = threadCall(pid, pid);
    if (call.size() < 5 || !waitsForAChild(call))
        return false;
    const quint64 options = call[call[0].toInt() == SYS_waitid ? 4 : 3].toULongLong(nullptr, 16);
    return !(options & WNOHANG);
}

// What the threads of process `parent` (but the calling one) are seen doing that may reap an
// ended child: waiting, blocked, for a child (wait4 or waitid), or running, which may be about
// to. Empty where none is.
std::string reapersIn(qint64 parent)
{
    std::string reapers;
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(parent);
    for (const QString &thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (thread.toLongLong() == ::gettid())
            continue;
        const QList<QByteArray> call = threadCall(parent, thread.toLongLong());
        const bool running = call.value(0) == "running";
        if (running || waitsForAChild(call))
            reapers += " thread " + thread.toStdString() + ": " +
                       (running ? "running" : "waits for a child") + ";";
    }
    return reapers;
}

// Waits until the ended process `child` is reaped by its parent `parent` (gone from /proc) or
// `parentEnded` holds (init reaps it then). Fails at once, naming it, where it has ended and no
// thread of its parent waits for a child or runs: nothing can reap it then.
bool waitUntilReaped(pid_t child, qint64 parent, const std::function<bool()> &parentEnded)
{
    std::string fate;
    bool left = false;
    const bool ended = quillet::test::waitUntil([&] {
        fate = fateOf(child);
        left = fate == "ended" && reapersIn(parent).empty() && fateOf(child) == "ended";
        return fate == "gone" || left || parentEnded();
    });
    if (left)
        ADD_FAILURE() << "process " << child << " has ended and is left unreaped: no thread of "
                      << "its parent " << parent << " waits for a child or runs";
    else if (!ended)
        ADD_FAILURE() << "waited for process " << child << " to be reaped by " << parent
                      << "; it is " << fate << ", and" << reapersIn(parent);
    return ended && !left;
}

// Holds an ended process from its parent, as the kernel holds one it has not let go of yet: a
// thread of the test's traces it, passing on every signal it gets, and once it has ended keeps it
// until let go (a parent hears of a traced child's end only after its tracer).
class EndedProcessHold
{
  public:
    explicit EndedProcessHold(pid_t pid) : pid_(pid), tracer_([this] { trace(); })
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return state_ != State::Starting; });
    }
    ~EndedProcessHold()
    {
        letGo();
        tracer_.join();
    }
    EndedProcessHold(const EndedProcessHold &) = delete;
    EndedProcessHold &operator=(const EndedProcessHold &) = delete;

    // Why it could not be traced; empty when it is.
    std::string refused() const
    {
        const std::lock_guard lock(mutex_);
        return refused_;
    }
    // It has ended and is held.
    bool held() const
    {
        const std::lock_guard lock(mutex_);
        return state_ == State::Held;
    }
    // Its parent can reap it from now on.
    void letGo()
    {
        const std::lock_guard lock(mutex_);
        lettingGo_ = true;
        changed_.notify_all();
    }

  private:
    enum class State { Starting, Traced, Held, Done };

    void set(State state)
    {
        const std::lock_guard lock(mutex_);
        state_ = state;
        changed_.notify_all();
    }

    // Every ptrace request comes from this thread, the tracer.
    void trace()
    {
        if (::ptrace(PTRACE_SEIZE, pid_, nullptr, nullptr) != 0) {
            const std::lock_guard lock(mutex_);
            refused_ = std::strerror(errno);
            state_ = State::Done;
            changed_.notify_all();
            return;
        }
        set(State::Traced);
        for (;;) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid_), &info,
                         WEXITED | WSTOPPED | WNOWAIT | __WALL) != 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (info.si_code == CLD_TRAPPED || info.si_code == CLD_STOPPED) {
                int status = 0;
                ::waitpid(pid_, &status, __WALL);
                ::ptrace(PTRACE_CONT, pid_, nullptr, WIFSTOPPED(status) ? WSTOPSIG(status) : 0);
                continue;
            }
            set(State::Held);
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return lettingGo_; });
            lock.unlock();
            ::waitpid(pid_, nullptr, __WALL);
            break;
        }
        set(State::Done);
    }

    const pid_t pid_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Starting;
    std::string refused_;
    bool lettingGo_ = false;
    std::thread tracer_; // last: it uses the members above
};

// A probe of the test's in place of the installer program: a shell script that writes its process
// id into `folder`/pid (its own folder, whatever characters its path holds), then does `does`,
// with the pipe for its steps as "$2".
QString fakeProbe(const QString &folder, const QString &does)
{
    const QString path = folder + "/probe.sh";
    quillet::test::writeFile(
        path, ("#!/bin/bash\necho $$ >\"$(dirname \"$0\")/pid\"\n" + does + "\n").toUtf8());
    EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner));
    return path;
}

// Why the kernel does not tell the time each thread of a process ran and waited for a processor,
// which the looks read; empty where it does. A kernel built without scheduler statistics
// (CONFIG_SCHED_INFO) has no schedstat files; one that has them but keeps no statistics (older
// kernels with delay accounting off) reads zeros there, even for a thread that has run, as this
// one has.
std::string schedstatMissing()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return "the kernel does not tell its threads' processor time: no "
               "/proc/<pid>/task/<tid>/schedstat (built without CONFIG_SCHED_INFO)";
    const QByteArray line = file.readAll().trimmed();
    if (line.split(' ').value(0).toLongLong() == 0)
        return "the kernel keeps no scheduler statistics: /proc/<pid>/task/<tid>/schedstat reads "
               "\"" +
               line.toStdString() + "\" for a thread that has run";
    return {};
}

// A thread of the test's that never rests, on the processor the test runs on when it starts: a
// process put on that processor alone is starved of processor time.
class ProcessorHog
{
  public:
    ProcessorHog() : cpu_(::sched_getcpu()), thread_([this] { spin(); }) {}
    ~ProcessorHog()
    {
        stop_ = true;
        thread_.join();
    }
    ProcessorHog(const ProcessorHog &) = delete;
    ProcessorHog &operator=(const ProcessorHog &) = delete;

    int cpu() const { return cpu_; }
    // Puts process `pid` on the hog's processor alone; false where it cannot be.
    bool share(pid_t pid) const
    {
        const cpu_set_t one = only();
        return ::sched_setaffinity(pid, sizeof one, &one) == 0;
    }

  private:
    cpu_set_t only() const
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu_, &one);
        return one;
    }
    void spin()
    {
        const cpu_set_t one = only();
        ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
        while (!stop_) {
        }
    }

    const int cpu_;
    std::atomic<bool> stop_ = false;
    std::thread thread_; // last: it uses the members above
};

// The processor time process `pid` had, all its threads, those ended too; -1 when gone.
qint64 processorTimeOf(pid_t pid)
{
    clockid_t clock;
    timespec time{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &time) != 0)
        return -1;
    return qint64{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

} // namespace

// The verdict is whether the probe's window was shown, whatever the child did after that, and
// however it ended without it: a child that fails or crashes once its window was shown still
// gives the window; one that ends well without ever showing it does not. One that lingers
// after showing it is ended.
TEST(DisplayProbe, TheVerdictIsWhetherTheWindowShowedNotHowTheChildEnded)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char *what;
        const char *does;
        DisplayProbe verdict;
    } cases[] = {
        {"shown, then fails", "printf cw >&$2; exit 3", DisplayProbe::Shown},
        {"shown, then crashes", "printf cw >&$2; kill -SEGV $$", DisplayProbe::Shown},
        {"shown, then lingers", "printf cw >&$2; exec sleep 600", DisplayProbe::Shown},
        {"connected, then ends well", "printf c >&$2; exit 0", DisplayProbe::NotShown},
        {"ends well at once", "exit 0", DisplayProbe::NotShown},
        {"connected, then crashes", "printf c >&$2; kill -SEGV $$", DisplayProbe::NotShown},
    };
    const ScopedEnvironment environment({{"DISPLAY", std::string(":0")}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString probe = fakeProbe(folder.path(), QString::fromUtf8(c.does));
        EXPECT_EQ(quillet::installer::probeDisplay(QFile::encodeName(probe).constData()),
                  c.verdict);
        const pid_t child = quillet::test::readFile(folder.path() + "/pid").trimmed().toInt();
        ASSERT_GT(child, 0) << "the probe did not run";
        const std::string fate = settledFateOf(child);
        EXPECT_FALSE(fate.starts_with("running")) << "the probe's child is left " << fate;
        EXPECT_TRUE(waitForEndOf(child)) << "waited for the probe's child " << child << " to end";
        EXPECT_TRUE(waitUntilReaped(child, ::getpid(), [] { return false; }))
            << "the probe's child";
        QFile::remove(folder.path() + "/pid");
    }
}

// Ended while its probe waits on a display that never gets anywhere, the installer takes the
// probe with it: the child is being killed, or gone, as soon as the installer has ended.
TEST(DisplayProbe, EndsWithTheInstaller)
{
    const TricklingDisplay trickling;
    QProcess installer;
    installer.setProcessEnvironment(quillet::test::installerEnvironment(
        {{"DISPLAY", QString::fromStdString(trickling.name())}, {"QT_QPA_PLATFORM", "xcb"}}));
    installer.start(QUILLET_INSTALLER, {});
    ASSERT_TRUE(installer.waitForStarted(quillet::test::kEventWaitMs));
    // The probe's child has connected to the display and waits on it.
    ASSERT_TRUE(quillet::test::waitUntil([&] {
        return trickling.taken() > 0 || installer.state() == QProcess::NotRunning;
    })) << "waited for the probe to connect to the display";
    ASSERT_EQ(installer.state(), QProcess::Running)
        << "the installer ended before its probe connected: "
        << installer.readAllStandardError().toStdString();
    const std::vector<pid_t> children = childrenOf(installer.processId());
    ASSERT_EQ(children.size(), 1u) << "the installer has no probe child, or more than one";

    installer.terminate();
    ASSERT_TRUE(installer.waitForFinished(quillet::test::kEventWaitMs))
        << "waited for the installer to end on SIGTERM";
    const std::string fate = settledFateOf(children[0]);
    EXPECT_FALSE(fate.starts_with("running")) << "the probe's child " << children[0] << " is left "
                                              << fate << " once the installer has ended";
    if (fate.starts_with("running"))
        ::kill(children[0], SIGKILL);
    EXPECT_TRUE(waitForEndOf(children[0]))
        << "waited for the probe's child " << children[0] << " to end";
}

// A child killed once its window showed may be kept from its parent for a while (the kernel
// holds it while it waits for a disk or a network file system; here a tracer of the test's
// holds it): the installer goes on without waiting for it, and it is reaped once let go.
TEST(DisplayProbe, TheInstallerGoesOnWhileItsEndedProbeIsHeld)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString stage =
        quillet::test::makeInstallerStage(folder.path() + "/stage", "client program", true);
    // The probe's first request waits until the test has taken hold of the probe, if it comes
    // before.
    SteppedDisplay display(1, std::chrono::milliseconds(quillet::test::kEventWaitMs));
    ASSERT_FALSE(display.name().empty());
    QProcess installer;
    installer.setProcessEnvironment(
        quillet::test::installerEnvironment({{"DISPLAY", QString::fromStdString(display.name())},
                                             {"QT_QPA_PLATFORM", "xcb"},
                                             {"XDG_DATA_HOME", folder.path() + "/data"}}));
    installer.start(stage + "/quillet-installer", {});
    ASSERT_TRUE(installer.waitForStarted(quillet::test::kEventWaitMs));
    std::vector<pid_t> children;
    ASSERT_TRUE(quillet::test::waitUntil([&] {
        children = childrenOf(installer.processId());
        return !children.empty() || installer.state() == QProcess::NotRunning;
    })) << "waited for the installer to start its probe";
    ASSERT_EQ(children.size(), 1u) << "the installer has no probe child, or more than one";
    const pid_t child = children[0];
    EndedProcessHold hold(child);
    ASSERT_EQ(hold.refused(), "") << "the probe's child could not be traced";
    display.letGo();

    QByteArray printed;
    bool blocked = false;
    EXPECT_TRUE(quillet::test::waitUntil([&] {
        printed += installer.readAllStandardOutput();
        blocked = blockedWaitingForAChild(installer.processId());
        return printed.contains('\n') || blocked || installer.state() == QProcess::NotRunning;
    })) << "waited for the installer to print its line, to wait for its probe's child, or to end";
    EXPECT_TRUE(quillet::test::waitUntil([&] { return hold.held(); }))
        << "waited for the probe's child to end";
    EXPECT_FALSE(blocked) << "the installer waits for its probe's child, held after it ended";
    const QByteArray said = installer.readAllStandardError();
    EXPECT_TRUE(printed.startsWith("install: Quillet is installed in ") &&
                !said.contains("不打开窗口继续安装"))
        << "it printed: " << printed.toStdString() << said.toStdString();
    // Let go, the child is reaped by the installer, even before the installer ends.
    hold.letGo();
    EXPECT_TRUE(waitUntilReaped(child, installer.processId(), [&] {
        return installer.state() == QProcess::NotRunning;
    })) << "the installer's probe child";
    EXPECT_EQ(fateOf(child), "gone");
    installer.terminate();
    EXPECT_TRUE(installer.waitForFinished(quillet::test::kEventWaitMs))
        << "waited for the installer to end on SIGTERM";
}

// Where no thread can start to reap the probe's child (std::thread throws), the installer goes
// on and leaves the child to whoever reaps it after the installer: nothing is thrown, and the
// child is left as it was, to be reaped (here by the test).
TEST(DisplayProbe, TheInstallerGoesOnWhereNoThreadCanReapItsProbe)
{
    static std::atomic<int> asked = 0;
    const auto noThread = [](pid_t) {
        ++asked;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    char sleep[] = "sleep";
    char seconds[] = "600";
    char *const argv[] = {sleep, seconds, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    EXPECT_NO_THROW(quillet::installer::reapProbe(child, noThread));
    EXPECT_EQ(asked, 1) << "no reaper was asked for a child that has not ended";
    ::kill(child, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child) << "the child was reaped by another";
    EXPECT_TRUE(WIFSIGNALED(status));
}

// The display probe is judged by its progress and by the time it sleeps: a child that sleeps
// through ten seconds of looks, never woken, is given up; so is one that goes on being woken (a
// display that sends a byte now and then) or waits for the disk, but sleeps thirty seconds in all
// without reporting a step. The time its threads run or wait for a processor is not sleep: a child
// starved of processor time on a busy machine is waited for, however long its steps take, and so
// is one that reports its steps in time; one that keeps a processor busy thirty seconds without a
// step is given up. Look i is taken (i + 1) quarter seconds after the start.
TEST(DisplayProbe, IsGivenUpWhenItSleepsUnansweredOrAStepSleepsTooLong)
{
    using quillet::installer::ProbeWatch;
    using std::chrono::milliseconds;
    constexpr int kSilent = ProbeWatch::kStillLooks;
    constexpr int kStep = ProbeWatch::kStepLooks;
    EXPECT_EQ(kSilent * ProbeWatch::kLookMs, 10000);
    EXPECT_EQ(kStep * ProbeWatch::kLookMs, 30000);
    const auto looks = [](int n) { return milliseconds(n * ProbeWatch::kLookMs); };
    // What a look sees of the child, less its time.
    struct Seen {
        bool reported = false;
        bool onProcessor = false;
        bool onDisk = false;
        quint64 wakings = 7;
        std::optional<std::chrono::nanoseconds> scheduled = milliseconds(0);
        std::optional<std::chrono::nanoseconds> ran = milliseconds(0); // of that, on a processor
    };
    // Starved: runnable, waiting for a processor, at every look but each 20th, just after it got
    // one for a moment and asked the display something; only then are the 20 looks it waited
    // counted as the time it waited for a processor. Its steps come when it gets one.
    const auto starved = [&](int i, int stepEvery) {
        const bool ran = i % 20 == 19;
        return Seen{ran && i % stepEvery == stepEvery - 1, !ran, false,
                    static_cast<quint64>((i + 1) / 20), looks((i + 1) / 20 * 20)};
    };
    const struct {
        const char *what;
        std::function<Seen(int)> seen;
        int givenUpAt; // -1: never
    } cases[] = {
        {"never answered", [](int) { return Seen{}; }, kSilent},
        {"answered for a while, then never again", [](int i) { return Seen{.reported = i < 100}; },
         100 + kSilent - 1},
        {"slow display, a step now and then",
         [](int i) { return Seen{.reported = i % (kSilent - 1) == 0}; }, -1},
        {"slow display, woken now and then, and a step in time",
         [](int i) {
             return Seen{.reported = i % (kStep - 1) == 0,
                         .wakings = static_cast<quint64>(i / (kSilent - 1))};
         },
         -1},
        {"a byte every quarter second, never a step",
         [](int i) { return Seen{.wakings = static_cast<quint64>(i)}; }, kStep - 1},
        {"woken now and then, a step once and never again",
         [](int i) {
             return Seen{.reported = i == 100, .wakings = static_cast<quint64>(i / (kSilent - 1))};
         },
         100 + kStep},
        {"waiting for the disk, never a step", [](int) { return Seen{.onDisk = true}; }, kStep - 1},
        {"busy on a processor, never a step",
         [&](int i) {
             return Seen{.onProcessor = true, .scheduled = looks(i + 1), .ran = looks(i + 1)};
         },
         kStep - 1},
        {"busy on a processor, a step every 25 s",
         [&](int i) {
             return Seen{.reported = i % 100 == 99,
                         .onProcessor = true,
                         .scheduled = looks(i + 1),
                         .ran = looks(i + 1)};
         },
         -1},
        {"starved of processor time, a step every 50 s", [&](int i) { return starved(i, 200); },
         -1},
        {"starved, then sleeping without a step",
         [&](int i) {
             return i < 300 ? starved(i, 200)
                            : Seen{.wakings = static_cast<quint64>(i), .scheduled = looks(300)};
         },
         299 + kStep},
        {"sleeping, woken now and then, a step every 50 s",
         [](int i) {
             return Seen{.reported = i % 200 == 199, .wakings = static_cast<quint64>(i / 20)};
         },
         kStep - 1},
        {"runnable, where the system does not say its processor time",
         [](int) {
             return Seen{.onProcessor = true, .scheduled = std::nullopt, .ran = std::nullopt};
         },
         kStep - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProbeWatch watch(looks(0));
        int givenUpAt = -1;
        // Hours of looks.
        for (int i = 0; i < 50'000 && givenUpAt < 0; ++i) {
            const Seen seen = c.seen(i);
            const ProbeWatch::Look look{seen.reported, seen.onProcessor, seen.onDisk, seen.wakings,
                                        looks(i + 1),  seen.scheduled,   seen.ran};
            if (watch.givesUp(look))
                givenUpAt = i;
        }
        EXPECT_EQ(givenUpAt, c.givenUpAt);
    }
}

// A look counts the time the child's threads waited for a processor with the time they ran, as
// the kernel tells them, and the time they ran apart, and never the time they slept: a child
// starved of processor time (it shares one with a thread of the test's that never rests) is seen
// runnable, with the wait the kernel counted; a sleeping one is not runnable, and its sleep is not
// counted.
TEST(DisplayProbe, ALookCountsTheWaitForAProcessorAndNotSleep)
{
    if (const std::string missing = schedstatMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const struct {
        const char *what;
        const char *does;
        bool starved;
    } cases[] = {
        {"starved of processor time", "while :; do :; done", true},
        {"sleeping", "exec sleep 600", false},
    };
    const auto now = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ProcessorHog> hog(std::in_place);
        QProcess child;
        child.start(QStringLiteral("/bin/sh"), QStringList{"-c", QString::fromUtf8(c.does)});
        ASSERT_TRUE(child.waitForStarted(quillet::test::kEventWaitMs));
        const auto pid = static_cast<pid_t>(child.processId());
        EXPECT_TRUE(hog->share(pid));
        // The kernel's own count: run (its clock, which also counts the moment the child is in
        // on a processor) and run-queue wait, in nanoseconds.
        const auto kernel = [&] {
            QFile file(QStringLiteral("/proc/%1/schedstat").arg(pid));
            const QList<QByteArray> fields =
                file.open(QIODevice::ReadOnly) ? file.readAll().split(' ') : QList<QByteArray>();
            return fields.size() < 2 ? std::pair<qint64, qint64>(-1, -1)
                                     : std::pair(processorTimeOf(pid), fields[1].toLongLong());
        };
        const std::string fate = c.starved ? "" : settledFateOf(pid);
        EXPECT_TRUE(quillet::test::waitUntil([&] {
            return !c.starved || kernel().second >= 500'000'000 ||
                   child.state() == QProcess::NotRunning;
        })) << "waited for the kernel to say the child waited half a second for a processor; it "
               "says "
            << kernel().second << " ns";
        const auto [runBefore, waitBefore] = kernel();
        const quillet::installer::ProbeWatch::Look look =
            quillet::installer::ProbeLooks(pid).look(false, now());
        const auto [runAfter, waitAfter] = kernel();
        hog.reset();
        child.kill();
        child.waitForFinished(quillet::test::kEventWaitMs);

        EXPECT_EQ(look.onProcessor, c.starved) << "the child was " << fate;
        ASSERT_TRUE(look.scheduled.has_value());
        EXPECT_GE(look.scheduled->count(), runBefore + waitBefore)
            << "ran " << runBefore << " ns, waited " << waitBefore << " ns";
        EXPECT_LE(look.scheduled->count(), runAfter + waitAfter)
            << "ran " << runAfter << " ns, waited " << waitAfter << " ns";
        ASSERT_TRUE(look.ran.has_value());
        EXPECT_GE(look.ran->count(), runBefore);
        EXPECT_LE(look.ran->count(), runAfter);
    }
}

// A thread of the child that has ended keeps its time in the looks after: all the time it ran,
// after the last look that saw it too, and had no look seen it at all; and the time it waited for
// a processor (it shares one with a thread of the test's that never rests), as last seen, which
// the system keeps no longer. The child's thread spins half a second of its own processor time,
// then ends; the child sleeps on after it.
TEST(DisplayProbe, ALookKeepsTheTimeOfAThreadThatEnded)
{
    if (const std::string missing = schedstatMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    using quillet::installer::ProbeLooks;
    using quillet::installer::ProbeWatch;
    using std::chrono::milliseconds;
    constexpr milliseconds kSpun(500);
    // Python: a thread's clock is its processor time. Given "1", the thread stops half way,
    // saying so, until the test has looked. At the end the child says how long its main thread
    // and the other ran, in nanoseconds.
    static constexpr char kChild[] = R"(
import os, sys, threading, time
os.sched_setaffinity(0, {int(sys.argv[1])})
def spin(until):
    while time.thread_time() < until:
        pass
def run():
    spin(float(sys.argv[3]) / 2)
    if sys.argv[2] == "1":
        print("half way", flush=True)
        sys.stdin.readline()
    spin(float(sys.argv[3]))
    global spun
    spun = time.thread_time()
thread = threading.Thread(target=run)
thread.start()
thread.join()
print("ended", int(time.thread_time() * 1e9), int(spun * 1e9), flush=True)
sys.stdin.read()
)";
    const struct {
        const char *what;
        bool seen; // a look saw it before it ended
    } cases[] = {
        {"seen half way by a look", true},
        {"come and gone between two looks", false},
    };
    const auto now = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessorHog hog;
        QProcess child;
        child.start(QStringLiteral("python3"),
                    {"-c", QString::fromLatin1(kChild), QString::number(hog.cpu()),
                     c.seen ? "1" : "0", QString::number(kSpun.count() / 1000.0)});
        ASSERT_TRUE(child.waitForStarted(quillet::test::kEventWaitMs)) << "python3 did not start";
        const auto pid = static_cast<pid_t>(child.processId());
        ProbeLooks looks(pid);
        QByteArray said;
        // The first whole line the child said that starts with `start`; empty where it ended
        // without.
        const auto lineFrom = [&](const QByteArray &start) {
            const auto line = [&] {
                const qsizetype at = said.indexOf(start);
                const qsizetype end = at < 0 ? -1 : said.indexOf('\n', at);
                return end < 0 ? QByteArray() : said.mid(at, end - at);
            };
            quillet::test::waitUntil([&] {
                said += child.readAllStandardOutput();
                return !line().isEmpty() || child.state() == QProcess::NotRunning;
            });
            return line();
        };
        std::optional<ProbeWatch::Look> before;
        if (c.seen) {
            ASSERT_FALSE(lineFrom("half way").isEmpty())
                << "waited for the child's thread to say it is half way; it said " << said.data()
                << child.readAllStandardError().data();
            before = looks.look(false, now());
            child.write("\n");
        }
        const QList<QByteArray> ran = lineFrom("ended ").split(' ');
        ASSERT_EQ(ran.size(), 3) << "waited for the child's thread to end; it said " << said.data()
                                 << child.readAllStandardError().data();
        const std::chrono::nanoseconds mainRan(ran[1].toLongLong()), threadRan(ran[2].toLongLong());
        // Its thread is gone from /proc once the system has let it go.
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        EXPECT_TRUE(quillet::test::waitUntil([&] {
            return tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() <= 1;
        })) << "waited for the child's thread to be gone; the child has threads "
            << tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(' ').toStdString();
        const ProbeWatch::Look after = looks.look(false, now());
        child.closeWriteChannel();
        EXPECT_TRUE(child.waitForFinished(quillet::test::kEventWaitMs))
            << "waited for the child to end once its input ended";

        ASSERT_TRUE(after.ran.has_value() && after.scheduled.has_value());
        EXPECT_GE(after.ran->count(), (mainRan + threadRan).count())
            << "ns the child ran; its main thread ran " << mainRan.count()
            << " ns, the thread that ended " << threadRan.count() << " ns";
        if (before) {
            ASSERT_TRUE(before->ran.has_value() && before->scheduled.has_value());
            EXPECT_GE((*after.scheduled - *after.ran).count(),
                      (*before->scheduled - *before->ran).count())
                << "ns the child waited for a processor, after its thread ended and before";
        }
    }
}

// A display that answers, however slowly, gets the window: this one answers each of the probe's
// first requests only seconds after they came, so that starting takes longer in all than any
// fixed limit of a few seconds would wait, yet each step comes in time. One that only trickles
// bytes is given up once a step has taken too long, though it keeps the probe busy all along.
TEST(DisplayProbe, ASlowDisplayGetsTheWindowAndATricklingOneIsGivenUp)
{
    using quillet::installer::ProbeWatch;
    constexpr int kHeld = 4;
    // Well within the time a probe may sleep unanswered; held so often, more than ten seconds.
    constexpr std::chrono::milliseconds kEach(ProbeWatch::kLookMs * ProbeWatch::kStillLooks * 3 /
                                              10);
    {
        const SteppedDisplay slow(kHeld, kEach);
        ASSERT_FALSE(slow.name().empty());
        EXPECT_EQ(probe(slow.name()), DisplayProbe::Shown)
            << "on a display that answered each of the first " << kHeld << " requests after "
            << kEach.count() << " ms";
        EXPECT_FALSE(slow.holding());
    }
    const TricklingDisplay trickling;
    EXPECT_EQ(probe(trickling.name()), DisplayProbe::Unanswered);
}
