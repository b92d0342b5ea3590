/*
 * Builds and drives the login dialog. The constructor lays out fixed-position widgets, and each
 * non-spontaneous show reloads the remembered account. The login button runs DoLogin, which checks
 * the fields, starts a TThreadLogin job and waits in WaitForJob while OnLoginDone ends that wait
 * through the shared ThreadOk and WaitForm. The result code then picks between recording the
 * session and opening the main window, an update check, or a message. Rejecting the dialog before
 * a success ends the program.
 */
#include "shell/ufrmLogin.h"

#include "core/uLoginMethod.h"
#include "core/uLoginParam.h"
#include "core/uLook.h"
#include "core/uPasswordContainer.h"
#include "core/uResultCode.h"
#include "core/uThreadLogin.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "core/uformBase.h"
#include "core/ufrmShowInfo.h"
#include "platform/CodePage.h"
#include "platform/Product.h"
#include "shell/uLoginSettings.h"
#include "shell/uShellApp.h"
#include "shell/uShellLook.h"
#include "shell/uctrlUser.h"
#include "shell/ufrmRegister.h"
#include "shell/ufrmSetPwd.h"
#include "shell/ufrmUpdate.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>

using quillet::platform::fromCodePage936;
using quillet::platform::toCodePage936;
using namespace quillet::shell;
namespace ui = quillet::ui;

namespace
{

constexpr int kClientWidth = 496;
constexpr int kClientHeight = 350;

// Server result codes DoLogin handles itself; every other code shows the text GetResultMessage
// gives for it.
constexpr int kCodeNewVersion = 100;
constexpr int kCodeVersionTooOld = -4;
constexpr int kCodeWrongPassword = -905;

const QString kHint = QStringLiteral("提示");
const QString kLoginFailed = QStringLiteral("登录失败");
const QString kConnectFailed = QStringLiteral("与服务器连接失败，请检查网络情况！");

} // namespace

TfrmLogin *frmLogin = nullptr;

TfrmLogin::TfrmLogin(QWidget *owner, bool showAtOnce) : QDialog(owner)
{
    // A new login window starts with the session marked not logged in; only RecordSession sets it
    // again.
    if (dm_com)
        dm_com->LoggedIn = false;
    BuildForm();
    if (showAtOnce)
        show();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::BuildForm()
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(quillet::platform::productName());
    QFrame *client = makeFramedClient(this, kClientWidth, kClientHeight);
    CentreWhenFirstShown(this, false);
    const int w = client->width();

    const TitleBar titleBar =
        makeTitleBar(client, quillet::platform::productName(),
                     {QStringLiteral("Panel2"), QStringLiteral("Image2"), QStringLiteral("Label3"),
                      QStringLiteral("Panel10"), QStringLiteral("Image3")},
                     QSize(40, 30));
    Panel2 = titleBar.bar;
    Panel10 = titleBar.closePanel;
    Image3 = titleBar.close;
    Image3->OnClick = [this](TImage *) { Image3Click(); };

    Image4 = new TImage(client);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setGeometry(0, 40, w, 100);
    Image4->setPixmap(loginBanner(w, 100));
    Image1 = new TImage(Image4);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, w, 100);

    Label1 = new QLabel(QStringLiteral("单位邮箱:"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(yaHeiFont(14));
    Label1->setGeometry(62, 156, 84, 32);
    Edit_UserName = makeFramedEdit(client, QStringLiteral("Panel7"),
                                   QStringLiteral("Edit_UserName"), QRect(148, 156, 270, 32));
    // makeFramedEdit puts the edit inside a new frame, so that frame is taken back as the edit's
    // parent.
    Panel7 = static_cast<QFrame *>(Edit_UserName->parentWidget());

    Label2 = new QLabel(QStringLiteral("密　　码:"), client);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(yaHeiFont(14));
    Label2->setGeometry(62, 200, 84, 32);
    Edit_Password = makeFramedEdit(client, QStringLiteral("Panel8"),
                                   QStringLiteral("Edit_Password"), QRect(148, 200, 270, 32));
    setPasswordStars(Edit_Password);
    Panel8 = static_cast<QFrame *>(Edit_Password->parentWidget());

    CheckBox_setPwd = new QCheckBox(QStringLiteral("记住密码"), client);
    CheckBox_setPwd->setObjectName(QStringLiteral("CheckBox_setPwd"));
    CheckBox_setPwd->setFont(yaHeiFont(13));
    CheckBox_setPwd->setGeometry(148, 238, 110, 22);
    connect(CheckBox_setPwd, &QCheckBox::clicked, this, [this] { CheckBox_setPwdClick(); });
    CheckBox_isAutoLogin = new QCheckBox(QStringLiteral("自动登录"), client);
    CheckBox_isAutoLogin->setObjectName(QStringLiteral("CheckBox_isAutoLogin"));
    CheckBox_isAutoLogin->setFont(yaHeiFont(13));
    CheckBox_isAutoLogin->setGeometry(308, 238, 110, 22);
    // Hidden, but LoadSettings still sets it and SaveSettings still stores it, so a saved
    // auto-login value is kept.
    CheckBox_isAutoLogin->hide();
    connect(CheckBox_isAutoLogin, &QCheckBox::clicked, this,
            [this] { CheckBox_isAutoLoginClick(); });

    Label_name = new TImageButton(QStringLiteral("登            录"), client);
    Label_name->setObjectName(QStringLiteral("Label_name"));
    Label_name->setGeometry(148, 266, 270, 38);
    // As the dialog's default button, Enter in either edit starts the login.
    Label_name->setDefault(true);
    connect(Label_name, &QPushButton::clicked, this, [this] { Label_nameClick(); });

    // Bottom bar: the two links, split by a 1-px line.
    auto *bottom = new QFrame(client);
    bottom->setObjectName(QStringLiteral("Panel3"));
    bottom->setGeometry(0, client->height() - 34, w, 34);
    FillWithColor(bottom, 0xF5F5F5);
    Label4 = makeLinkLabel(bottom, QStringLiteral("Label4"), QStringLiteral("注册帐号"));
    Label5 = makeLinkLabel(bottom, QStringLiteral("Label5"), QStringLiteral(" 忘了密码"));
    // The two links are centred as one group with a 13-px gap for the divider: with widths 60 and
    // 64 on a 496-px client the group is 137 px, left = (496 - 137) / 2 = 179, and the divider
    // sits at 179 + 60 + 6 = 245.
    const int linksWidth = Label4->width() + 13 + Label5->width();
    const int left = (w - linksWidth) / 2;
    // Each link is centred vertically in the 34-px bar.
    Label4->move(left, (34 - Label4->height()) / 2);
    auto *line = new QFrame(bottom);
    line->setObjectName(QStringLiteral("Shape1"));
    line->setGeometry(left + Label4->width() + 6, 10, 1, 14);
    FillWithColor(line, kEditFrameColor);
    Label5->move(left + Label4->width() + 13, (34 - Label5->height()) / 2);
    Label4->OnClick = [this](TImage *) { Label4Click(); };
    Label5->OnClick = [this](TImage *) { Label5Click(); };

    Edit_UserName->setFocus();
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program causes reload the settings; a spontaneous show, such as a restore
    // from the window system, keeps what was typed.
    if (!event->spontaneous())
        FormShow();
}

void TfrmLogin::FormShow()
{
    LoadSettings();
}

void TfrmLogin::LoadSettings()
{
    const RememberedLogin saved = readRememberedLogin();
    Edit_UserName->setText(saved.account);
    // Without a remembered password the field is cleared, so no text from an earlier attempt stays
    // behind.
    if (saved.fillPassword) {
        Edit_Password->setText(saved.password);
        CheckBox_setPwd->setChecked(true);
    } else {
        Edit_Password->clear();
        CheckBox_setPwd->setChecked(false);
    }
    CheckBox_isAutoLogin->setChecked(saved.autoLogin);
}

void TfrmLogin::SaveSettings(const QString &account, const QString &password)
{
    // The pair is stored together with both checkbox states.
    writeRememberedLogin(account, password, CheckBox_setPwd->isChecked(),
                         CheckBox_isAutoLogin->isChecked());
    // The silent re-login of this run uses the pair just accepted.
    SetSessionLogin(account, password);
}

// Account, user id and organisation name are stored converted to code page 936; nothing happens
// when dm_com does not exist.
void TfrmLogin::RecordSession(const QString &account, const QString &userid, const QString &name,
                              int usertype)
{
    if (!dm_com)
        return;
    dm_com->LoggedIn = true;
    dm_com->UserInfo.Account = toCodePage936(account);
    dm_com->UserInfo.UserId = toCodePage936(userid);
    dm_com->UserInfo.OrgName = toCodePage936(name);
    dm_com->UserType = usertype;
}

void TfrmLogin::Label_nameClick()
{
    DoLogin();
}

void TfrmLogin::DoLogin()
{
    // Each attempt starts as logged out, and only the success branch sets it again through
    // RecordSession.
    if (dm_com)
        dm_com->LoggedIn = false;
    // Trimming comes before the emptiness checks, so a field holding only blanks counts as empty.
    const QString account = trimBlanks(Edit_UserName->text());
    const QString password = trimBlanks(Edit_Password->text());
    if (account.isEmpty()) {
        ui::messageBox(this, QStringLiteral("请输入单位邮箱"), kHint, ui::MsgIcon::Warning);
        Edit_UserName->setFocus();
        return;
    }
    if (password.isEmpty()) {
        ui::messageBox(this, QStringLiteral("请输入密码"), kHint, ui::MsgIcon::Warning);
        Edit_Password->setFocus();
        return;
    }

    // The button stays disabled and relabelled for the whole attempt; Finish at the end restores
    // it on every path past the field checks.
    Label_name->setText(QStringLiteral("登录中"));
    Label_name->setEnabled(false);

    tagLoginParam param;
    param.aid = account;
    param.password = password;
    param.version = QString::fromLatin1(ClientVersion);
    param.type = kOrganisationUserType;
    TLoginMethod method;
    // param and method live in this frame and the job gets only their addresses; the results are
    // read back from method right after WaitForJob.
    method.Param = &param;

    // Reset before the job starts; OnLoginDone hands the job's success flag, with this field, to
    // EndJobWait.
    ThreadOk = 0;
    auto *job = new TThreadLogin(true);
    job->Command = 0;
    job->Param = &method;
    // The callback holds a QPointer, so it does nothing once the dialog has been destroyed.
    job->OnDone = [self = QPointer<TfrmLogin>(this)](TThreadBaseP *sender, int command, int success,
                                                     int result, void *p) {
        if (self)
            self->OnLoginDone(sender, command, success, result, p);
    };
    WaitForJob(this, WaitForm, ThreadOk, job, QStringLiteral("正在登录，请稍候......"));

    const int code = method.GetCode();
    const auto *item = method.GetItemAs<tagLoginParam>(0);
    // A success must carry exactly one item; any other count is reported as a connection failure,
    // although the account has already been remembered by then.
    const bool oneItem = method.GetCount() == 1;
    if (!ThreadOk) {
        ui::messageBox(this, kConnectFailed, kHint, ui::MsgIcon::Warning);
    } else if (code == 0 || code == kCodeNewVersion) {
        SaveSettings(account, password);
        if (!oneItem) {
            ui::messageBox(this, kConnectFailed, kHint, ui::MsgIcon::Warning);
        } else {
            // item is still tested for null; empty strings and type 0 are recorded in its place.
            RecordSession(account, item ? item->userid : QString(), item ? item->name : QString(),
                          item ? item->type : 0);
            if (code == kCodeNewVersion)
                CheckForNewVersion(this, true);
            succeeded_ = true;
            // succeeded_ is set before accept(), so nothing later that rejects this window ends
            // the program.
            showMainWindow();
            accept();
        }
    } else if (code == kCodeVersionTooOld) {
        // Too old a client: only the update check runs, and nothing is saved or recorded.
        CheckForNewVersion(this, true);
    } else if (code == kCodeWrongPassword) {
        // A wrong password with no tries left is shown as a locked account.
        const QString text = item && item->tries == 0
                                 ? QStringLiteral("帐号已锁死，请锁死1小时过后再登录")
                                 : QStringLiteral("密码错误");
        ui::messageBox(this, text, kLoginFailed, ui::MsgIcon::Warning);
    } else {
        // The message text comes in code page 936 and is converted for display.
        ui::messageBox(this, fromCodePage936(GetResultMessage(code)), kLoginFailed,
                       ui::MsgIcon::Warning);
    }
    Finish();
}

void TfrmLogin::Finish()
{
    Label_name->setText(QString::fromUtf8(kLoginButtonIdleCaption));
    Label_name->setEnabled(true);
}

void TfrmLogin::OnLoginDone(TThreadBaseP *, int, int Success, int, void *)
{
    // Passes the job's success flag to EndJobWait along with the same ThreadOk and WaitForm that
    // DoLogin's wait uses.
    EndJobWait(ThreadOk, WaitForm, Success);
}

void TfrmLogin::CheckBox_setPwdClick()
{
    // Auto-login needs a remembered password: unticking remember unticks auto-login, and ticking
    // auto-login ticks remember.
    if (!CheckBox_setPwd->isChecked())
        CheckBox_isAutoLogin->setChecked(false);
}

void TfrmLogin::CheckBox_isAutoLoginClick()
{
    if (CheckBox_isAutoLogin->isChecked())
        CheckBox_setPwd->setChecked(true);
}

void TfrmLogin::Label4Click()
{
    // Modal; the login window stays open behind it.
    TfrmRegster dialog(this);
    dialog.exec();
}

void TfrmLogin::Label5Click()
{
    TfrmSetPwd dialog(this);
    dialog.exec();
}

void TfrmLogin::Image3Click()
{
    reject();
}

void TfrmLogin::reject()
{
    // Closing the login window without a login ends the program, however it is closed.
    if (!succeeded_)
        terminateApplication();
    QDialog::reject();
}
