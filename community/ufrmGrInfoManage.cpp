/*
 * Builds the group settings form, fills it from the caller's group record and, on "应用", sends the
 * edited values with ModifyGroup. The mode is fixed in the constructor and decides what can be
 * edited. ApplyMode runs before Fill, and Fill loads the radio groups only for a positive mode.
 * The logo is held as decoded bytes in LogoBytes. LogoChanged marks a picture accepted through
 * SetLogo, so LogoText sends that picture instead of the stored text. After a successful change
 * the form copies the sent values back into the record it references.
 */
#include "community/ufrmGrInfoManage.h"

#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/uGroupLogo.h"
#include "community/uRadioGroup.h"
#include "core/Ubase64.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uShellLook.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui = quillet::ui;

namespace
{

// Every row's caption is placed against x 340 and its field starts at 346, so the two values move
// together.
constexpr int kCaptionRight = 340;
constexpr int kFieldLeft = 346;
constexpr int kFieldWidth = 233;

} // namespace

TfrmGrInfoManage::TfrmGrInfoManage(QWidget *owner, tagEnumGroupParam &group)
    : TBaseForm(owner, 589, 424), Group(group),
      Mode(group.grouptype == InternalMode ? InternalMode : group.memlevel)
{
    setObjectName(QStringLiteral("frmGrInfoManage"));
    setWindowTitle(QStringLiteral("群设置"));
    const quillet::shell::DialogBands bands = quillet::shell::makeDialogBands(Body());
    QWidget *form = bands.upper;

    auto *left = new QFrame(form);
    left->setObjectName(QStringLiteral("Panel1"));
    left->setGeometry(0, 0, 150, 383);
    FillWithColor(left, kLightGreyColor);
    Image1 = LogoPicture(left, QStringLiteral("Image1"), QRect(20, 20, 110, 110));
    btnEditLogo = new QPushButton(QStringLiteral("编辑头像"), left);
    btnEditLogo->setObjectName(QStringLiteral("btnEditLogo"));
    btnEditLogo->setGeometry(31, 140, 88, 26);
    connect(btnEditLogo, &QPushButton::clicked, this, [this] { btnEditLogoClick(); });

    RowCaption(form, QStringLiteral("Label1"), QStringLiteral("群号码："), kCaptionRight, 16);
    edtGroupNo = new QLineEdit(form);
    edtGroupNo->setObjectName(QStringLiteral("edtGroupNo"));
    edtGroupNo->setGeometry(kFieldLeft, 16, 200, 24);
    edtGroupNo->setReadOnly(true);
    RowCaption(form, QStringLiteral("Label2"), QStringLiteral("群名称："), kCaptionRight, 48);
    edtName = new QLineEdit(form);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setGeometry(kFieldLeft, 48, 200, 24);
    edtName->setMaxLength(30);
    RowCaption(form, QStringLiteral("Label3"), QStringLiteral("群简介："), kCaptionRight, 80);
    Memo1 = new QPlainTextEdit(form);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(kFieldLeft, 80, kFieldWidth, 60);

    RowCaption(form, QStringLiteral("Label4"), QStringLiteral("加入方式："), kCaptionRight, 148);
    rgAddMode = Choices(form, QStringLiteral("rgAddMode"), kAddModeItems, 1,
                        QRect(kFieldLeft, 148, kFieldWidth, 66), 0);
    RowCaption(form, QStringLiteral("Label5"), QStringLiteral("是否公开被搜："), kCaptionRight,
               220);
    rgCanSearch = Choices(form, QStringLiteral("rgCanSearch"), kNoYesSupport, 2,
                          QRect(kFieldLeft, 220, kFieldWidth, 24), 1);
    RowCaption(form, QStringLiteral("Label6"), QStringLiteral("入群邀请是否需要管理员审批："),
               kCaptionRight, 250);
    rgInviteAuth = Choices(form, QStringLiteral("rgInviteAuth"), kNoYesNeed, 2,
                           QRect(kFieldLeft, 250, kFieldWidth, 24), 0);
    RowCaption(form, QStringLiteral("Label7"), QStringLiteral("成员之间是否可见："), kCaptionRight,
               280);
    rgMemVisual = Choices(form, QStringLiteral("rgMemVisual"), kNoYesVisible, 2,
                          QRect(kFieldLeft, 280, kFieldWidth, 24), 1);
    RowCaption(form, QStringLiteral("Label8"), QStringLiteral("群成员类型："), kCaptionRight, 310);
    rgMemType = Choices(form, QStringLiteral("rgMemType"), kMemTypeItems, 3,
                        QRect(kFieldLeft, 310, kFieldWidth, 24), 2);
    RowCaption(form, QStringLiteral("Label9"), QStringLiteral("是否自动交换名片："), kCaptionRight,
               340);
    rgAutoEx = Choices(form, QStringLiteral("rgAutoEx"), kNoYesExchange, 2,
                       QRect(kFieldLeft, 340, kFieldWidth, 24), 1);

    Button1 = bands.submit;
    Button1->setText(QStringLiteral("应用"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // ApplyMode needs the widgets built above. Fill then loads values into them, including radio
    // groups that ApplyMode may have disabled.
    ApplyMode();
    Fill();
}

TfrmGrInfoManage::~TfrmGrInfoManage() = default;

void TfrmGrInfoManage::ApplyMode()
{
    // Mode 0 is an ordinary member: the texts are read-only and "应用" and logo editing are off.
    // Mode 100 keeps the texts and buttons on but disables every radio group, matching
    // ChangedKeys, which then lists only name, remark and logo.
    const bool member = Mode == 0;
    edtName->setReadOnly(member);
    Memo1->setReadOnly(member);
    if (member) {
        // Read-only texts take their parent's colour.
        for (QWidget *w : {static_cast<QWidget *>(edtName), static_cast<QWidget *>(Memo1)}) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, w->parentWidget()->palette().color(QPalette::Window));
            w->setPalette(p);
        }
    }
    const bool settings = Mode != 0 && Mode != InternalMode;
    for (TRadioGroup *g : {rgAddMode, rgCanSearch, rgInviteAuth, rgMemVisual, rgMemType, rgAutoEx})
        g->setEnabled(settings);
    Button1->setEnabled(!member);
    btnEditLogo->setEnabled(!member);
}

void TfrmGrInfoManage::Fill()
{
    edtGroupNo->setText(Group.groupno);
    edtName->setText(Group.groupname);
    Memo1->setPlainText(Group.groupremark);
    // An administrator level and InternalMode are both positive, so an internal group's radios are
    // still filled for display. addmode and memtype are stored from 1 while radio indices start at
    // 0: addmode 2 selects the second item.
    if (Mode > 0) {
        rgAddMode->SetItemIndex(Group.addmode - 1);
        rgCanSearch->SetItemIndex(Group.cansearch);
        rgMemVisual->SetItemIndex(Group.memvisual);
        rgMemType->SetItemIndex(Group.memtype - 1);
        rgInviteAuth->SetItemIndex(Group.inviteauth);
        rgAutoEx->SetItemIndex(Group.autoex);
    }
    if (!Group.grouplogo.isEmpty()) {
        // The decoded bytes are kept for display. Unless a new picture is accepted, LogoText sends
        // the record's original text rather than re-encoding these bytes.
        LogoBytes = Base64Decode(Group.grouplogo.toLatin1());
        ShowLogo(Image1, LogoBytes);
    }
}

void TfrmGrInfoManage::btnEditLogoClick()
{
    if (const std::optional<QByteArray> bytes = CropLogo(this))
        SetLogo(*bytes);
}

void TfrmGrInfoManage::SetLogo(const QByteArray &bytes)
{
    // LogoChanged turns true only when OfferLogo accepts the picture, and it never turns back. A
    // later refused picture still leaves the last accepted bytes to be sent.
    if (OfferLogo(this, bytes, kSettingsLogoLimit, QString(), LogoBytes, Image1))
        LogoChanged = true;
}

QStringList TfrmGrInfoManage::ChangedKeys() const
{
    QStringList keys{QStringLiteral("groupname"), QStringLiteral("groupremark"),
                     QStringLiteral("grouplogo")};
    // An internal group's request never carries the six radio settings, so whatever its disabled
    // radios show is left out of the keys.
    if (Mode != InternalMode)
        keys << QStringLiteral("memtype") << QStringLiteral("addmode")
             << QStringLiteral("cansearch") << QStringLiteral("inviteauth")
             << QStringLiteral("memvisual") << QStringLiteral("autoex");
    return keys;
}

QString TfrmGrInfoManage::LogoText() const
{
    return LogoChanged ? LogoWireText(LogoBytes) : Group.grouplogo;
}

void TfrmGrInfoManage::Button1Click()
{
    const QString name = edtName->text();
    const QString remark = Memo1->toPlainText();
    const QString logo = LogoText();
    // Reverses Fill's offset, so the first radio item becomes memtype 1. Every value is read
    // before the wait, so the call inside works only on these copies.
    const int memtype = rgMemType->ItemIndex() + 1;
    const int addmode = rgAddMode->ItemIndex() + 1;
    const int cansearch = rgCanSearch->ItemIndex();
    const int memvisual = rgMemVisual->ItemIndex();
    const int inviteauth = rgInviteAuth->ItemIndex();
    const int autoex = rgAutoEx->ItemIndex();
    const QStringList keys = ChangedKeys();
    bool changed = false;
    // changed stays false unless ModifyGroup reports success; the keys list which of the passed
    // values it sends.
    runWithWaitText(this, kWaitSubmitting, [&] {
        changed = ModifyGroup(Group.groupid, name, remark, logo, memtype, addmode, cansearch,
                              memvisual, inviteauth, autoex, &keys);
    });
    // On failure the record is left untouched, so the page keeps its previous values.
    if (!changed) {
        ReportFailure(this);
        return;
    }
    ui::messageBox(this, QStringLiteral("修改成功！"), kHintCaption);
    // Writes into the caller's record only after the success message, so the group page sees the
    // new name, remark and logo text without reloading.
    Group.groupname = name;
    Group.groupremark = remark;
    Group.grouplogo = logo;
    Group.addmode = addmode;
    Group.memtype = memtype;
    Group.cansearch = cansearch;
    Group.memvisual = memvisual;
    Group.inviteauth = inviteauth;
}
