/*
 * Shows one exhibition's details beside a list of its exhibitor groups. The constructor replaces
 * the copied search record with the server's full record, then lists only groups of the exhibitor
 * kind, each row owning its own copy. Joining a group asks for contacts and a message, then
 * reports the outcome from JointoGroup's result code. "创建观众群" asks for a name, creates an audience
 * group linked to the exhibition, and then asks for its contacts.
 */
#include "community/ufrmExhbShowinfo.h"

#include "community/uExhibitionCommon.h"
#include "community/uExhibitionSheet.h"
#include "community/ufrmExhbCreategroup.h"
#include "community/ufrmExhbInputGrName.h"
#include "community/ufrmGroupjoindeal.h"
#include "core/uListRows.h"
#include "core/uLook.h"
#include "core/uMethodBase.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace ui = quillet::ui;

namespace
{

constexpr TColor kSkyBlue = 0xF0CAA6;
// JointoGroup results: 0 means joined at once, 202 means the request awaits approval, and any
// other value is reported as a failure.
constexpr int kJoined = 0;
constexpr int kAwaitsApproval = 202;

// Each row owns its group record, and its item type lets GroupOf tell these rows apart from any
// others.
class TGroupRow : public QTreeWidgetItem
{
  public:
    static constexpr int Type = QTreeWidgetItem::UserType + 9;
    explicit TGroupRow(tagEnumGroupParam group)
        : QTreeWidgetItem(Type), Group(std::make_unique<tagEnumGroupParam>(std::move(group)))
    {
        setText(0, Group->groupname);
    }
    std::unique_ptr<tagEnumGroupParam> Group;
};

} // namespace

TfrmExhbShowinfo::TfrmExhbShowinfo(QWidget *owner, const tagExhibitinfoParam &record)
    : TBaseForm(owner, 1000, 541), Record(record)
{
    setObjectName(QStringLiteral("frmExhbShowinfo"));
    SetTitle(QStringLiteral("展会详情 - [") + Record.name + u']');
    auto *outer = new QHBoxLayout(Body());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *left = new QWidget(Body());
    left->setObjectName(QStringLiteral("Panel1"));
    left->setFixedWidth(300);
    auto *leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(0);
    ListView1 = new QTreeWidget(left);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("参展商群")});
    ListView1->header()->setStretchLastSection(true);
    ListView1->header()->setSectionsClickable(false);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FitRowsToFont(ListView1);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    ListView1->setFont(tahoma);
    ListView1->setStyleSheet(QStringLiteral("QTreeWidget#ListView1 { background: %1; }")
                                 .arg(TColorToQColor(kListColor).name()));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    popmnu_searchgr_joiningr = PopupMenu2->addAction(QStringLiteral("申请加入"));
    popmnu_searchgr_joiningr->setObjectName(QStringLiteral("popmnu_searchgr_joiningr"));
    connect(popmnu_searchgr_joiningr, &QAction::triggered, this,
            [this] { popmnu_searchgr_joiningrClick(); });
    // Right-clicking a row makes it current; right-clicking empty space keeps the previous current
    // row, and the menu item follows whichever row is current.
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (QTreeWidgetItem *item = ListView1->itemAt(at))
            ListView1->setCurrentItem(item);
        PopupMenu2Popup();
        PopupMenu2->popup(ListView1->viewport()->mapToGlobal(at));
    });
    leftBox->addWidget(ListView1, 1);
    auto *bar = new QWidget(left);
    bar->setObjectName(QStringLiteral("Panel3"));
    bar->setFixedHeight(44);
    FillWithColor(bar, kSkyBlue);
    auto *barRow = new QHBoxLayout(bar);
    Button1 = new QPushButton(QStringLiteral("申请加入参展商群"), bar);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("创建观众群"), bar);
    Button2->setObjectName(QStringLiteral("Button2"));
    barRow->addWidget(Button1);
    barRow->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, [this] { popmnu_searchgr_joiningrClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    leftBox->addWidget(bar);
    outer->addWidget(left);

    Panel2 = new TExhibitionSheet(nullptr, TExhibitionSheet::ReadOnly, QSize(700, 500));
    ScrollBox1 = CentredSheetBox(Body(), Panel2);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1Area"));
    outer->addWidget(ScrollBox1, 1);

    // Both server calls run inside the constructor, and details come before groups.
    LoadDetails();
    ListExhibitorGroups();
}

TfrmExhbShowinfo::~TfrmExhbShowinfo() = default;

// Returns null for a null item or for any row that is not a TGroupRow.
tagEnumGroupParam *TfrmExhbShowinfo::GroupOf(QTreeWidgetItem *item)
{
    return item && item->type() == TGroupRow::Type ? static_cast<TGroupRow *>(item)->Group.get()
                                                   : nullptr;
}

// If the fetch fails, the sheet is filled from the search page's record instead.
void TfrmExhbShowinfo::LoadDetails()
{
    std::optional<tagExhibitinfoParam> full;
    const QString id = Record.exhibitid;
    runWithWaitText(this, kWaitLoading, [&] { full = GetExhibitinfo(id); });
    if (full)
        Record = std::move(*full);
    Panel2->Fill(Record);
}

// A failed fetch leaves the previous rows in place. Groups of other kinds are dropped, and the
// kept ones are moved into their rows.
void TfrmExhbShowinfo::ListExhibitorGroups()
{
    std::optional<TRecordList<tagEnumGroupParam>> list;
    const QString id = Record.exhibitid;
    runWithWaitText(this, kWaitLoading, [&] { list = GetExhbListGroup(id); });
    CheckSessionAndRelogin();
    if (!list)
        return;
    ListView1->clear();
    for (tagEnumGroupParam &group : *list)
        if (group.grouptype == kExhbGroupExhibitors)
            ListView1->addTopLevelItem(new TGroupRow(std::move(group)));
}

void TfrmExhbShowinfo::PopupMenu2Popup()
{
    popmnu_searchgr_joiningr->setVisible(GroupOf(ListView1->currentItem()) != nullptr);
}

// The current row must also be selected, so the button does nothing useful after the selection is
// cleared. Choosing no contacts, or cancelling the message dialog, stops before anything is sent.
void TfrmExhbShowinfo::popmnu_searchgr_joiningrClick()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item || !item->isSelected()) {
        ui::messageBox(this, QStringLiteral("请先选定一个群"), kHintCaption);
        return;
    }
    const tagEnumGroupParam *group = GroupOf(item);
    if (!group)
        return;
    const QString groupId = group->groupid;
    ui::messageBox(this, QStringLiteral("请指定单位联系人"), kHintCaption);
    const QStringList contacts = ChooseContacts(this).value_or(QStringList());
    if (contacts.isEmpty()) {
        ui::messageBox(this, QStringLiteral("没有选择联系人"), kHintCaption);
        return;
    }
    QString remark;
    {
        TfrmGroupjoinmessage message(this);
        if (message.exec() != QDialog::Accepted)
            return;
        remark = message.Remark();
    }
    int code = 0;
    runWithWaitText(this, kWaitSubmitting, [&] { code = JointoGroup(groupId, remark, &contacts); });
    if (code == kJoined) {
        ui::messageBox(this, QStringLiteral("加入成功"), kHintCaption);
    } else if (code == kAwaitsApproval) {
        ui::messageBox(this, QStringLiteral("您加入该群的申请已经成功发出！\r\n请等待对方验证"),
                       kHintCaption);
    } else {
        ReportFailure(this);
    }
}

// A cancelled or empty name creates nothing. Contacts are asked for only when the creation
// returned a group id.
void TfrmExhbShowinfo::Button2Click()
{
    const std::optional<QString> name =
        AskExhibitionGroupName(this, ExhibitionGroupDefaultName(Record.name, kExhbGroupAudience));
    if (!name || name->isEmpty())
        return;
    if (const std::optional<QString> groupId =
            CreateExhibitionGroup(this, Record.exhibitid, *name, kExhbGroupAudience, 0))
        AskGroupContacts(*groupId);
}

void TfrmExhbShowinfo::AskGroupContacts(const QString &groupId)
{
    AskExhibitionGroupContacts(this, groupId);
}
