/*
 * Pre-sets both dates to ExhibitionToday, then submits through the base form's Submit with a call
 * that passes every field of the entered record to AddExhibit. "创建成功" is the success text.
 */
#include "community/ufrmExhbCreateExhibit.h"

#include "community/uExhibitionSheet.h"

#include <QDateTimeEdit>

TfrmCreateExhb::TfrmCreateExhb(QWidget *owner) : TExhbEditForm(owner, QStringLiteral("创建会展"))
{
    setObjectName(QStringLiteral("frmCreateExhb"));
    Sheet->edtstartdate->setDateTime(ExhibitionToday());
    Sheet->edtenddate->setDateTime(ExhibitionToday());
}

TfrmCreateExhb::~TfrmCreateExhb() = default;

void TfrmCreateExhb::Button1Click()
{
    // Created holds the result of the latest submit only.
    Created = Submit(
        [](const tagExhibitinfoParam &r) {
            return AddExhibit(r.name, r.startdate, r.enddate, r.shenfen, r.city, r.address,
                              r.gallery, r.zhgk, r.organizer, r.coorganizer, r.fsclass, r.url,
                              r.logo);
        },
        QStringLiteral("创建成功"));
}
