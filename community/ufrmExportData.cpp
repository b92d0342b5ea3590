/*
 * Copies persons' cards from a group's member list into the local capture table "usercard". For
 * each person, the button downloads the card and keeps it only when its item "179" yields an
 * 11-digit number starting with 1 that the table does not already hold. The front side drawn by
 * the card view is stored as base64 JPEG. A database error stops the run and is shown to the user.
 */
#include "community/ufrmExportData.h"

#include "card/udmOther.h"
#include "card/ufmViewCard.h"
#include "core/Ubase64.h"
#include "core/Ulog.h"
#include "core/Uutil.h"
#include "core/uDialogWindow.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "core/ufrmWait.h"
#include "platform/Database.h"

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

constexpr int kMobileLength = 11;

// Blanks and control characters at both ends go.
QString trimControls(const QString &text)
{
    // Every code point up to 0x20 counts as a blank, so "\t13812345678\r\n" becomes "13812345678".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// The text is trimmed, then its last 11 characters are taken and trimmed again. For example, "Tel:
// 13812345678" gives "13812345678". "Tel 1381234567" gives " 1381234567", which trims to 10
// characters and returns empty.
QString CapturedMobile(const QString &itemText)
{
    QString mobile = trimControls(itemText);
    if (mobile.size() < kMobileLength)
        return {};
    mobile = trimControls(mobile.right(kMobileLength));
    if (mobile.size() < kMobileLength)
        return {};
    // Anything outside Latin-1 becomes "?" and fails the digit check.
    if (!IsAllDigits(mobile.toLatin1()) || mobile.at(0) != QLatin1Char('1'))
        return {};
    return mobile;
}

// Returns how many rows already hold this number; ExportCard skips the card at 1 or more, so no
// number is stored twice.
int CountCapturedMobile(quillet::platform::Database &db, const QString &mobile)
{
    return db.countRows(QStringLiteral("select fsMobile from usercard where fsMobile=?"), {mobile});
}

// Each row gets a new GUID as its card id.
int InsertCapturedCard(quillet::platform::Database &db, const QString &name, const QString &mobile,
                       const QString &sideOneData, const QString &sideTwoData, qint64 signinTime)
{
    return db.execute(
        QStringLiteral("insert into usercard"
                       "(fsCardID,fsName,fsMobile,fsSideOneData,fsSideTwoData,fsSigninTime)"
                       "values(?,?,?,?,?,?)"),
        {NewGuidText(), name, mobile, sideOneData, sideTwoData, signinTime});
}

TfrmExportData::TfrmExportData(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("导出数据"));
    quillet::ui::useDialogTitleBar(this);
    CentreWhenFirstShown(this, true);
    resize(752, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Button1 = new QPushButton(QStringLiteral("开始导出数据"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(15, 5, 121, 32);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    fmViewCard1 = new TfmViewCard(this);
    fmViewCard1->setObjectName(QStringLiteral("fmViewCard1"));
    layout->addWidget(Panel1);
    layout->addWidget(fmViewCard1, 1);
}

TfrmExportData::~TfrmExportData() = default;

// Uses CaptureDb when it is set, otherwise dmOther's connection. With neither, it throws the
// DatabaseError that Button1Click catches.
quillet::platform::Database &TfrmExportData::captureDb()
{
    if (CaptureDb)
        return *CaptureDb;
    if (!dmOther)
        throw quillet::platform::DatabaseError(QStringLiteral("capturedb.mdb is not open"));
    return dmOther->ADOConnection1;
}

// Only members of type 0 are exported. Members must stay valid for the whole run, and the button
// stays disabled until the run ends or fails.
void TfrmExportData::Button1Click()
{
    if (!Members)
        return;
    Button1->setEnabled(false);
    try {
        for (const tagEnumGroupMemberParam &member : *Members)
            if (member.type == 0)
                ExportMember(member.id, GroupId);
    } catch (const quillet::platform::DatabaseError &e) {
        // The run stops at this card; the command stays usable and the user learns why.
        WriteLog(QStringLiteral("export to capture list: ") + e.message());
        Button1->setEnabled(true);
        fmViewCard1->ClearCard();
        quillet::ui::messageBox(this, QStringLiteral("导出失败：") + e.message(),
                                QStringLiteral("提示"), quillet::ui::MsgIcon::Warning);
        return;
    }
    quillet::ui::messageBox(this, QStringLiteral("导出完成"), QString());
    Button1->setEnabled(true);
    fmViewCard1->ClearCard();
}

void TfrmExportData::ExportMember(const QString &cardId, const QString &groupId)
{
    int cardType = 0;
    QString cardText;
    runWithWaitText(this, QStringLiteral("正在下载，请稍候......"),
                    [&] { cardText = DownCardGroup(cardType, cardId, groupId); });
    ExportCard(cardText, cardType);
}

void TfrmExportData::ExportCard(const QString &cardText, int cardType)
{
    if (cardText.isEmpty())
        return;
    QString xml = cardText;
    if ((cardType & 0x10) && dmOther)
        xml = dmOther->NormalizeCardXml(xml);
    const QString mobile = CapturedMobile(TdmOther::GetItemText(xml, "179"));
    if (mobile.isEmpty())
        return;
    quillet::platform::Database &db = captureDb();
    if (CountCapturedMobile(db, mobile) >= 1)
        return;
    // Every card is drawn into this same file under DataDir and read straight back, so the file
    // only ever holds the latest card.
    const QString picture = QDir(DataDir).filePath(QStringLiteral("tesselpic.jpg"));
    fmViewCard1->ClearCard();
    fmViewCard1->SetZoom(1.2);
    fmViewCard1->ShowCard(xml, false);
    // A card that cannot be drawn is skipped rather than stored with a stale picture.
    if (!fmViewCard1->SaveFrontSideJpeg(picture))
        return;
    const QByteArray jpeg = ReadWholeFile(picture);
    if (jpeg.isEmpty())
        return;
    InsertCapturedCard(db, QString(), mobile, QString::fromLatin1(Base64Encode(jpeg)), QString(),
                       NowUnixMs());
}

// The list is taken by value, so the pointer given to the form stays valid for as long as exec
// runs.
void OpenExportData(QWidget *owner, TRecordList<tagEnumGroupMemberParam> members,
                    const QString &groupId)
{
    TfrmExportData form(owner);
    form.Members = &members;
    form.GroupId = groupId;
    form.exec();
}
