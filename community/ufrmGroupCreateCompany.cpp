/*
 * Builds and runs the dialog that creates an internal group of the organisation from a name, an
 * introduction and an optional logo. btnChooseLogoClick reads a picture file and hands it to
 * OfferLogo, which holds the accepted bytes in LogoBytes and shows them in Image1. Button1Click
 * checks the name, then sends the name, the introduction text and LogoWireText(LogoBytes) to
 * CreateCompanygroup under a wait text. On success it sets Created and accepts. On failure it
 * reports the failure and leaves the dialog open for another try.
 */
#include "community/ufrmGroupCreateCompany.h"

#include "api/uctrlGroup.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/uGroupLogo.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uShellLook.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui = quillet::ui;

TfrmGroupCreateCompany::TfrmGroupCreateCompany(QWidget *owner) : TBaseForm(owner, 442, 350)
{
    setObjectName(QStringLiteral("frmGroupCreateCompany"));
    setWindowTitle(QStringLiteral("创建单位内部群"));
    const quillet::shell::DialogBands bands = quillet::shell::makeDialogBands(Body());
    QWidget *form = bands.upper;

    RowCaption(form, QStringLiteral("Label1"), QStringLiteral("群名称："), 90, 20);
    edtName = new QLineEdit(form);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setGeometry(96, 20, 220, 24);
    // The name is cut at 30 characters while typing, so the request never carries a longer one.
    edtName->setMaxLength(30);
    RowCaption(form, QStringLiteral("Label2"), QStringLiteral("群简介："), 90, 56);
    // The introduction box is a TLimitedMemo built with 200.
    Memo1 = new TLimitedMemo(form, 200);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(96, 56, 330, 80);
    RowCaption(form, QStringLiteral("Label3"), QStringLiteral("群头像:"), 90, 148);
    Image1 = LogoPicture(form, QStringLiteral("Image1"), QRect(96, 148, 100, 100));
    btnChooseLogo = new QPushButton(QStringLiteral("选择图 片"), form);
    btnChooseLogo->setObjectName(QStringLiteral("btnChooseLogo"));
    btnChooseLogo->setGeometry(210, 222, 88, 26);
    connect(btnChooseLogo, &QPushButton::clicked, this, [this] { btnChooseLogoClick(); });
    lblNote = new QLabel(QStringLiteral("注：单位内部群，只能由管理员添加或删除群成员，用户不能查"
                                        "找加入，也不能退出群。"),
                         form);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setGeometry(16, 258, 410, 40);
    lblNote->setWordWrap(true);

    Button1 = bands.submit;
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    edtName->setFocus();
}

TfrmGroupCreateCompany::~TfrmGroupCreateCompany() = default;

void TfrmGroupCreateCompany::btnChooseLogoClick()
{
    const QString path = ui::openFileName(
        this, QString(), QString(),
        QStringLiteral("所有图片|*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf|PNG|*.png|GIF|*.gif|"
                       "JPEG|*.jpg;*.jpeg|BMP|*.bmp|EMF|*.emf|WMF|*.wmf"));
    if (path.isEmpty())
        return;
    // One byte past the limit is enough to refuse a picture that is too large; a file that
    // cannot be read offers nothing, which is refused as no picture.
    QFile file(path);
    const QByteArray bytes =
        file.open(QIODevice::ReadOnly) ? file.read(kCreateLogoLimit + 1) : QByteArray();
    // LogoBytes and Image1 are passed as the targets, so the chosen picture is held and shown in
    // one step.
    OfferLogo(this, bytes, kCreateLogoLimit, kHintCaption, LogoBytes, Image1);
}

void TfrmGroupCreateCompany::Button1Click()
{
    // An unacceptable name stops here, before any wait text or request.
    if (!HasGroupName(this, edtName))
        return;
    const QString name = edtName->text();
    std::optional<tagCreateCompanygroupParam> created;
    // The lambda captures by reference and fills created. It stays empty when CreateCompanygroup
    // yields nothing, and the check below catches that.
    runWithWaitText(this, kWaitSubmitting, [&] {
        created = CreateCompanygroup(name, Memo1->toPlainText(), LogoWireText(LogoBytes));
    });
    if (!created) {
        ReportFailure(this);
        return;
    }
    ui::messageBox(this, QStringLiteral("创建成功"), kHintCaption);
    // Created is set before accept, so the caller sees it as soon as exec returns.
    Created = true;
    accept();
}
