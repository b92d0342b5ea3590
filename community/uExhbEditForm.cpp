/*
 * Builds the shared edit dialog around an editable exhibition sheet and turns the sheet's fields
 * into an exhibition record. A chosen picture must pass the logo checks before it replaces
 * LogoStream and shows in the sheet. Submit runs Gather first, so a rejected field stops the send.
 * Button1Click is pure virtual, so each subclass decides what the submit button does, with Submit
 * available to it.
 */
#include "community/uExhbEditForm.h"

#include "community/uExhibitionSheet.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupLogo.h"
#include "core/Ubase64.h"
#include "core/Uutil.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/uformBase.h"
#include "core/ufrmWait.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ui = quillet::ui;

namespace
{

const QString kPictureFilter = QStringLiteral(
    "All (*.png;*.gif;*.jpg;*.jpeg;*.bmp)|*.png;*.gif;*.jpg;*.jpeg;*.bmp|Portable Network "
    "Graphics (*.png)|*.png|GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|JPEG Image File "
    "(*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp");

} // namespace

TExhbEditForm::TExhbEditForm(QWidget *owner, const QString &caption) : QDialog(owner)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(704, 547);
    FillWithColor(this, kFormBlueColor);
    Sheet = new TExhibitionSheet(this, TExhibitionSheet::Editable, QSize(704, 500));
    Sheet->setObjectName(QStringLiteral("Panel1"));
    Sheet->move(0, 0);
    Button1 = new QPushButton(QStringLiteral("提交"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(604, 510, 90, 28);
    Button1->setDefault(true);
    // The lambda calls the subclass's Button1Click when the button is clicked, after construction
    // has finished.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Sheet->Button_selectImg, &QPushButton::clicked, this,
            [this] { Button_selectImgClick(); });
    CentreWhenFirstShown(this, true);
}

TExhbEditForm::~TExhbEditForm() = default;

void TExhbEditForm::Button_selectImgClick()
{
    // An empty path means the user cancelled, and the held logo stays.
    const QString path = ui::openFileName(this, QString(), QString(), kPictureFilter);
    if (path.isEmpty())
        return;
    const QByteArray bytes = ReadWholeFile(path);
    // Each refusal shows its own message and returns before LogoStream is assigned, so a rejected
    // file never replaces the held logo.
    switch (CheckLogoBytes(bytes, kCreateLogoLimit, nullptr)) {
    case TLogoVerdict::TooLarge:
        ui::messageBox(this, LogoTooLargeText(kCreateLogoLimit), kHintCaption);
        return;
    case TLogoVerdict::Unsupported:
        ui::messageBox(this, QStringLiteral("不支持的图片格式"), kHintCaption);
        return;
    case TLogoVerdict::Accepted:
        break;
    }
    LogoStream = bytes;
    ShowExhibitionLogo(Sheet->Imagelogo, bytes);
}

std::optional<tagExhibitinfoParam> TExhbEditForm::Gather()
{
    tagExhibitinfoParam r;
    r.name = Sheet->edtname->text();
    if (r.name.isEmpty()) {
        ui::messageBox(this, QStringLiteral("请输入名称"), kHintCaption, ui::MsgIcon::Warning);
        Sheet->edtname->setFocus();
        return std::nullopt;
    }
    const QDateTime start = Sheet->edtstartdate->dateTime();
    const QDateTime end = Sheet->edtenddate->dateTime();
    // Only the dates are compared, so an end earlier on the same day still passes. For example, a
    // start of 10 May 14:00 and an end of 10 May 09:00 is accepted.
    if (end.date() < start.date()) {
        ui::messageBox(this, QStringLiteral("结束时间不能早于开始时间"), kHintCaption,
                       ui::MsgIcon::Warning);
        Sheet->edtenddate->setFocus();
        return std::nullopt;
    }
    r.startdate = ExhibitionUnixMs(start);
    r.enddate = ExhibitionUnixMs(end);
    r.shenfen = Sheet->edtsheng->text();
    r.city = Sheet->edtcity->text();
    r.address = Sheet->edtaddress->text();
    r.gallery = Sheet->edtgallery->text();
    r.zhgk = Sheet->edtzhgk->toPlainText();
    r.organizer = Sheet->edtorganizer->toPlainText();
    r.coorganizer = Sheet->edtcoorganizer->toPlainText();
    r.fsclass = Sheet->editclass->toPlainText();
    r.url = Sheet->edturl->text();
    // With no logo held, LogoWireText receives an empty byte array; the field is not skipped.
    r.logo = LogoWireText(LogoStream.value_or(QByteArray()));
    return r;
}

bool TExhbEditForm::Submit(const std::function<bool(const tagExhibitinfoParam &)> &send,
                           const QString &successText)
{
    // Gather has already told the user what was wrong, so this only returns false.
    const std::optional<tagExhibitinfoParam> record = Gather();
    if (!record)
        return false;
    bool sent = false;
    // sent stays false unless send runs and returns true, so anything that keeps send from
    // succeeding counts as a failure.
    runWithWaitText(this, kWaitSubmitting, [&] { sent = send(*record); });
    if (!sent) {
        // The dialog stays open with the fields as entered.
        ReportFailure(this);
        return false;
    }
    ui::messageBox(this, successText, kHintCaption);
    accept();
    return true;
}
