#include "shell/uCloseListener.h"

#include "core/Ulog.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>

namespace
{

// The semaphore is waited on in slices, so the listener sees the stop request in time.
constexpr long kSliceNs = 100'000'000;
constexpr long kSecondNs = 1'000'000'000;

} // namespace

TCloseListener::TCloseListener(const std::string &name)
{
    const std::string semName = "/" + name;
    sem_ = sem_open(semName.c_str(), O_CREAT, 0600, 0);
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
