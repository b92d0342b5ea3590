#pragma once
// The installer's window: shows the files being copied, then that the client is installed, where
// it is and under which name the application menu has it, or why installing failed. While another
// installation runs it says so and can be closed, which installs nothing. It has a fixed size and
// opens centred on the screen.
#include "launcher/installer/uInstallClient.h"

#include <QDialog>
#include <atomic>
#include <memory>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QTextEdit;
class QThread;

namespace quillet::installer
{

class InstallWindow : public QDialog
{
    Q_OBJECT

  public:
    // Installs from `source`, the folder of the unpacked archive.
    explicit InstallWindow(QString source, QWidget *parent = nullptr);
    // Waits for the copying to end.
    ~InstallWindow() override;
    InstallWindow(const InstallWindow &) = delete;
    InstallWindow &operator=(const InstallWindow &) = delete;

    // Starts copying on a thread of its own, so the window goes on painting; once.
    void start();

  signals:
    // The copying has ended and the window shows how; from here on it can be closed. Also when
    // the user closed the window while another installation ran: it then closes itself.
    void installFinished(const quillet::installer::InstallResult &result);

  protected:
    // The window stays while files are being copied; while another installation runs, closing it
    // gives up installing.
    void reject() override;
    void showEvent(QShowEvent *event) override;

  private:
    void showWaiting(const QString &what);
    void showProgress(int step, const QString &file);
    void showResult();
    void showDetail(const QString &text);
    void offerClosing(bool offered);
    void centre();

    QString source_;
    QLabel *statusLabel_;
    QTextEdit *detailLabel_;
    QProgressBar *progressBar_;
    QDialogButtonBox *buttons_;
    std::unique_ptr<QThread> worker_;
    InstallResult result_; // the worker's, read once it has finished
    bool waiting_ = false; // for another installation to end
    std::atomic<bool> givenUp_ = false;
    bool done_ = false;
};

} // namespace quillet::installer
