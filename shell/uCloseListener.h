#pragma once
// Lets another process ask the running client to end: a named semaphore stands for the named
// close event. A thread waits on it in 100 ms slices and, once it is signalled, posts the close
// request to the main window, which ends the program from the user-interface thread.
#include <QEvent>
#include <atomic>
#include <string>
#include <thread>

#include <semaphore.h>

class QObject;

inline constexpr char kCloseEventName[] = "quillet_enterprisetools_usercloseevent";
// The close request as it reaches the main window's event dispatch.
inline constexpr QEvent::Type kCloseRequestEvent = static_cast<QEvent::Type>(0x8064);

class TCloseListener
{
  public:
    // Creates the semaphore "/" + name (mode 0600) and takes away signals left from an earlier
    // run. Made at the very start, so a signal sent while the program starts up is kept.
    explicit TCloseListener(const std::string &name = kCloseEventName);
    // Stops the thread and waits for it; the semaphore stays for other clients.
    ~TCloseListener();
    TCloseListener(const TCloseListener &) = delete;
    TCloseListener &operator=(const TCloseListener &) = delete;

    // Starts the waiting thread, which passes the request on to `target` (it must outlive the
    // listener). Once only.
    void Start(QObject *target);

    // False when the semaphore could not be made: nothing is waited on then.
    bool IsWaiting() const { return sem_ != SEM_FAILED; }
    // True once the thread has passed the request on (it does not wait again).
    bool Signalled() const { return signalled_; }

  private:
    int CloseListenerProc();

    QObject *target_ = nullptr;
    sem_t *sem_ = SEM_FAILED;
    std::atomic<bool> stop_{false};
    std::atomic<bool> signalled_{false};
    std::thread thread_;
};
