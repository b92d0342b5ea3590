#pragma once
// Lets another process ask the running client to end: a named semaphore stands for the named
// close event. A thread waits on it in 100 ms slices and, once it is signalled, posts the close
// request to the main window, which ends the program from the user-interface thread.
//
// The event is the user's own, as a session's event is on the original platform: its name carries
// the user id, and a semaphore of that name that another user made, or that others may open, is
// neither listened to nor posted.
#include <QEvent>
#include <atomic>
#include <string>
#include <thread>

#include <semaphore.h>

class QObject;

inline constexpr char kCloseEventName[] = "quillet_enterprisetools_usercloseevent";
// The close request as it reaches the main window's event dispatch.
inline constexpr QEvent::Type kCloseRequestEvent = static_cast<QEvent::Type>(0x8064);

// The close event's name for the user running this process: base + "_" + the user id.
std::string CloseEventNameForUser(const std::string &base = kCloseEventName);

// Signals the named close event when it exists and is the user's own; false otherwise.
bool PostCloseEvent(const std::string &name);

class TCloseListener
{
  public:
    // Creates the semaphore "/" + name (mode 0600), or opens the one an earlier run of the user
    // left, and takes away signals left from that run. Made at the very start, so a signal sent
    // while the program starts up is kept.
    explicit TCloseListener(const std::string &name = CloseEventNameForUser());
    // Stops the thread and waits for it; the semaphore stays for other clients.
    ~TCloseListener();
    TCloseListener(const TCloseListener &) = delete;
    TCloseListener &operator=(const TCloseListener &) = delete;

    // Starts the waiting thread, which passes the request on to `target` (it must outlive the
    // listener). Once only.
    void Start(QObject *target);

    // False when the semaphore could not be made or is not the user's own: nothing is waited on.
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
