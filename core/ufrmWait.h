#pragma once
// Non-modal wait window for work done in the user-interface thread, with an optional progress
// bar. Its owner is disabled while it shows and gets its own enabled state back afterwards, and
// the focus where it had it (disabling takes the focus from the owner's widgets).
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QFrame;

// A wait window has a title bar without a close button: only its work ends it.
inline constexpr Qt::WindowFlags kWaitWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint;

class TfrmWait : public QDialog
{
    Q_OBJECT
  public:
    explicit TfrmWait(QWidget *owner);
    ~TfrmWait() override;

    // Shows the text, disables the owner and lets the window paint once before the work starts.
    void ShowText(const QString &text);
    // As ShowText, with the progress bar at 0.
    void ShowProgress(const QString &text);
    void SetMax(int n);
    void SetPosition(int n);
    // Gives the owner back the enabled state and the focus it had, hides the window and frees it
    // when the event loop comes round. Call it also when the work throws; nothing may use the
    // window afterwards.
    void Finish();

    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    bool OwnerWasEnabled = true;

  protected:
    void keyPressEvent(QKeyEvent *event) override; // no Escape: only Finish ends the wait

  private:
    void Present(const QString &text, int labelTop, int windowHeight);

    QPointer<QWidget> owner_;
    QPointer<QWidget> ownerFocus_; // the owner's widget that had the focus
    bool ownerSaved_ = false;
};

// How a wait window's progress bar moves while its work runs.
enum class WaitBar {
    None,      // no bar, the text alone
    ByWork,    // the bar shows at 0; the work moves it through the window it is handed
    Transfers, // the bar follows the main service's transfers
};

// Runs the work in this thread while a non-modal wait window owned by `owner` shows the text
// (the owner is disabled meanwhile). The window goes away, and the transfers lose the bar, also
// when the work throws; the exception goes on to the caller.
void runBehindWait(QWidget *owner, const QString &text, WaitBar bar,
                   const std::function<void(TfrmWait &wait)> &work);
// The two usual forms: the text alone, and a bar that follows the main service's transfers.
void runWithWaitText(QWidget *owner, const QString &text, const std::function<void()> &work);
void runWithProgressText(QWidget *owner, const QString &text, const std::function<void()> &work);
