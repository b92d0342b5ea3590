#pragma once
// The installer's window: shows the files being copied, then that the client is installed, where
// it is and under which name the application menu has it, or why installing failed.
#include "launcher/installer/uInstallClient.h"

#include <QDialog>
#include <thread>

class QDialogButtonBox;
class QLabel;
class QProgressBar;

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

    // Starts copying in a thread of its own, so the window goes on painting; once.
    void start();
    bool isDone() const { return done_; }
    const InstallResult &result() const { return result_; }

  signals:
    void installFinished(const quillet::installer::InstallResult &result);

  protected:
    // The window stays while files are being copied.
    void reject() override;

  private:
    void showProgress(int step, const QString &file);
    void showResult(const InstallResult &result);

    QString source_;
    QLabel *statusLabel_;
    QLabel *detailLabel_;
    QProgressBar *progressBar_;
    QDialogButtonBox *buttons_;
    std::thread worker_;
    bool done_ = false;
    InstallResult result_;
};

} // namespace quillet::installer
