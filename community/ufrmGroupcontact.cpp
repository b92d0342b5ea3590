/*
 * Lists the contacts the organisation has named in one group, each row with a tick box, and
 * deletes or adds them. Loading waits for the window's first show, runs gcListMyContacts and
 * refills Contacts, each row keeping its index into Contacts under Qt::UserRole. Deleting walks
 * the ticked rows and calls DelGroupContact for each behind its own wait text; adding goes through
 * the contact picker and RunAddContacts. Every path that may have changed the group sets Changed
 * and reloads, so the list is rebuilt from the service after each action.
 */
#include "community/ufrmGroupcontact.h"

#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/ufrmAddGroupContact.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace ui = quillet::ui;

TfrmGroupcontact::TfrmGroupcontact(QWidget *owner, const QString &groupName, const QString &groupId)
    : TBaseForm(owner, 279, 419), GroupId(groupId)
{
    setObjectName(QStringLiteral("frmGroupcontact"));
    SetTitle(QStringLiteral("群联系人"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);

    ListView1 = ReportList(body, QStringLiteral("ListView1"), {QStringLiteral("姓名")},
                           QRect(10, 10, 259, 359));
    Button1 = PushButton(body, QStringLiteral("Button1"), QStringLiteral("删除联系人"),
                         QRect(30, 381, 95, 27));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = PushButton(body, QStringLiteral("Button2"), QStringLiteral("添加联系人"),
                         QRect(154, 381, 95, 27));
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // The window's caption names the group once the title bar stands.
    setWindowTitle(QStringLiteral("群联系人-[") + groupName + u']');
    // LoadContacts runs on the first show, not in the constructor.
    LoadWhenFirstShown(this, [this] { LoadContacts(); });
}

TfrmGroupcontact::~TfrmGroupcontact() = default;

void TfrmGroupcontact::LoadContacts()
{
    tagQucardParam param;
    param.Text = GroupId;
    // The result code is not checked; a failed load shows an empty list because the list and
    // Contacts are cleared regardless.
    RunGroupJob(this, gcListMyContacts, param, kWaitLoading);
    CheckSessionAndRelogin();
    ListView1->clear();
    Contacts.clear();
    if (auto *list = OutputOf<TRecordList<tagEnumGroupContactParam>>(param))
        Contacts = std::move(*list);
    for (size_t i = 0; i < Contacts.size(); ++i) {
        auto *item = new QTreeWidgetItem(ListView1, {Contacts[i].name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Button1Click reads this index back to find the row's contact.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
}

void TfrmGroupcontact::Button1Click()
{
    bool anyTicked = false;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        // The question is asked only on the first ticked row; answering No leaves everything
        // unchanged, and with no ticked rows it is never asked.
        if (!anyTicked &&
            ui::messageBox(this, QStringLiteral("确定要删除吗？"), kHintCaption,
                           ui::MsgIcon::Warning, ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
            return;
        anyTicked = true;
        // The index is valid because ListView1 and Contacts are rebuilt together in LoadContacts.
        const tagEnumGroupContactParam &contact =
            Contacts[static_cast<size_t>(item->data(0, Qt::UserRole).toInt())];
        bool deleted = false;
        runWithWaitText(
            this,
            QStringLiteral("正在删除联系人[ ") + contact.name + QStringLiteral(" ]，请稍候......"),
            [&] { deleted = DelGroupContact(GroupId, SignedInOrgId(), contact.cardid); });
        CheckSessionAndRelogin();
        // On a failure the user may stop; stopping still sets Changed and reloads, because rows
        // deleted earlier in the loop are already gone on the service.
        if (!deleted &&
            ui::messageBox(this,
                           QStringLiteral("联系人[ ") + contact.name +
                               QStringLiteral(" ]删除失败！\n是否继续删除后面的联系人？"),
                           kHintCaption, ui::MsgIcon::Warning,
                           ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes) {
            Changed = true;
            LoadContacts();
            return;
        }
    }
    // Only reached with anyTicked false when no row was ticked at all.
    if (!anyTicked) {
        ui::messageBox(this, QStringLiteral("至少勾选一个联系人"), kHintCaption,
                       ui::MsgIcon::Warning);
        return;
    }
    Changed = true;
    LoadContacts();
}

void TfrmGroupcontact::Button2Click()
{
    const std::optional<QStringList> ids = ChooseContacts(this);
    // No value means the picker was closed; that ends silently, while an empty choice gets a
    // message.
    if (!ids)
        return;
    if (ids->isEmpty()) {
        ui::messageBox(this, QStringLiteral("没有选择联系人"), kHintCaption);
        return;
    }
    // The outcome of RunAddContacts is not checked here; "操作完成" is shown and the list reloaded
    // either way.
    RunAddContacts(this, GroupId, *ids);
    ui::messageBox(this, QStringLiteral("操作完成"), kHintCaption);
    Changed = true;
    LoadContacts();
}
