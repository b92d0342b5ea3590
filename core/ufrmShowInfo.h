#pragma once
// Modal wait dialog with an animated picture, shown while a job thread runs; the owner's
// completion handler closes it.
#include "core/uThreadBaseP.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QMovie;

// A title bar without buttons: only the job it waits for ends it.
inline constexpr Qt::WindowFlags kShowInfoFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

class TfrmShowInfo : public QDialog
{
    Q_OBJECT
  public:
    explicit TfrmShowInfo(QWidget *owner);
    ~TfrmShowInfo() override;

    // Shows the text and waits modally until close() is called. Returns at once when close()
    // came before (the job finished before the dialog was shown).
    void ShowWait(const QString &text);

    // Ends the wait; before ShowWait it makes ShowWait return at once. Only this ends it: the
    // window system's close and the Escape key are refused, so the owner never reads a job's
    // results while the job still runs. (Hides QWidget::close on purpose.)
    bool close();

    // True once close() has been called.
    bool Finished() const { return finished_; }

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QMovie *movie_ = nullptr;
    bool finished_ = false;
};

// The usual wait for a job: creates a TfrmShowInfo owned by `owner` into `waitForm`, sets
// threadOk to 0, starts the job, waits until the job's completion closes the dialog, then frees
// the dialog and clears `waitForm` (also when an exception leaves the wait). The job's OnDone
// must be the owner's OnThreadDone.
void WaitForJob(QWidget *owner, TfrmShowInfo *&waitForm, int &threadOk, TThreadBaseP *job,
                const QString &waitText);

// What the dialogs' and pages' OnThreadDone do: keep the job's success, end the wait if any.
inline void EndJobWait(int &threadOk, TfrmShowInfo *waitForm, int success)
{
    threadOk = success;
    if (waitForm)
        waitForm->close();
}

// The owner's OnThreadDone as a job's OnDone; does nothing once the owner is gone.
template <class Owner> TThreadDoneEvent ThreadDoneHandlerOf(Owner *owner)
{
    return [p = QPointer<Owner>(owner)](TThreadBaseP *sender, int command, int success, int result,
                                        void *param) {
        if (p)
            p->OnThreadDone(sender, command, success, result, param);
    };
}

// Runs a job under the owner's wait dialog (owner: a TBaseForm or TfmBaseP). A job without
// OnDone gets the owner's handler. Returns the owner's ThreadOk.
template <class Owner> int RunJobOf(Owner *owner, TThreadBaseP *job, const QString &waitText)
{
    if (!job->OnDone)
        job->OnDone = ThreadDoneHandlerOf(owner);
    WaitForJob(owner, owner->WaitForm, owner->ThreadOk, job, waitText);
    return owner->ThreadOk;
}
