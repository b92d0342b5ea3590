#pragma once
// Non-modal wait window for work done in the user-interface thread, with an optional progress
// bar. Its owner is disabled while it shows and gets its own enabled state back afterwards.
#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QFrame;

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
    // Gives the owner back the enabled state it had, hides the window and frees it when the
    // event loop comes round. Call it also when the work throws; nothing may use the window
    // afterwards.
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
    bool ownerSaved_ = false;
};
