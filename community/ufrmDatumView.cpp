/*
 * Shows who has read an item, from a list handed in by pointer; the dialog itself calls no server.
 * On first show LoadViews puts each record under the read or the unread list by its status. A
 * record's caption is its name, with its company appended when there is one.
 */
#include "community/ufrmDatumView.h"

#include "cardmgmt/uCaptionItem.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "core/uLook.h"

#include <QHeaderView>
#include <QTreeWidget>

TfrmDatumView::TfrmDatumView(QWidget *owner,
                             const std::optional<TRecordList<tagEnumDatumViewParam>> *views)
    : TBaseForm(owner, 650, 483), Views(views)
{
    setObjectName(QStringLiteral("frmDatumView"));
    setWindowTitle(QStringLiteral("阅读情况"));
    FillWithColor(Body(), clWhite);
    Body()->setFont(yaHeiFont(13));
    lvUnView = ReportList(Body(), QStringLiteral("lvUnView"), {QStringLiteral("未查看的成员列表")},
                          QRect(17, 12, 300, 460));
    // Only the unread list sorts; the read list keeps the order of the records.
    lvUnView->setSortingEnabled(true);
    lvUnView->sortByColumn(0, Qt::AscendingOrder);
    lvUnView->header()->setSortIndicatorShown(false);
    lvAlreadyView = ReportList(Body(), QStringLiteral("lvAlreadyView"),
                               {QStringLiteral("已查看的成员列表")}, QRect(333, 12, 300, 460));
    for (QTreeWidget *list : {lvUnView, lvAlreadyView}) {
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
    }
    LoadWhenFirstShown(this, [this] { LoadViews(); });
}

TfrmDatumView::~TfrmDatumView() = default;

void TfrmDatumView::LoadViews()
{
    // A null pointer or an empty optional both leave the two lists empty.
    if (!Views || !*Views)
        return;
    for (const tagEnumDatumViewParam &v : **Views) {
        // For example name "A" and company "B" give "A - B"; an empty company gives just "A".
        const QString caption =
            v.company.isEmpty() ? v.name : v.name + QStringLiteral(" - ") + v.company;
        // Any nonzero status counts as read.
        QTreeWidget *list = v.status != 0 ? lvAlreadyView : lvUnView;
        auto *item = new TCaptionItem(QStringList{caption});
        list->addTopLevelItem(item);
    }
}
