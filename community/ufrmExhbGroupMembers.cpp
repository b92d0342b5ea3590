// The exhibition group dialog's member list: members, an organisation's contacts unfolded in
// place, the card of the selected person or contact and the details of an organisation; and
// removing a member.
#include "card/udmOther.h"
#include "card/ufmViewCard.h"
#include "community/uGroupDialogs.h"
#include "community/ufmGroup.h"
#include "community/ufrmExhbGroup.h"
#include "core/uMethodBase.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QTextEdit>
#include <QTreeWidget>

namespace ui = quillet::ui;

namespace
{

// A member whose memlevel is at least this gets "[管理员]" after its name; the kick-out item's test
// "memlevel > 9" uses the same bound for integers.
constexpr int kManagerLevel = 10;
constexpr int kTypePerson = 0;
constexpr int kTypeOrganisation = 1;
// When this bit is set in a card's type and dmOther exists, the card text goes through
// NormalizeCardXml before it is drawn.
constexpr int kAlternativeLayout = 0x10;

// Yields the row's record cast to T only when the row exists and its kind matches, so a single
// call both tests the row kind and fetches the record.
template <class T> T *recordOf(const TMemberListItem *item, int kind)
{
    return item && item->Data.kind == kind ? static_cast<T *>(item->Data.data) : nullptr;
}

// Persons get giPerson, organisations get giOrganisation, and any other type gets -1.
int memberImage(int type)
{
    return type == kTypePerson ? giPerson : type == kTypeOrganisation ? giOrganisation : -1;
}

} // namespace

TMemberListItem *TfrmExhbGroup::MemberItem(int row) const
{
    return AsMemberItem(ListView1->topLevelItem(row));
}

// The list is cleared first because its rows point into group->members, which a fetch below
// replaces. A group is fetched once, on first display or when force is 1. A failed fetch still
// marks the group loaded, with no members and memcount 0, so only force 1 asks again. The root
// shows just its header.
void TfrmExhbGroup::ListGroupMembers(int force)
{
    ListView1->clear();
    TGroupTreeNode *node = SelectedNode();
    if (!node)
        return;
    if (node == RootNode) {
        ListView1->headerItem()->setText(0, QStringLiteral("群成员"));
        return;
    }
    tagEnumGroupParam *group = node->Group();
    if (!group)
        return;
    // The caption is set again after the fetch, because the fetch updates the record it is built
    // from.
    ListView1->headerItem()->setText(0, TfmGroup::MemberCaption(*group));
    if (group->loaded != 1 || force == 1) {
        const QString id = group->groupid;
        std::optional<TRecordList<tagEnumGroupMemberParam>> members;
        runWithWaitText(this, kWaitLoading, [&] { members = EnumGroupMember(id, 0, 0); });
        group->members = std::move(members);
        group->loaded = 1;
        group->memcount = group->members ? static_cast<int>(group->members->size()) : 0;
        CheckSessionAndRelogin();
    }
    ListView1->headerItem()->setText(0, TfmGroup::MemberCaption(*group));
    ListView1->clear();
    if (!group->members)
        return;
    // Each member takes the group's id for later card and contact requests, and starts collapsed
    // so that a first click on an organisation expands it.
    for (tagEnumGroupMemberParam &member : *group->members) {
        member.groupid = group->groupid;
        member.expanded = 0;
        QString caption = member.name;
        if (member.memlevel >= kManagerLevel)
            caption += QStringLiteral("[管理员]");
        ListView1->addTopLevelItem(
            new TMemberListItem({mkMember, &member}, caption, memberImage(member.type), 0));
    }
}

// The contacts are toggled before the details are shown, so one click on an organisation both
// unfolds it and shows its details.
void TfrmExhbGroup::ListView1Click(TMemberListItem *item)
{
    ToggleOrganisationContacts(item);
    ShowMemberDetails(item);
}

// This acts only on top-level organisation rows. Contacts are fetched once; a failed fetch leaves
// sublist empty but marked loaded, so that row never unfolds again. Collapsing removes as many
// rows below the member as it has contacts. For example, a member at row 2 with 3 contacts fills
// rows 3 to 5, and collapsing takes row 3 three times.
void TfrmExhbGroup::ToggleOrganisationContacts(TMemberListItem *item)
{
    auto *member = recordOf<tagEnumGroupMemberParam>(item, mkMember);
    if (!member || item->Indent != 0 || member->type != kTypeOrganisation)
        return;
    if (member->loaded != 1) {
        std::optional<TRecordList<tagEnumGroupContactParam>> contacts;
        runWithWaitText(this, QStringLiteral("正在加载单位群联系人，请稍候......"),
                        [&] { contacts = EnumGroupContact(member->groupid, member->id); });
        // Any old sublist is dropped before the result is stored.
        member->sublist = std::monostate();
        if (contacts)
            member->sublist = std::move(*contacts);
        member->loaded = 1;
        member->expanded = 0;
        CheckSessionAndRelogin();
    }
    auto *contacts = std::get_if<TRecordList<tagEnumGroupContactParam>>(&member->sublist);
    if (!contacts)
        return;
    const int row = ListView1->indexOfTopLevelItem(item);
    if (member->expanded == 1) {
        member->expanded = 0;
        for (size_t i = 0; i < contacts->size(); ++i)
            delete ListView1->takeTopLevelItem(row + 1);
        return;
    }
    member->expanded = 1;
    // Each goes right after the member, so they show in reverse order.
    for (tagEnumGroupContactParam &contact : *contacts) {
        contact.groupid = member->groupid;
        contact.companyid = member->id;
        ListView1->insertTopLevelItem(
            row + 1, new TMemberListItem({mkContact, &contact}, contact.name, giPerson, 1));
    }
}

// A contact or person row shows its card, and an organisation row shows its text details instead.
// Card text is cached on the record only when it is not empty, so an empty download is tried again
// on the next click. A row of any other kind leaves text empty, which hides the card panel.
void TfrmExhbGroup::ShowMemberDetails(TMemberListItem *item)
{
    if (!item || !item->Data.data)
        return;
    const auto download = [this](const QString &cardId, const QString &info, int &type) {
        QString text;
        runWithWaitText(this, kWaitLoading, [&] { text = DownCardGroup(type, cardId, info); });
        CheckSessionAndRelogin();
        return text;
    };
    QString text;
    int type = 0;
    if (auto *contact = recordOf<tagEnumGroupContactParam>(item, mkContact)) {
        Panelcompany->hide();
        if (contact->carddata.isEmpty()) {
            contact->carddata = download(contact->cardid, contact->groupid, type);
            contact->cardtype = type;
        }
        text = contact->carddata;
        type = contact->cardtype;
    } else if (auto *member = recordOf<tagEnumGroupMemberParam>(item, mkMember)) {
        if (member->type != kTypePerson) {
            PanelCardgr->hide();
            if (member->companyinfo.isEmpty()) {
                std::optional<tagGetCompanyBaseinfoParam> info;
                const QString id = member->id;
                runWithWaitText(this, kWaitLoading, [&] { info = GetCompanyBaseinfo(id); });
                // Without a record the panel stays empty and the next selection asks again.
                if (info)
                    member->companyinfo = QStringLiteral("单位名称：") + info->name +
                                          QStringLiteral("\r\n单位联系人：") + info->contactperson +
                                          QStringLiteral("\r\n单位联系电话：") + info->contacttel;
                CheckSessionAndRelogin();
            }
            RichEdit1->setPlainText(member->companyinfo);
            Panelcompany->show();
            return;
        }
        Panelcompany->hide();
        if (member->carddata.isEmpty()) {
            member->carddata = download(member->id, member->groupid, type);
            member->cardtype = type;
        }
        text = member->carddata;
        type = member->cardtype;
    }
    ShowCardPanel(text, type);
    ListView1->setFocus();
}

// Empty text hides the card panel rather than showing a blank card.
void TfrmExhbGroup::ShowCardPanel(const QString &cardText, int cardType)
{
    if (cardText.isEmpty()) {
        PanelCardgr->hide();
        return;
    }
    const QString xml =
        (cardType & kAlternativeLayout) && dmOther ? dmOther->NormalizeCardXml(cardText) : cardText;
    fmViewCard1->ClearCard();
    fmViewCard1->SetZoom(1.2);
    fmViewCard1->ShowCard(xml, false);
    PanelCardgr->show();
}

// Kick-out appears only on top-level member rows, and only when the user's own level in the
// selected group is 10 or more.
void TfrmExhbGroup::PopupMenu2Popup()
{
    const TMemberListItem *item = AsMemberItem(ListView1->currentItem());
    const tagEnumGroupParam *group = SelectedGroup();
    popmnu_groutmember->setVisible(item && item->Data.data && item->Indent == 0 && group &&
                                   group->memlevel > 9);
}

// The user cannot remove their own organisation, and must confirm before anything is removed.
// After a successful removal the members are fetched again with force 1.
void TfrmExhbGroup::popmnu_groutmemberClick()
{
    const auto *member =
        recordOf<tagEnumGroupMemberParam>(AsMemberItem(ListView1->currentItem()), mkMember);
    if (!member)
        return;
    if (member->id == SignedInOrgId()) {
        ui::messageBox(this, QStringLiteral("不可踢出自己"), kHintCaption, ui::MsgIcon::Warning);
        return;
    }
    if (ui::messageBox(this,
                       QStringLiteral("您确定的要将[ ") + member->name +
                           QStringLiteral(" ]踢出该群吗？"),
                       QStringLiteral("确认"), ui::MsgIcon::Question,
                       ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return;
    // The ids are copied before the call, because member points into the group's list and the
    // reload below replaces that list.
    const QString groupId = member->groupid;
    const QString memberId = member->id;
    bool removed = false;
    runWithWaitText(this, kWaitSubmitting, [&] { removed = OutGroup(groupId, memberId); });
    if (!removed) {
        ReportFailure(this);
        return;
    }
    ui::messageBox(this, QStringLiteral("踢出成功！"), kHintCaption);
    ListGroupMembers(1);
}
