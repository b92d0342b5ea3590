// The group page's member list (members, an organisation's contacts, a department's cards and
// sub-departments unfolded in place) and the panels that show the selected entry's card or the
// details of the selected organisation.
#include "api/uctrlCard.h"
#include "api/uctrlDepart.h"
#include "card/udmOther.h"
#include "card/ufmViewCard.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/ufmGroup.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTreeWidget>

namespace
{

constexpr int kIndentWidth = 32; // one small picture per level
// Members whose memlevel is at or above this get the manager suffix on their caption.
constexpr int kManagerLevel = 10;
constexpr int kTypePerson = 0;
constexpr int kTypeOrganisation = 1;
constexpr int kTypeDepartment = 10;
// A card type with this bit set has its text passed through NormalizeCardXml before it is
// displayed.
constexpr int kAlternativeLayout = 0x10;

// Paints the member list as a nested view, although every entry is a top-level row. Each row's
// drawing rect is shifted right by the item's Indent, and the row height is held at no less than
// 36 pixels.
class TMemberDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted = option;
        const auto *list = qobject_cast<const QTreeWidget *>(option.widget);
        // The list holds only top-level items, so index.row() names the item. For example, Indent
        // 2 moves the left edge 64 pixels right. Non-member items and non-tree widgets are drawn
        // unshifted.
        if (const TMemberListItem *item =
                list ? AsMemberItem(list->topLevelItem(index.row())) : nullptr)
            shifted.rect.setLeft(option.rect.left() + item->Indent * kIndentWidth);
        QStyledItemDelegate::paint(painter, shifted, index);
        // Grid lines use the unshifted rect, so they span the full row whatever the indent.
        DrawGridLines(painter, option.rect, false);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 36));
        return size;
    }
};

int memberImage(int type)
{
    // An unknown type yields -1, which TMemberListItem takes as "no icon".
    switch (type) {
    case kTypePerson:
        return giPerson;
    case kTypeOrganisation:
        return giOrganisation;
    case kTypeDepartment:
        return giDepartment;
    default:
        return -1;
    }
}

template <class T> T *recordOf(const TMemberListItem *item, int kind)
{
    // A null item or a different kind gives null. The kind is the only check, so each kind must
    // always store its matching record type.
    return item && item->Data.kind == kind ? static_cast<T *>(item->Data.data) : nullptr;
}

} // namespace

QAbstractItemDelegate *MakeMemberDelegate(QObject *parent)
{
    return new TMemberDelegate(parent);
}

TMemberListItem::TMemberListItem(tagListViewDataParam data, const QString &caption, int imageIndex,
                                 int indent)
    : QTreeWidgetItem(Type), Data(data), Indent(indent), ImageIndex(imageIndex)
{
    setText(0, caption);
    if (imageIndex >= 0)
        setIcon(0, GroupImage(imageIndex));
}

TMemberListItem *AsMemberItem(QTreeWidgetItem *item)
{
    return item && item->type() == TMemberListItem::Type ? static_cast<TMemberListItem *>(item)
                                                         : nullptr;
}

TMemberListItem *TfmGroup::MemberItem(int row) const
{
    // Returns null for a row out of range or for an item that is not a TMemberListItem.
    return AsMemberItem(ListView1->topLevelItem(row));
}

QString TfmGroup::MemberCaption(const tagEnumGroupParam &group)
{
    // For example, a group named A with memcount 5 gives the name in brackets followed by (5).
    return QStringLiteral("群成员 - [") + group.groupname + QStringLiteral("] (") +
           QString::number(group.memcount) + u')';
}

TMemberListItem *TfmGroup::InsertEntry(int row, tagListViewDataParam entry, const QString &caption,
                                       int imageIndex, int indent)
{
    auto *item = new TMemberListItem(entry, caption, imageIndex, indent);
    // The list takes ownership of the new item.
    ListView1->insertTopLevelItem(row, item);
    return item;
}

void TfmGroup::ListGroupMembers(int force)
{
    // Clearing first matters: existing items point into group->members, which may be reset below.
    ListView1->clear();
    TGroupTreeNode *node = SelectedNode();
    if (!node)
        return;
    if (node == RootManaged) {
        ListView1->headerItem()->setText(0, QStringLiteral("群成员"));
        return;
    }
    tagEnumGroupParam *group = node->Group();
    if (!group)
        return;
    // The header is set once with the cached count before loading, then again at 377 with the
    // count that loading produced.
    ListView1->headerItem()->setText(0, MemberCaption(*group));
    // A loaded value of 1 marks a cached list, which is reused unless force is 1.
    if (group->loaded != 1 || force == 1) {
        tagQucardParam param;
        param.Text = group->groupid;
        RunGroupJob(this, gcListMembers, param, kWaitLoading);
        CheckSessionAndRelogin();
        // The list is reset before the fetch, so a failed fetch leaves no stale records and
        // memcount 0. loaded keeps its old value, so a first load that fails is retried on the
        // next call.
        group->members.reset();
        if (auto *list = OutputOf<TRecordList<tagEnumGroupMemberParam>>(param))
            group->members = std::move(*list);
        if (group->members) {
            group->loaded = 1;
            group->memcount = static_cast<int>(group->members->size());
        } else {
            group->memcount = 0;
        }
    }
    ListView1->headerItem()->setText(0, MemberCaption(*group));
    ListView1->clear();
    if (!group->members)
        return;
    for (tagEnumGroupMemberParam &member : *group->members) {
        // Each member keeps its group id for later contact listing and card download. expanded
        // returns to 0 because the fresh list shows nothing unfolded.
        member.groupid = group->groupid;
        member.expanded = 0;
        QString caption = member.name;
        if (member.memlevel >= kManagerLevel)
            caption += QStringLiteral("[管理员]");
        InsertEntry(ListView1->topLevelItemCount(), {mkMember, &member}, caption,
                    memberImage(member.type), 0);
    }
}

void TfmGroup::ListView1Click(QTreeWidgetItem *clicked)
{
    TMemberListItem *item = AsMemberItem(clicked);
    if (!item)
        return;
    // Both togglers run, but their conditions do not overlap: one takes organisation members, the
    // other department members and department entries. At most one of them acts.
    ToggleOrganisationContacts(item);
    ToggleDepartmentEntries(item);
}

void TfmGroup::ToggleOrganisationContacts(TMemberListItem *item)
{
    auto *member = recordOf<tagEnumGroupMemberParam>(item, mkMember);
    if (!member || member->type != kTypeOrganisation)
        return;
    // Contacts are fetched once per member. After that, each click only folds or unfolds.
    if (member->loaded != 1) {
        tagQucardParam param;
        param.Input = QStringList{member->groupid, member->id};
        RunGroupJob(this, gcListContacts, param, kWaitLoading);
        // A failed fetch leaves monostate while loaded still becomes 1. Later clicks then stop at
        // the get_if check without asking again.
        member->sublist = std::monostate();
        if (auto *list = OutputOf<TRecordList<tagEnumGroupContactParam>>(param))
            member->sublist = std::move(*list);
        member->loaded = 1;
        member->expanded = 0;
    }
    auto *contacts = std::get_if<TRecordList<tagEnumGroupContactParam>>(&member->sublist);
    if (!contacts)
        return;
    // Folding deletes exactly contacts->size() rows below the member. This relies on those rows
    // being the contacts inserted by the last unfold.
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
        InsertEntry(row + 1, {mkContact, &contact}, contact.name, giPerson, 1);
    }
}

void TfmGroup::ToggleDepartmentEntries(TMemberListItem *item)
{
    auto *member = recordOf<tagEnumGroupMemberParam>(item, mkMember);
    auto *dept = recordOf<tagDEPARTMENT>(item, mkDepartment);
    if (member && member->type != kTypeDepartment)
        member = nullptr;
    if (!member && !dept)
        return;
    const QString id = member ? member->id : dept->departid;
    bool loaded = member ? member->loaded == 1 : dept->loaded;
    // expanded is bound by reference, so the writes below land in the member or department record.
    int &expanded = member ? member->expanded : dept->expanded;
    if (!loaded) {
        std::optional<TRecordList<tagDEPARTMENT>> departments;
        std::optional<TRecordList<tagCARDINFO>> cards;
        // Both fetches share one wait text. Either may come back empty, which simply leaves that
        // part out.
        runWithWaitText(this, QStringLiteral("正在加载组内成员，请稍候......"), [&] {
            departments = DeptList(id);
            cards = CardService(id, 0);
        });
        if (member) {
            member->departs = std::move(departments);
            member->sublist = std::monostate();
            if (cards)
                member->sublist = std::move(*cards);
            member->loaded = 1;
        } else {
            dept->childs = std::move(departments);
            dept->cards = std::move(cards);
            dept->loaded = true;
        }
        CheckSessionAndRelogin();
        expanded = 0;
    }
    const int row = ListView1->indexOfTopLevelItem(item);
    if (expanded == 1) {
        expanded = 0;
        // Folding removes every following row with a deeper Indent, so nested unfolded departments
        // go too. For example, with the item at row 3 with Indent 0, rows 4 to 6 at Indent 1 or 2,
        // and row 7 at Indent 0, last becomes 6 and rows 6, 5 and 4 are deleted.
        int last = row;
        while (last + 1 < ListView1->topLevelItemCount() &&
               MemberItem(last + 1)->Indent > item->Indent)
            ++last;
        // Deleting from the bottom keeps the remaining indices valid. Removed department entries
        // get expanded reset to 0, so they show folded when their parent unfolds again.
        for (int r = last; r > row; --r) {
            TMemberListItem *gone = MemberItem(r);
            if (auto *d = recordOf<tagDEPARTMENT>(gone, mkDepartment))
                d->expanded = 0;
            delete ListView1->takeTopLevelItem(r);
        }
        return;
    }
    expanded = 1;
    auto *cards = member ? std::get_if<TRecordList<tagCARDINFO>>(&member->sublist)
                         : (dept->cards ? &*dept->cards : nullptr);
    auto *children = member ? (member->departs ? &*member->departs : nullptr)
                            : (dept->childs ? &*dept->childs : nullptr);
    const int indent = item->Indent + 1;
    // Each insert lands right below the item, so walking in reverse restores the original order.
    // Departments go in after cards and so end up above them: cards c1, c2 and departments d1, d2
    // show as d1, d2, c1, c2.
    if (cards)
        for (auto it = cards->rbegin(); it != cards->rend(); ++it)
            if (it->status == 0) {
                // The department id stored here is what ShowMemberDetails later passes along with
                // the card id when downloading.
                it->departid = id;
                InsertEntry(row + 1, {mkCard, &*it}, it->name, giPerson, indent);
            }
    if (children)
        for (auto it = children->rbegin(); it != children->rend(); ++it) {
            it->chargeid = id;
            InsertEntry(row + 1, {mkDepartment, &*it}, it->departname, giDepartment, indent);
        }
}

QString TfmGroup::DownloadMemberCard(const QString &cardId, const QString &info, int &cardType)
{
    tagQucardParam param;
    param.Input = QStringList{cardId, info};
    RunGroupJob(this, gcDownloadCard, param, kWaitLoading);
    CheckSessionAndRelogin();
    // The card type comes back in the job's Flag and is handed out through cardType. The return
    // value is the card text.
    cardType = param.Flag;
    return param.Text;
}

void TfmGroup::ShowMemberDetails(TMemberListItem *item)
{
    // Card text and company info are cached in the records. An empty string means "not fetched
    // yet", so a download that returns empty is repeated on each selection.
    if (!item || !item->Data.data)
        return;
    QString text;
    int type = 0;
    if (auto *contact = recordOf<tagEnumGroupContactParam>(item, mkContact)) {
        Panelcompany->hide();
        if (contact->carddata.isEmpty()) {
            contact->carddata = DownloadMemberCard(contact->cardid, contact->groupid, type);
            contact->cardtype = type;
        }
        text = contact->carddata;
        type = contact->cardtype;
    } else if (auto *card = recordOf<tagCARDINFO>(item, mkCard)) {
        Panelcompany->hide();
        if (card->data.isEmpty())
            card->data = DownloadMemberCard(card->cardid, card->departid, type);
        // The type is not kept, so a later showing of the same card takes type 0.
        text = card->data;
    } else if (auto *member = recordOf<tagEnumGroupMemberParam>(item, mkMember)) {
        // Organisations show the company panel instead of a card. Department members fall through
        // with empty text, so ShowCardPanel hides the card panel.
        if (member->type == kTypeOrganisation) {
            PanelCardgr->hide();
            if (member->companyinfo.isEmpty()) {
                tagQucardParam param;
                param.Text = member->id;
                RunGroupJob(this, gcGetCompanyBaseInfo, param, kWaitLoading);
                // Without a record the panel stays empty and the next selection asks again.
                if (const auto *info = OutputOf<tagGetCompanyBaseinfoParam>(param))
                    member->companyinfo = QStringLiteral("单位名称：") + info->name +
                                          QStringLiteral("\r\n单位联系人：") + info->contactperson +
                                          QStringLiteral("\r\n单位联系电话：") + info->contacttel;
            }
            RichEdit1->setPlainText(member->companyinfo);
            Panelcompany->show();
            return;
        }
        if (member->type == kTypePerson) {
            Panelcompany->hide();
            if (member->carddata.isEmpty()) {
                member->carddata = DownloadMemberCard(member->id, member->groupid, type);
                member->cardtype = type;
            }
            text = member->carddata;
            type = member->cardtype;
        }
    }
    ShowCardPanel(text, type);
    // Focus returns to the list so keyboard selection can go on after the panels change.
    ListView1->setFocus();
}

void TfmGroup::ShowCardPanel(const QString &cardText, int cardType)
{
    // Empty text hides the card panel, which is how entries without a card clear it.
    if (cardText.isEmpty()) {
        PanelCardgr->hide();
        return;
    }
    // For example, type 0x11 is normalized and type 0x01 is shown as is. Without dmOther the text
    // is always shown as is.
    const QString xml =
        (cardType & kAlternativeLayout) && dmOther ? dmOther->NormalizeCardXml(cardText) : cardText;
    fmViewCard1->ClearCard();
    // The view is cleared and zoomed before ShowCard, so each card starts from the same state.
    fmViewCard1->SetZoom(1.2);
    fmViewCard1->ShowCard(xml, false);
    PanelCardgr->show();
}

void TfmGroup::Image12Click()
{
    // This image-label closes the card panel without changing the selection.
    PanelCardgr->hide();
}
