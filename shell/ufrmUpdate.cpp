/*
 * Asks the server whether a newer client exists and offers the update. Both check functions send
 * TGetConfigMethod with the client's version. A nonzero code reaches offerNewVersion, which shows
 * only the code's text when the reply has no item, or else fills a TfrmUpdate through SetInfo and
 * runs it modally. SetInfo has to come first, because url_ feeds both the link and the download.
 * Button1Click vets the address with CheckUpdateAddress and asks the user. It then downloads into
 * a fresh QTemporaryDir through writeFileSafely behind a progress window, and starts the program
 * only if that write succeeded.
 */
#include "shell/ufrmUpdate.h"

#include "core/uLoginParam.h"
#include "core/uResultCode.h"
#include "core/uSettings.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "core/udm_transfer.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "platform/SafeWrite.h"
#include "shell/uShellLook.h"
#include "shell/uUpdateAddress.h"
#include "shell/uctrlUser.h"

#include <QDir>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>
#include <exception>

using quillet::platform::fromCodePage936;
using namespace quillet::shell;
namespace ui = quillet::ui;

namespace
{

// Result code whose message is shown when no reply came back; it goes through GetResultMessage
// like any server code.
constexpr int kNoReply = -404505;
// Read by every download in the process and passed to CheckUpdateAddress; it stays false unless
// allowPlainHttpUpdatesOnLoopbackForTests sets it.
bool plainHttpOnLoopback = false;

QString resultText(int code)
{
    return fromCodePage936(GetResultMessage(code));
}

bool hasScheme(const QUrl &url, std::initializer_list<const char *> schemes)
{
    for (const char *s : schemes)
        if (url.scheme().compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return !url.host().isEmpty();
    return false;
}

// Opens the update dialog for a newer version; a reply without an item has no address to offer,
// so the code's text is shown instead.
void offerNewVersion(QWidget *owner, int code, const tagConfigParam *item, bool replied,
                     const QString &caption)
{
    // With no item, replied picks the text: a real reply shows its own code's message, and a
    // missing one shows kNoReply's.
    if (!item) {
        ui::messageBox(owner, resultText(replied ? code : kNoReply), caption, ui::MsgIcon::Warning);
        return;
    }
    TfrmUpdate dialog(owner);
    dialog.SetInfo(resultText(code), item->updateurl, item->updatecontent);
    dialog.exec();
}

} // namespace

namespace quillet::shell
{
void allowPlainHttpUpdatesOnLoopbackForTests(bool allow)
{
    plainHttpOnLoopback = allow;
}
} // namespace quillet::shell

TfrmUpdate::TfrmUpdate(QWidget *owner) : TBaseForm(owner, 383, 274)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("检测到新版本"));
    setMinimumSize(130, 50);
    QWidget *body = Body();
    body->setFont(QFont(QStringLiteral("Tahoma")));

    Label1 = new QLabel(body);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Plain text, so a server message is never read as markup.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setGeometry(14, 10, 356, 32);
    Label3 = new QLabel(
        QStringLiteral("点击[立即升级]按钮在线升级，或者点击以下链接手动下载安装："), body);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(14, 46, 356, 20);
    Label2 = new TImage(body);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    Label2->setCursor(Qt::PointingHandCursor);
    QFont linkFont(QStringLiteral("宋体"));
    linkFont.setPixelSize(12);
    Label2->setFont(linkFont);
    QPalette pal = Label2->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    Label2->setPalette(pal);
    Label2->setGeometry(14, 68, 356, 32);
    // Label2 is a child of the dialog's body, so the captured this outlives every click that can
    // reach it.
    Label2->OnClick = [this](TImage *) { Label2Click(); };
    RichEdit_updatecontent = new QTextEdit(body);
    RichEdit_updatecontent->setObjectName(QStringLiteral("RichEdit_updatecontent"));
    RichEdit_updatecontent->setReadOnly(true);
    RichEdit_updatecontent->setAcceptRichText(false);
    RichEdit_updatecontent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit_updatecontent->setGeometry(14, 104, 356, 126);
    Button1 = new QPushButton(QStringLiteral("立即升级"), body);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(196, 240, 84, 26);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = new QPushButton(QStringLiteral("以后再说"), body);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(288, 240, 84, 26);
    // Only Button2 closes the dialog; Button1 leaves it open whether the download succeeds or
    // fails.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmUpdate::~TfrmUpdate() = default;

void TfrmUpdate::SetInfo(const QString &message, const QString &url, const QString &content)
{
    Label1->setText(message);
    url_ = url;
    Label2->setText(url);
    RichEdit_updatecontent->clear();
    RichEdit_updatecontent->setPlainText(content);
    // An address of only spaces counts as none: "  " trims to empty and disables the button.
    Button1->setEnabled(!url.trimmed().isEmpty());
}

void TfrmUpdate::Label2Click()
{
    // The stored address is trimmed before parsing, so padding does not spoil the scheme check,
    // and ui::openUrl is reached only for an http or https address with a host.
    const QUrl url(url_.trimmed(), QUrl::TolerantMode);
    if (hasScheme(url, {"http", "https"}))
        ui::openUrl(url);
}

void TfrmUpdate::Button1Click()
{
    const QString caption = QStringLiteral("下载失败");
    // Without a current transport nothing can be fetched, and the box then shows an empty message
    // under the caption.
    TdmTransfer *transfer = CurrentTransfer();
    if (!transfer) {
        ui::messageBox(this, QString(), caption);
        return;
    }
    // A nonempty Refusal stops here with its own text; otherwise address.Wire, not url_, is what
    // gets fetched.
    const TUpdateAddress address = CheckUpdateAddress(
        url_, transfer->MainServiceUrl(), quillet::config::UpdateHost.get(), plainHttpOnLoopback);
    if (!address.Refusal.isEmpty()) {
        ui::messageBox(this, address.Refusal, caption, ui::MsgIcon::Warning);
        return;
    }
    if (ui::messageBox(
            this,
            QStringLiteral("将从以下地址下载升级程序并运行：\n%1\n是否继续？").arg(url_.trimmed()),
            QStringLiteral("提示"), ui::MsgIcon::Question,
            ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return;
    // A folder of our own (mode 0700) and a file that nobody else made before us.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillet_update_XXXXXX"));
    if (!folder.isValid()) {
        ui::messageBox(this, QString(), caption);
        return;
    }
    // The fixed file name is safe to use because the folder was just created and is empty.
    const QString path = folder.filePath(QString::fromLatin1(kUpdateFileName));

    // The program appears under its name only once every byte has arrived.
    bool written = false;
    // Stays empty unless a 200 reply is refused, so other failures show the caption with no
    // message.
    QString refusal;
    runWithProgressText(this, QStringLiteral("正在下载，请稍候..."), [&] {
        try {
            // The writer callback counts as success only when GetToStream returns 200; the reply
            // is capped at maxUpdateBytes and must declare its length, and the file is created
            // with owner read, write and execute rights.
            written = quillet::platform::writeFileSafely(
                path,
                [&](QIODevice &out) {
                    // It is run next: a reply cut short must never pass for the program.
                    return transfer->GetToStream(
                               QByteArray(), out, address.Wire, transfer->Limits().maxUpdateBytes,
                               quillet::platform::HttpClient::ReplyLength::Required) == 200;
                },
                quillet::platform::kOwnerReadWrite | QFileDevice::ExeOwner);
        } catch (const quillet::platform::HttpError &e) {
            written = false;
            // Any status but a final 200 (an interim 1xx or none among them) failed as such, the
            // caption alone saying it; only a 200 is refused for what its reply lacks.
            if (e.status() == 200)
                refusal = DownloadRefusalText(e);
        } catch (const std::exception &) {
            // Any other exception also counts as a failed download and shows no message text.
            written = false;
        }
    });

    if (!written) {
        ui::messageBox(this, refusal, caption); // the folder goes with the QTemporaryDir
        return;
    }
    // Without this the folder and the program in it would be deleted when folder goes out of scope
    // at the end of this method, just after the program was started from there.
    folder.setAutoRemove(false); // the update program runs from there
    if (!ui::startProgram(path))
        ui::messageBox(this, QStringLiteral("无法启动升级程序：%1").arg(path),
                       QStringLiteral("提示"), ui::MsgIcon::Warning);
}

// param lives on this stack frame and method.Param points at it, so both stay alive until Execute
// has returned.
void CheckForNewVersion(QWidget *owner, bool showLatest)
{
    tagConfigParam param;
    param.version = QString::fromLatin1(ClientVersion);
    TGetConfigMethod method;
    method.Param = &param;
    bool replied = false;
    runWithWaitText(owner, QStringLiteral("正在加载，请稍候......"),
                    [&] { replied = method.Execute(); });
    // The branch rests on the code alone; replied only picks the text when the reply brought no
    // item.
    const int code = method.GetCode();
    if (code != 0)
        offerNewVersion(owner, code, method.GetItemAs<tagConfigParam>(0), replied,
                        QStringLiteral("提示"));
    else if (showLatest)
        ui::messageBox(owner, QStringLiteral("已经是最新版本，无需更新"), QStringLiteral("提示"));
}

void CheckForNewVersionFromAbout(QWidget *aboutBox)
{
    tagConfigParam param;
    param.version = QString::fromLatin1(ClientVersion);
    TGetConfigMethod method;
    method.Param = &param;
    // Execute runs here without a wait window; a failed call is reported with kNoReply's text and
    // returns, so offerNewVersion is always reached with replied true.
    if (!method.Execute()) {
        ui::messageBox(aboutBox, resultText(kNoReply), QString(), ui::MsgIcon::Warning);
        return;
    }
    const int code = method.GetCode();
    if (code == 0)
        ui::messageBox(aboutBox, QStringLiteral("已经是最新版本"), QString());
    else
        offerNewVersion(aboutBox, code, method.GetItemAs<tagConfigParam>(0), true, QString());
}
