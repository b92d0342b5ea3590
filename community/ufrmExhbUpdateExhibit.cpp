/*
 * Edits an existing exhibition in the shared exhibition edit form, filled from the page's record.
 * Every field is sent back through UpdateExhibit under the record's id, with the stored logo kept
 * unless a new one is picked. Updated tells the caller whether the service accepted the change.
 */
#include "community/ufrmExhbUpdateExhibit.h"

#include "community/uExhibitionSheet.h"
#include "core/Ubase64.h"

#include <QDateTimeEdit>

TfrmUpdateExhb::TfrmUpdateExhb(QWidget *owner, const tagExhibitinfoParam *record)
    : TExhbEditForm(owner, QStringLiteral("修改会展")), Record(record)
{
    setObjectName(QStringLiteral("frmUpdateExhb"));
    // Both dates start at now, so with no record they keep that value.
    Sheet->edtstartdate->setDateTime(QDateTime::currentDateTime());
    Sheet->edtenddate->setDateTime(QDateTime::currentDateTime());
    LoadRecord();
}

TfrmUpdateExhb::~TfrmUpdateExhb() = default;

void TfrmUpdateExhb::LoadRecord()
{
    if (!Record)
        return;
    Sheet->Fill(*Record);
    // The stored logo goes back as it came unless the user picks another.
    LogoStream.reset();
    if (!Record->logo.isEmpty())
        LogoStream = Base64Decode(Record->logo.toLatin1());
}

// With no record nothing is sent. Each press overwrites Updated with the result of that
// submission.
void TfrmUpdateExhb::Button1Click()
{
    if (!Record)
        return;
    const QString id = Record->exhibitid;
    Updated = Submit(
        [&id](const tagExhibitinfoParam &r) {
            return UpdateExhibit(id, r.name, r.startdate, r.enddate, r.shenfen, r.city, r.address,
                                 r.gallery, r.zhgk, r.organizer, r.coorganizer, r.fsclass, r.url,
                                 r.logo);
        },
        QStringLiteral("修改成功"));
}
