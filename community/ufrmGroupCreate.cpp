/*
 * Builds the create-group form and, on submit, creates the group with CreateGroup, then asks the
 * user to name contact persons for it. The logo chosen through the cropper is held as bytes in
 * LogoBytes and sent through LogoWireText. Created turns true and the dialog accepts only after a
 * group was created, whatever happens in the contacts step.
 */
#include "community/ufrmGroupCreate.h"

#include "api/uctrlGroup.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/uGroupLogo.h"
#include "community/uRadioGroup.h"
#include "community/ufrmAddGroupContact.h"
#include "core/uMethodBase.h"
#include "core/uResultCode.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui = quillet::ui;

namespace
{

// Captions are placed against x 196 and fields start at 204 on every row.
constexpr int kCaptionRight = 196;
constexpr int kFieldLeft = 204;

} // namespace

TfrmGroupCreate::TfrmGroupCreate(QWidget *owner, const QString &parentId)
    : TBaseForm(owner, 543, 441), ParentId(parentId)
{
    setObjectName(QStringLiteral("frmGroupCreate"));
    setWindowTitle(QStringLiteral("创建群"));
    const quillet::shell::DialogBands bands = quillet::shell::makeDialogBands(Body());
    QWidget *form = bands.upper;

    RowCaption(form, QStringLiteral("Label1"), QStringLiteral("*群名称："), kCaptionRight, 20);
    edtName = new QLineEdit(form);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setGeometry(kFieldLeft, 20, 190, 24);
    edtName->setMaxLength(30);

    // The group type row shares the name row's position and is hidden at once; Button1Click never
    // reads cbGroupType.
    lblGroupType = RowCaption(form, QStringLiteral("lblGroupType"), QStringLiteral("群类型："),
                              kCaptionRight, 20);
    cbGroupType = new QComboBox(form);
    cbGroupType->setObjectName(QStringLiteral("cbGroupType"));
    cbGroupType->addItems({QStringLiteral("普通群"), QStringLiteral("协会群"),
                           QStringLiteral("校友会群"), QStringLiteral("其他")});
    lblGroupType->hide();
    cbGroupType->hide();

    RowCaption(form, QStringLiteral("Label2"), QStringLiteral("群成员类型："), kCaptionRight, 56);
    rgMemType = Choices(form, QStringLiteral("rgMemType"), kMemTypeItems, 3,
                        QRect(kFieldLeft, 56, 190, 24), 2);
    RowCaption(form, QStringLiteral("Label3"), QStringLiteral("加入方式："), kCaptionRight, 88);
    rgAddMode = Choices(form, QStringLiteral("rgAddMode"), kAddModeItems, 1,
                        QRect(kFieldLeft, 88, 196, 72), 0);
    RowCaption(form, QStringLiteral("Label4"), QStringLiteral("是否支持全网搜索："), kCaptionRight,
               168);
    rgCanSearch = Choices(form, QStringLiteral("rgCanSearch"), kNoYesSupport, 2,
                          QRect(kFieldLeft, 168, 190, 24), 1);
    RowCaption(form, QStringLiteral("Label5"), QStringLiteral("成员邀请是否需要管理员审批："),
               kCaptionRight, 200);
    rgInviteAuth = Choices(form, QStringLiteral("rgInviteAuth"), kNoYesNeed, 2,
                           QRect(kFieldLeft, 200, 190, 24), 0);
    RowCaption(form, QStringLiteral("Label6"), QStringLiteral("成员之间是否可见："), kCaptionRight,
               232);
    rgMemVisual = Choices(form, QStringLiteral("rgMemVisual"), kNoYesVisible, 2,
                          QRect(kFieldLeft, 232, 190, 24), 1);
    RowCaption(form, QStringLiteral("Label7"), QStringLiteral("群简介："), kCaptionRight, 268);
    Memo1 = new TLimitedMemo(form, 200);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(kFieldLeft, 268, 318, 112);

    Image1 = LogoPicture(form, QStringLiteral("Image1"), QRect(412, 20, 112, 112));
    btnEditLogo = new QPushButton(QStringLiteral("编辑头像"), form);
    btnEditLogo->setObjectName(QStringLiteral("btnEditLogo"));
    btnEditLogo->setGeometry(424, 140, 88, 26);
    connect(btnEditLogo, &QPushButton::clicked, this, [this] { btnEditLogoClick(); });

    Button1 = bands.submit;
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    edtName->setFocus();
}

TfrmGroupCreate::~TfrmGroupCreate() = default;

void TfrmGroupCreate::btnEditLogoClick()
{
    if (const std::optional<QByteArray> bytes = CropLogo(this))
        SetLogo(*bytes);
}

void TfrmGroupCreate::SetLogo(const QByteArray &bytes)
{
    // The result of OfferLogo is not kept here; the held bytes and the shown picture are passed in
    // for OfferLogo to update.
    OfferLogo(this, bytes, kCreateLogoLimit, kHintCaption, LogoBytes, Image1);
}

void TfrmGroupCreate::Button1Click()
{
    // A missing name stops creation before any request is sent.
    if (!HasGroupName(this, edtName))
        return;
    const QString name = edtName->text();
    std::optional<tagCreateGroupParam> created;
    runWithWaitText(this, kWaitSubmitting, [&] {
        // Radio indices start at 0 while memtype and addmode start at 1, so the third member-type
        // item sends 3. The search, invite and visibility settings are sent as 0-based indices.
        created = CreateGroup(name, Memo1->toPlainText(), rgMemType->ItemIndex() + 1,
                              rgAddMode->ItemIndex() + 1, rgCanSearch->ItemIndex(),
                              LogoWireText(LogoBytes), 0, rgInviteAuth->ItemIndex(),
                              rgMemVisual->ItemIndex(), 1, ParentId);
    });
    // No result means creation failed, so the form stays open for another try.
    if (!created) {
        ReportFailure(this);
        return;
    }
    ui::messageBox(this, QStringLiteral("创建成功"), kHintCaption);
    // The contacts step runs while the dialog is still open, and its outcome does not change
    // Created or the accept that follows.
    NameContacts(created->groupid);
    Created = true;
    accept();
}

void TfrmGroupCreate::NameContacts(const QString &groupId)
{
    ui::messageBox(this, QStringLiteral("请为此群指定单位联系人"), kHintCaption);
    // There are three outcomes: no value when the chooser was left, an empty list when nothing was
    // picked, and otherwise the ids go to RunAddContacts.
    const std::optional<QStringList> ids = ChooseContacts(this);
    if (!ids) {
        ui::messageBox(this, QStringLiteral("稍后您可以通过[群联系人]继续指定联系人"),
                       kHintCaption);
        return;
    }
    if (ids->isEmpty()) {
        ui::messageBox(this, QStringLiteral("没有选择联系人"), kHintCaption);
        return;
    }
    RunAddContacts(this, groupId, *ids);
    ui::messageBox(this, QStringLiteral("操作完成"), kHintCaption);
}
