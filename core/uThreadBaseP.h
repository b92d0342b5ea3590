#pragma once
// Base of the job threads: one command per thread, run off the user-interface thread, with its
// completion delivered back to the user-interface thread. The thread object frees itself.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThread;
class TThreadBaseP;

// Completion: (Sender, Command, Success, Result, Param). Sender is valid during the call only.
// Success is an int used as a truth value; a few commands store a result code in it.
using TThreadDoneEvent =
    std::function<void(TThreadBaseP *Sender, int Command, int Success, int Result, void *Param)>;

class TThreadBaseP
{
  public:
    // Every caller passes true and calls Start() after setting the fields. With false the thread
    // starts from the user-interface thread's next event-loop pass, after construction is done.
    explicit TThreadBaseP(bool CreateSuspended = true);
    // Only for a thread that was never started; a started one deletes itself.
    virtual ~TThreadBaseP();
    TThreadBaseP(const TThreadBaseP &) = delete;
    TThreadBaseP &operator=(const TThreadBaseP &) = delete;

    // Runs Execute on a new thread. After this the caller must not touch the object again.
    void Start();

    int Command = 0;
    int Result = 0;
    int Success = 0;
    void *Param = nullptr; // the caller's; never freed here
    TThreadDoneEvent OnDone;

  protected:
    // The job. Derived classes end it with FireDone(); the base does nothing.
    virtual void Execute() {}
    // Delivers OnDone(this, Command, Success, Result, Param) on the user-interface thread; does
    // nothing when OnDone is empty. Only the first call of a run delivers.
    void FireDone();

  private:
    QString JobName() const;
    void Run();
    void DeleteWhenDone();

    std::unique_ptr<QThread> thread_;
    QObject startGuard_;                  // cancels a pending automatic start when deleted first
    std::atomic<bool> fired_{false};      // FireDone has run in this job
    std::atomic<bool> delivering_{false}; // a completion is posted and has not returned yet
    bool finished_ = false;               // UI thread only
};
