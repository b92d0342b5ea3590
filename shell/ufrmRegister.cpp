/*
 * Builds the registration dialog in code, on a framed client area with its own title bar, and
 * sends the new account to the server. Six visible labelled rows take the entries. The
 * picture-code row, the server row and Button1 are created but kept hidden. The bottom image
 * button forwards to Button1Click, which checks the fields in order, calls Register under a wait
 * text, and then either accepts the dialog or maps the result code to a warning. The title bar's
 * close image rejects the dialog.
 */
#include "shell/ufrmRegister.h"

#include "core/Ubase64.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "core/uformBase.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "platform/SafeWrite.h"
#include "shell/uAccountChecks.h"
#include "shell/uShellLook.h"
#include "shell/uctrlUser.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using quillet::platform::toCodePage936;
using namespace quillet::shell;
namespace ui = quillet::ui;

namespace
{

// Labels start at x 20 and end 6 pixels before the edits at x 112, so each label is 112 - 20 - 6 =
// 86 wide. Rows are 30 high.
constexpr int kClientWidth = 398;
constexpr int kClientHeight = 365;
constexpr int kRowLeft = 20;
constexpr int kEditLeft = 112;
constexpr int kEditWidth = 254;
constexpr int kRowHeight = 30;

const QString kHint = QStringLiteral("提示");

} // namespace

TfrmRegster::TfrmRegster(QWidget *owner) : QDialog(owner)
{
    BuildForm();
}

TfrmRegster::~TfrmRegster() = default;

// The label and its framed edit share the same top and row height. The edit's frame gets
// panelName, so the caller only needs to keep the returned edit.
QLineEdit *TfrmRegster::AddRow(QWidget *parent, int top, const QString &label,
                               const QString &labelName, const QString &panelName,
                               const QString &editName)
{
    auto *l = new QLabel(label, parent);
    l->setObjectName(labelName);
    l->setFont(yaHeiFont(13));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(kRowLeft, top, kEditLeft - kRowLeft - 6, kRowHeight);
    return makeFramedEdit(parent, panelName, editName,
                          QRect(kEditLeft, top, kEditWidth, kRowHeight));
}

void TfrmRegster::BuildForm()
{
    setObjectName(QStringLiteral("frmRegster"));
    setWindowTitle(QStringLiteral("单位用户注册"));
    QFrame *client = makeFramedClient(this, kClientWidth, kClientHeight);
    CentreWhenFirstShown(this, true);

    // Of the title bar, only the bar, the title and the close image are kept. The close image is
    // wired to Image2Click, which rejects the dialog.
    const TitleBar titleBar =
        makeTitleBar(client, QStringLiteral("注册"),
                     {QStringLiteral("Panel2"), QStringLiteral("Image1"), QStringLiteral("Label9"),
                      QStringLiteral("Panel3"), QStringLiteral("Image2")},
                     QSize(40, 29));
    Panel2 = titleBar.bar;
    Label9 = titleBar.title;
    Image2 = titleBar.close;
    Image2->OnClick = [this](TImage *) { Image2Click(); };

    // Rows start at 54 and step 38, which leaves 8 pixels between 30-high rows. The tops run 54,
    // 92, 130, 168, 206 and 244, and top ends at 282, where the hidden rows are stacked.
    int top = 54;
    const int step = 38;
    Edit_mail = AddRow(client, top, QStringLiteral("单位邮箱："), QStringLiteral("Label1"),
                       QStringLiteral("Panel4"), QStringLiteral("Edit_mail"));
    Edit_mail->setToolTip(QStringLiteral("稍后接收激活邮件并用此邮箱登录"));
    Edit_mail->setPlaceholderText(QStringLiteral("稍后接收激活邮件并用此邮箱登录"));
    top += step;
    Edit_name = AddRow(client, top, QStringLiteral("单位名称："), QStringLiteral("Label2"),
                       QStringLiteral("Panel5"), QStringLiteral("Edit_name"));
    Edit_name->setToolTip(QStringLiteral("注册后不可更改"));
    Edit_name->setPlaceholderText(QStringLiteral("单位名称"));
    top += step;
    Edit_user = AddRow(client, top, QStringLiteral("联系人："), QStringLiteral("Label3"),
                       QStringLiteral("Panel6"), QStringLiteral("Edit_user"));
    Edit_user->setPlaceholderText(QStringLiteral("联系人姓名"));
    top += step;
    Edit_tel = AddRow(client, top, QStringLiteral("联系电话："), QStringLiteral("Label4"),
                      QStringLiteral("Panel7"), QStringLiteral("Edit_tel"));
    Edit_tel->setPlaceholderText(QStringLiteral("手机或固话"));
    top += step;
    Edit_pwd = AddRow(client, top, QStringLiteral("密码："), QStringLiteral("Label5"),
                      QStringLiteral("Panel8"), QStringLiteral("Edit_pwd"));
    setPasswordStars(Edit_pwd);
    Edit_pwd->setPlaceholderText(QStringLiteral("6-15位字符"));
    top += step;
    Edit_pwdConfirm = AddRow(client, top, QStringLiteral("密码确认："), QStringLiteral("Label6"),
                             QStringLiteral("Panel9"), QStringLiteral("Edit_pwdConfirm"));
    setPasswordStars(Edit_pwdConfirm);
    Edit_pwdConfirm->setToolTip(QStringLiteral("输入密码"));
    Edit_pwdConfirm->setPlaceholderText(QStringLiteral("再输入一次密码"));
    top += step;

    // The picture-code and server rows are not in use; they stay hidden under the last row.
    Label7 = new QLabel(QStringLiteral("验证码："), client);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setGeometry(kRowLeft, top, kEditLeft - kRowLeft - 6, kRowHeight);
    Label7->hide();
    // This edit is 66 narrower than the others, leaving room for the picture at its right. The row
    // is hidden through the edit's parent widget rather than the edit itself.
    Edit_imgcode = makeFramedEdit(client, QStringLiteral("Panel12"), QStringLiteral("Edit_imgcode"),
                                  QRect(kEditLeft, top, kEditWidth - 66, kRowHeight));
    Edit_imgcode->setPlaceholderText(QStringLiteral("点击右侧图片刷新验证码"));
    Edit_imgcode->parentWidget()->hide();
    Image_imgcode = new TImage(client);
    Image_imgcode->setObjectName(QStringLiteral("Image_imgcode"));
    // The picture starts at x = 112 + 254 - 60 = 306 and ends at 366, the same right edge as the
    // edits. That leaves a 6-pixel gap after the shortened edit, which ends at 300.
    Image_imgcode->setGeometry(kEditLeft + kEditWidth - 60, top + 5, 60, 20);
    Image_imgcode->setScaledContents(true);
    Image_imgcode->setCursor(Qt::PointingHandCursor);
    Image_imgcode->OnClick = [this](TImage *) { Image_imgcodeClick(); };
    Image_imgcode->hide();
    Label8 = new QLabel(QStringLiteral("服务器："), client);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(kRowLeft, top, kEditLeft - kRowLeft - 6, kRowHeight);
    Label8->hide();
    ComboBox1 = new QComboBox(client);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(kEditLeft, top, kEditWidth, kRowHeight);
    ComboBox1->hide();
    // Hidden but still the default button and still connected. Visible clicks reach the same
    // handler through Label_name.
    Button1 = new QPushButton(QStringLiteral("提交"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto *bottom = new QFrame(client);
    bottom->setObjectName(QStringLiteral("Panel11"));
    bottom->setGeometry(0, client->height() - 64, client->width(), 64);
    FillWithColor(bottom, 0xF5F5F5);
    // The button is 38 high at y 13, which centres it in the 64-high band (13 + 38 + 13).
    Label_name = new TImageButton(QStringLiteral("注         册"), bottom);
    Label_name->setObjectName(QStringLiteral("Label_name"));
    Label_name->setGeometry(kEditLeft, 13, kEditWidth, 38);
    connect(Label_name, &QPushButton::clicked, this, [this] { Label_nameClick(); });

    Edit_mail->setFocus();
}

bool TfrmRegster::Refuse(const QString &text, QLineEdit *focus)
{
    ui::messageBox(this, text, kHint, ui::MsgIcon::Warning);
    focus->setFocus();
    return false;
}

// The visible button only forwards, so both buttons share one check-and-submit path.
void TfrmRegster::Label_nameClick()
{
    Button1Click();
}

void TfrmRegster::Button1Click()
{
    // Checked as typed, in this order; the first failure stops.
    const QString mail = Edit_mail->text();
    // Empty is tested before format, so each case gets its own message. The format check sees the
    // address converted to code page 936.
    if (mail.isEmpty())
        return void(Refuse(QStringLiteral("请输入邮箱"), Edit_mail));
    if (!IsValidEmail(toCodePage936(mail)))
        return void(Refuse(QStringLiteral("邮箱格式不对"), Edit_mail));
    if (Edit_name->text().isEmpty())
        return void(Refuse(QStringLiteral("请输入单位名称"), Edit_name));
    if (Edit_user->text().isEmpty())
        return void(Refuse(QStringLiteral("请输入联系人"), Edit_user));
    if (Edit_tel->text().isEmpty())
        return void(Refuse(QStringLiteral("请输入联系电话"), Edit_tel));
    if (!IsAcceptedPasswordLength(Edit_pwd->text()))
        return void(Refuse(QStringLiteral("密码6至15位"), Edit_pwd));
    if (!SamePassword(Edit_pwd->text(), Edit_pwdConfirm->text()))
        return void(Refuse(QStringLiteral("两次密码输入不一致"), Edit_pwdConfirm));

    // An empty userid means failure. Register is passed the hidden picture-code edit's text and a
    // trailing 0.
    QString userid;
    runWithWaitText(this, QStringLiteral("正在提交，请稍候......"), [&] {
        userid = Register(mail, Edit_name->text(), Edit_pwd->text(), Edit_imgcode->text(),
                          Edit_user->text(), Edit_tel->text(), 0);
    });
    if (!userid.isEmpty()) {
        ui::messageBox(this, QStringLiteral("请查收邮件，并按邮件提示进行激活！"),
                       QStringLiteral("注册成功"), ui::MsgIcon::Information);
        accept();
        return;
    }
    // Four codes get their own message, and any other code goes through UnknownErrorText. A
    // failure leaves the dialog open, with no session check.
    const int code = LastResultCode;
    QString text;
    switch (code) {
    case -2:
        text = QStringLiteral("验证码错误！");
        break;
    case -402:
        text = QStringLiteral("此邮箱已经被注册！");
        break;
    case -503:
        text = QStringLiteral("验证码过期！");
        break;
    case -505:
        text = QStringLiteral("验证码在已经发送超过次数！");
        break;
    default:
        text = UnknownErrorText(code);
        break;
    }
    ui::messageBox(this, text, kHint, ui::MsgIcon::Warning);
}

void TfrmRegster::Image2Click()
{
    reject();
}

void TfrmRegster::Image_imgcodeClick()
{
    // GetImageCode's Base64 text is decoded, written to imgcode.jpg in DataDir, and loaded back
    // from that file. If the write fails, or the file does not load as a picture, the shown
    // picture stays as it was.
    const QByteArray picture = Base64Decode(GetImageCode().toLatin1());
    const QString path = DataDir + QStringLiteral("imgcode.jpg");
    if (!quillet::platform::writeFileSafely(path, picture))
        return;
    QPixmap pm;
    if (pm.load(path))
        Image_imgcode->setPixmap(pm);
}
