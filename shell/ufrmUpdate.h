#pragma once
// The new-version check and the dialog that offers the update: the message, the download
// address and the release notes; "立即升级" downloads the update program and starts it.
#include "core/uformBase.h"

#include <QString>

class QLabel;
class QPushButton;
class QTextEdit;
struct tagConfigParam;

class TfrmUpdate : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmUpdate(QWidget *owner);
    ~TfrmUpdate() override;

    // Server texts are shown as plain text. Without an address "立即升级" is disabled.
    void SetInfo(const QString &message, const QString &url, const QString &content);

    QLabel *Label1 = nullptr; // the message
    QLabel *Label3 = nullptr;
    TImage *Label2 = nullptr; // the download address
    QTextEdit *RichEdit_updatecontent = nullptr;
    QPushButton *Button1 = nullptr; // "立即升级"
    QPushButton *Button2 = nullptr; // "以后再说"

    // Opens the address in the browser (http and https addresses only).
    void Label2Click();
    // Downloads the update program into a private folder and starts it, once the user agreed
    // to the address shown. Only addresses CheckUpdateAddress takes are fetched (https, the
    // main service's host or the one config.ini names in [SERVER] UPDATEHOST), and only up to
    // the transport's update size limit.
    void Button1Click();

  private:
    QString url_;
};

// The login window's check: asks for the configuration behind a wait window; a newer version
// opens the update dialog, the latest one says so when showLatest is set.
void CheckForNewVersion(QWidget *owner, bool showLatest);
// The about box's check: no wait window; an unreachable server is reported as such.
void CheckForNewVersionFromAbout(QWidget *aboutBox);

namespace quillet::shell
{
// The update program's file name inside its download folder.
inline constexpr char kUpdateFileName[] = "quillet_org_setup_update.exe";
// Tests serve the update from the plain-http stand-in on 127.0.0.1; only they call this.
void allowPlainHttpUpdatesOnLoopbackForTests(bool allow);
} // namespace quillet::shell
