#include "shell/uCloseListener.h"

#include "core/Ulog.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Where glibc keeps a named semaphore. /dev/shm is sticky, so a file there that is the user's
// own cannot be swapped for another user's.
std::string semaphoreFile(const std::string &name)
{
    return "/dev/shm/sem." + name;
}

// The semaphore's file when it is the user's own and closed to everyone else.
std::optional<ino_t> privateSemaphore(const std::string &name)
{
    struct stat st {
    };
    if (::lstat(semaphoreFile(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return std::nullopt;
    return st.st_ino;
}

// Opens the user's own semaphore of that name, made now when there is none.
sem_t *openPrivate(const std::string &name, bool create)
{
    const std::string semName = "/" + name;
    if (create) {
        sem_t *made = sem_open(semName.c_str(), O_CREAT | O_EXCL, 0600, 0);
        if (made != SEM_FAILED || errno != EEXIST)
            return made;
    }
    // Checked before and after opening, so the one opened is the one checked.
    const std::optional<ino_t> before = privateSemaphore(name);
    if (!before) {
        errno = EACCES;
        return SEM_FAILED;
    }
    sem_t *s = sem_open(semName.c_str(), 0);
    if (s != SEM_FAILED && privateSemaphore(name) != before) {
        sem_close(s);
        errno = EACCES;
        return SEM_FAILED;
    }
    return s;
}

} // namespace

std::string CloseEventNameForUser(const std::string &base)
{
    return base + "_" + std::to_string(::geteuid());
}

bool PostCloseEvent(const std::string &name)
{
    sem_t *s = openPrivate(name, false);
    if (s == SEM_FAILED)
        return false;
    const bool posted = sem_post(s) == 0;
    sem_close(s);
    return posted;
}

namespace
{

// The semaphore is waited on in slices, so the listener sees the stop request in time.
constexpr long kSliceNs = 100'000'000;
constexpr long kSecondNs = 1'000'000'000;

} // namespace

TCloseListener::TCloseListener(const std::string &name)
{
    sem_ = openPrivate(name, true);
    if (sem_ == SEM_FAILED) {
        WriteLog(QStringLiteral("close event unavailable: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // A signal left from a run that had already ended must not end this one.
    while (sem_trywait(sem_) == 0) {
    }
}

void TCloseListener::Start(QObject *target)
{
    if (sem_ == SEM_FAILED || thread_.joinable())
        return;
    target_ = target;
    thread_ = std::thread([this] { CloseListenerProc(); });
}

TCloseListener::~TCloseListener()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (sem_ != SEM_FAILED)
        sem_close(sem_);
}

int TCloseListener::CloseListenerProc()
{
    while (!stop_) {
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += kSliceNs;
        if (until.tv_nsec >= kSecondNs) {
            until.tv_nsec -= kSecondNs;
            ++until.tv_sec;
        }
        if (sem_timedwait(sem_, &until) == 0) {
            signalled_ = true;
            // postEvent is safe from any thread; the event is handled on the UI thread.
            QCoreApplication::postEvent(target_, new QEvent(kCloseRequestEvent));
            return 1;
        }
        if (errno != ETIMEDOUT && errno != EINTR) {
            // Never spin: an unexpected failure waits out the slice before trying again.
            timespec slice{0, kSliceNs};
            nanosleep(&slice, nullptr);
        }
    }
    return 1;
}
