/*
 * Finds groups by keyword and sends a join request for the selected one. A search runs
 * gcSearchGroups on the group job thread, replaces Groups with its output and rebuilds the list,
 * each row keeping its position in Groups under kIndexRole. SelectedGroup maps the selected row
 * back through that position, so the list and Groups are always rebuilt together. Joining asks for
 * the organisation's contacts, then a message in TfrmGroupjoinmessage, then runs gcJoinGroup and
 * reports by its result code. The context menu has one action, shown only while a group is
 * selected.
 */
#include "community/ufrmGroupSearch.h"

#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/ufrmAddGroupContact.h"
#include "community/ufrmGroupjoindeal.h"
#include "core/uLook.h"
#include "core/uMethodBase.h"
#include "core/uUiServices.h"
#include "shell/uSessionCheck.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace ui = quillet::ui;

namespace
{

// The row's position in Groups; rows are created in the same order as Groups.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kJoined = 0;
// Result codes of gcJoinGroup: 0 means joined at once, 202 means the request went out and waits
// for the other side; any other code is shown as an error through ResultText.
constexpr int kAwaitsApproval = 202;

} // namespace

TfrmGroupSearch::TfrmGroupSearch(QWidget *owner) : TBaseForm(owner, 662, 390)
{
    setObjectName(QStringLiteral("frmGroupSearch"));
    setWindowTitle(QStringLiteral("查找加入群"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);

    ListView1 =
        ReportList(body, QStringLiteral("ListView1"),
                   {QStringLiteral("群号"), QStringLiteral("群名称"), QStringLiteral("群简介")},
                   QRect(0, 0, 662, 340));
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->header()->setMinimumSectionSize(100);
    ListView1->setColumnWidth(0, 100);
    ListView1->setColumnWidth(1, 200);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *bar = new QFrame(body);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setGeometry(0, 340, 662, 50);
    FillWithColor(bar, kBarGreyColor);
    edtKeyword = new QLineEdit(bar);
    edtKeyword->setObjectName(QStringLiteral("edtKeyword"));
    edtKeyword->setGeometry(16, 12, 300, 26);
    // Limits the keyword to 30 characters.
    edtKeyword->setMaxLength(30);
    btnSearch = PushButton(bar, QStringLiteral("btnSearch"), QStringLiteral("查找"),
                           QRect(330, 12, 84, 26));
    btnSearch->setDefault(true);
    btnJoin = PushButton(bar, QStringLiteral("btnJoin"), QStringLiteral("申请加入"),
                         QRect(560, 12, 84, 26));
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnJoin, &QPushButton::clicked, this, [this] { btnJoinClick(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *join = PopupMenu1->addAction(QStringLiteral("申请加入"));
    join->setObjectName(QStringLiteral("N1"));
    connect(join, &QAction::triggered, this, [this] { btnJoinClick(); });
    // PopupMenu1Popup first sets the action's visibility from the selection, so a right click with
    // no selected row shows no menu at all.
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1Popup();
        if (PopupMenu1->actions().first()->isVisible())
            PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at));
    });
    edtKeyword->setFocus();
}

TfrmGroupSearch::~TfrmGroupSearch() = default;

const tagSearchGroupParam *TfrmGroupSearch::SelectedGroup() const
{
    const QTreeWidgetItem *item = ListView1->currentItem();
    // The current item can stay set after the selection is cleared, so both are required before a
    // row counts as chosen.
    if (!item || !item->isSelected())
        return nullptr;
    const int index = item->data(0, kIndexRole).toInt();
    // An index outside Groups yields null rather than a reference past the end.
    return index >= 0 && static_cast<size_t>(index) < Groups.size()
               ? &Groups[static_cast<size_t>(index)]
               : nullptr;
}

void TfrmGroupSearch::PopupMenu1Popup()
{
    PopupMenu1->actions().first()->setVisible(SelectedGroup() != nullptr);
}

void TfrmGroupSearch::btnSearchClick()
{
    const QString keyword = edtKeyword->text().trimmed();
    // Writes the trimmed keyword back, so the box shows exactly what was searched.
    edtKeyword->setText(keyword);
    if (keyword.isEmpty()) {
        ui::messageBox(this, QStringLiteral("请输入搜索关键词"), kHintCaption);
        edtKeyword->setFocus();
        edtKeyword->clear();
        return;
    }
    // A keyword made only of '%' is refused, e.g. "%%%" has count 3 equal to size 3; the empty
    // case was already handled above.
    if (keyword.count(u'%') == keyword.size()) {
        ui::messageBox(this, QStringLiteral("关键词不合法，请重新输入"), kHintCaption);
        edtKeyword->setFocus();
        return;
    }
    tagQucardParam param;
    param.Text = keyword;
    // The job's result code is not checked here; only the presence of output decides what is
    // listed.
    RunGroupJob(this, gcSearchGroups, param, kWaitLoading);
    CheckSessionAndRelogin();
    // The list and Groups are cleared before the output is read, so a failed search leaves an
    // empty list rather than the previous results.
    ListView1->clear();
    Groups.clear();
    // OutputOf gives null when the job left no output of this type; Groups then stays empty.
    if (auto *found = OutputOf<TRecordList<tagSearchGroupParam>>(param))
        Groups = std::move(*found);
    for (size_t i = 0; i < Groups.size(); ++i) {
        const tagSearchGroupParam &g = Groups[i];
        auto *item = new QTreeWidgetItem(ListView1, {g.groupno, g.groupname, g.groupremark});
        item->setData(0, kIndexRole, static_cast<int>(i));
    }
}

void TfrmGroupSearch::btnJoinClick()
{
    const tagSearchGroupParam *group = SelectedGroup();
    if (!group)
        return;
    // Only the id is kept past this point; the pointer into Groups is not used after the dialogs
    // below.
    const QString groupId = group->groupid;
    ui::messageBox(this, QStringLiteral("请指定单位联系人"), kHintCaption);
    // A cancelled picker (nullopt) and an empty choice both become an empty list and get the same
    // message.
    const QStringList contacts = ChooseContacts(this).value_or(QStringList());
    if (contacts.isEmpty()) {
        ui::messageBox(this, QStringLiteral("没有选择联系人"), kHintCaption);
        return;
    }
    QString remark;
    {
        // The scope destroys the message dialog before the job runs; cancelling it ends the join
        // without sending anything.
        TfrmGroupjoinmessage message(this);
        if (message.exec() != QDialog::Accepted)
            return;
        remark = message.Remark();
    }
    tagQucardParam param;
    // The job takes the group id and message as Input, in that order, and the chosen contacts in
    // Output.
    param.Input = QStringList{groupId, remark};
    param.Output = contacts;
    const int code = RunGroupJob(this, gcJoinGroup, param, kWaitLoading);
    CheckSessionAndRelogin();
    if (code == kJoined) {
        ui::messageBox(this, QStringLiteral("加入成功"), kHintCaption);
    } else if (code == kAwaitsApproval) {
        ui::messageBox(this, QStringLiteral("您加入该群的申请已经成功发出！\r\n请等待对方验证"),
                       kHintCaption);
    } else {
        // Unknown codes get a warning and a second session check after the user closes it.
        ui::messageBox(this, ResultText(code), kHintCaption, ui::MsgIcon::Warning);
        CheckSessionAndRelogin();
    }
}
