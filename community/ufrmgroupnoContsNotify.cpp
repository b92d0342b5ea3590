/*
 * Lists groups with no contact assigned and lets the user assign contacts to one group, through
 * the context menu or a double click, or to every listed group at once. Each row keeps its group
 * id under kGroupIdRole, and PickContacts runs the contact chooser, giving an empty list when
 * cancelled or when nothing was chosen. A group's row is removed once it has been given contacts,
 * and the bulk button closes the dialog, which deletes itself on close.
 */
#include "community/ufrmgroupnoContsNotify.h"

#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/ufrmAddGroupContact.h"
#include "core/uUiServices.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace ui = quillet::ui;

namespace
{

// Role under which each row stores its group id.
constexpr int kGroupIdRole = Qt::UserRole;

QLabel *makeNote(QWidget *parent, const QString &name, const QString &text, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(14, top, 330, 20);
    return label;
}

} // namespace

TfrmgroupnoContsNotify::TfrmgroupnoContsNotify(QWidget *owner,
                                               const TRecordList<tagEnumGroupParam> &groups)
    : TBaseForm(owner, 355, 450)
{
    setObjectName(QStringLiteral("frmgroupnoContsNotify"));
    setWindowTitle(QStringLiteral("群"));
    // The dialog frees itself when closed, including by Button1Click's close().
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget *body = Body();
    FillWithColor(body, clWhite);

    QLabel *heading =
        makeNote(body, QStringLiteral("Label1"), QStringLiteral("以下群没有指定单位联系人"), 10);
    // The heading overrides makeNote's geometry and font to get a 28-pixel height and a 21-pixel
    // font.
    heading->setGeometry(14, 10, 330, 28);
    QFont big = heading->font();
    big.setPixelSize(21);
    heading->setFont(big);
    makeNote(body, QStringLiteral("Label2"),
             QStringLiteral("注：群窗体-->[群联系人]也可对每个群单独指定联系人"), 44);
    makeNote(body, QStringLiteral("Label3"),
             QStringLiteral("请指定联系人，鼠标右键可单独对每个群指定联系人"), 66);

    ListView1 = ReportList(body, QStringLiteral("ListView1"), {QStringLiteral("未指定联系人的群")},
                           QRect(14, 92, 327, 280));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ShowGridLines(ListView1);
    for (const tagEnumGroupParam &g : groups) {
        auto *item = new QTreeWidgetItem(ListView1, {g.groupname});
        item->setData(0, kGroupIdRole, g.groupid);
    }
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *name = PopupMenu1->addAction(QStringLiteral("指定联系人"));
    name->setObjectName(QStringLiteral("N1"));
    connect(name, &QAction::triggered, this, [this] { PopNameContactsClick(); });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu's only action is hidden when no row is selected, and a hidden action means no
        // menu is shown.
        PopupMenu1Popup();
        if (!PopupMenu1->actions().first()->isVisible())
            return;
        PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at));
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { PopNameContactsClick(); });

    makeNote(body, QStringLiteral("Label4"), QStringLiteral("也可对以下群统一指定联系人"), 380);
    Button1 = PushButton(body, QStringLiteral("Button1"), QStringLiteral("统一指定联系人"),
                         QRect(117, 410, 120, 28));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TfrmgroupnoContsNotify::~TfrmgroupnoContsNotify() = default;

void TfrmgroupnoContsNotify::PopupMenu1Popup()
{
    PopupMenu1->actions().first()->setVisible(ListView1->currentItem() &&
                                              ListView1->currentItem()->isSelected());
}

QStringList TfrmgroupnoContsNotify::PickContacts()
{
    const std::optional<QStringList> ids = ChooseContacts(this);
    // No value means the chooser was cancelled, so no message; an empty list means it was
    // confirmed with nothing chosen. Both return an empty list.
    if (ids && ids->isEmpty())
        ui::messageBox(this, QStringLiteral("没有选择联系人"), kHintCaption);
    return ids.value_or(QStringList());
}

void TfrmgroupnoContsNotify::PopNameContactsClick()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString groupId = item->data(0, kGroupIdRole).toString();
    const QStringList ids = PickContacts();
    if (ids.isEmpty())
        return;
    RunAddContacts(this, groupId, ids);
    ui::messageBox(this, QStringLiteral("操作完成"), kHintCaption);
    // Removing the row leaves only groups still without contacts, which is what Button1Click later
    // works through.
    delete item;
    // The session is checked after the contacts have been added.
    CheckSessionAndRelogin();
}

void TfrmgroupnoContsNotify::Button1Click()
{
    // With no rows left there is nothing to assign.
    if (ListView1->topLevelItemCount() == 0) {
        ui::messageBox(this, QStringLiteral("无可操作群"), kHintCaption);
        return;
    }
    const QStringList ids = PickContacts();
    if (ids.isEmpty())
        return;
    // One call per remaining group, each with the same contact ids.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        RunAddContacts(this, ListView1->topLevelItem(i)->data(0, kGroupIdRole).toString(), ids);
    ui::messageBox(this, QStringLiteral("操作完成！"), kHintCaption);
    close();
}
