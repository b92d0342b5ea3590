#pragma once
// The installer's window: shows the files being copied, then that the client is installed, where
// it is and under which name the application menu has it, or why installing failed. It has a
// fixed size and opens centred on the screen.
#include "launcher/installer/uInstallClient.h"

#include <QDialog>
#include <memory>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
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
    // The copying has ended and the window shows how; from here on it can be closed.
    void installFinished(const quillet::installer::InstallResult &result);

  protected:
    // The window stays while files are being copied.
    void reject() override;
    void showEvent(QShowEvent *event) override;

  private:
    void showProgress(int step, const QString &file);
    void showResult();
    void centre();

    QString source_;
    QLabel *statusLabel_;
    QLabel *detailLabel_;
    QProgressBar *progressBar_;
    QDialogButtonBox *buttons_;
    std::unique_ptr<QThread> worker_;
    InstallResult result_; // the worker's, read once it has finished
    bool done_ = false;
};

} // namespace quillet::installer
