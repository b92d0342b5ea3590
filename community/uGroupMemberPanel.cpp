/*
 * Shows a group's members in a flat QTreeWidget where organisations and departments unfold in
 * place. Child entries are inserted as top-level rows right below their parent with a larger
 * Indent, and the delegate shifts each row right by that indent. Each item points into records
 * owned by the group (members, contacts, departments, cards), so the list must be cleared before
 * those records go. Clicks and selections queue work through Later, and DrainWork runs it from a
 * zero timer. That work fetches details and sublists lazily through calls_ and keeps the results
 * in the records. The card and company panels show the selected entry's details and are otherwise
 * hidden.
 */
#include "community/uGroupMemberPanel.h"

#include "api/uctrlCard.h"
#include "api/uctrlDepart.h"
#include "card/udmOther.h"
#include "card/ufmViewCard.h"
#include "cardmgmt/uPageLook.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "core/uListRows.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace ui = quillet::ui;

namespace
{

// Example: an entry at Indent 2 is drawn starting 64 pixels right of the row's left edge.
constexpr int kIndentWidth = 32; // one small picture per level
// A member whose memlevel is at least this gets the manager mark. The group's own memlevel against
// it decides whether removal is offered.
constexpr int kManagerLevel = 10;
constexpr int kTypePerson = 0;
constexpr int kTypeOrganisation = 1;
constexpr int kTypeDepartment = 10;
// A card type with this bit set has its XML passed through dmOther's normaliser before it is
// shown.
constexpr int kAlternativeLayout = 0x10;
constexpr TColor kDialogListColor = kListColor;
constexpr TColor kDialogTitleColor = 12419407;

// Entries indented by their level, grid lines between rows.
class TMemberDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted = option;
        // The row is read by its top-level index, which works because every entry, even an
        // unfolded child, is a top-level item.
        const auto *list = qobject_cast<const QTreeWidget *>(option.widget);
        if (const TMemberListItem *item =
                list ? AsMemberItem(list->topLevelItem(index.row())) : nullptr)
            shifted.rect.setLeft(option.rect.left() + item->Indent * kIndentWidth);
        QStyledItemDelegate::paint(painter, shifted, index);
        // Only the bottom line is drawn, because the single column needs no right edge. It uses
        // the unshifted rectangle, so it spans the whole row.
        DrawGridLines(painter, option.rect, false);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows are at least 36 pixels high, which fits the 32-pixel icons, or taller when the font
        // or the base hint needs more.
        size.setHeight(std::max({size.height(), 36, RowHeightForFont(option.font)}));
        return size;
    }
};

// Type codes outside the three known ones give -1, which TMemberListItem treats as no icon.
int memberImage(int type)
{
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
    // Data.kind tags what data points at. The cast happens only when the tag matches; otherwise
    // the result is null.
    return item && item->Data.kind == kind ? static_cast<T *>(item->Data.data) : nullptr;
}

QString memberCaption(const tagEnumGroupParam &group)
{
    // Example: group "A" with memcount 5 gives 群成员 - [A] (5).
    return QStringLiteral("群成员 - [") + group.groupname + QStringLiteral("] (") +
           QString::number(group.memcount) + u')';
}

} // namespace

QIcon GroupImage(int index)
{
    const QString path = QStringLiteral(":/grouppage/image%1.png").arg(index);
    // A missing resource gives an empty icon instead of a failed load.
    return QFile::exists(path) ? QIcon(path) : QIcon();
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
    // The item type check keeps items that are not TMemberListItem from being cast.
    return item && item->type() == TMemberListItem::Type ? static_cast<TMemberListItem *>(item)
                                                         : nullptr;
}

// --- frame -------------------------------------------------------------------------------------

TGroupMemberPanel::TGroupMemberPanel(QWidget *parent, TMemberPanelLook look,
                                     TOwnMemberCheck ownCheck, TMemberPanelCalls calls)
    : QWidget(parent), calls_(std::move(calls)), ownCheck_(ownCheck)
{
    setObjectName(QStringLiteral("GroupMemberPanel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BuildList(look);
    row->addWidget(ListView1, 1);
    BuildCardPanel(look);
    row->addWidget(PanelCardgr);
    BuildCompanyPanel(look);
    row->addWidget(Panelcompany);
    PanelCardgr->setFixedWidth(500);
    Panelcompany->setFixedWidth(300);
    // Both detail panels start hidden until an entry's details are shown.
    HideDetails();
}

TGroupMemberPanel::~TGroupMemberPanel()
{
    // The entries point into records that the window may free first.
    ListView1->clear();
}

void TGroupMemberPanel::BuildList(TMemberPanelLook look)
{
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("群成员")});
    ListView1->setRootIsDecorated(false);
    // There is no root decoration and no indentation because depth comes from the delegate reading
    // Indent, not from tree nesting.
    ListView1->setIndentation(0);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setItemDelegate(new TMemberDelegate(ListView1));
    if (look == TMemberPanelLook::Page) {
        ListView1->setHeaderHidden(true);
        ListView1->setFont(yaHeiFont(14));
    } else {
        QFont tahoma(QStringLiteral("Tahoma"));
        tahoma.setPixelSize(13);
        ListView1->setFont(tahoma);
        ListView1->setStyleSheet(QStringLiteral("QTreeWidget#ListView1 { background: %1; }")
                                     .arg(TColorToQColor(kDialogListColor).name()));
    }
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The list reports the position in viewport coordinates, so it is mapped to the screen for
        // the popup.
        emit contextMenuRequested(ListView1->viewport()->mapToGlobal(pos));
    });

    // A selection shows the entry's details, once also when a click made it; a click unfolds
    // and, on the entry already selected, shows its details again. All of it runs after the
    // click's own handling, so no wait sits inside the list's mouse handling.
    const auto details = [this](TMemberListItem *item) {
        Later(item, &TGroupMemberPanel::ShowMemberDetails);
    };
    connect(ListView1, &QTreeWidget::currentItemChanged, this,
            [this, details](QTreeWidgetItem *current) {
                TMemberListItem *item = AsMemberItem(current);
                // detailsBySelection_ records that this selection already queued details, so the
                // click that made it does not queue them a second time.
                detailsBySelection_ = item;
                if (item)
                    details(item);
            });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this, details](QTreeWidgetItem *clicked) {
        TMemberListItem *item = AsMemberItem(clicked);
        if (!item)
            return;
        Later(item, &TGroupMemberPanel::ListView1Click);
        // exchange reads and clears the flag in one step. A click on an entry that was already
        // selected finds the flag cleared or different, and queues details again.
        if (std::exchange(detailsBySelection_, nullptr) != item)
            details(item);
    });
}

void TGroupMemberPanel::BuildCardPanel(TMemberPanelLook look)
{
    PanelCardgr = PagePanel(this, "PanelCardgr", clWhite);
    auto *column = new QVBoxLayout(PanelCardgr);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (look == TMemberPanelLook::Page) {
        auto *strip = PagePanel(PanelCardgr, "Panel5", clWhite);
        strip->setFixedHeight(40);
        auto *stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(0, 0, 8, 0);
        stripRow->addStretch(1);
        Image12 = new TImage(strip);
        Image12->setObjectName(QStringLiteral("Image12"));
        Image12->setCursor(Qt::PointingHandCursor);
        Image12->OnClick = [this](TImage *) { Image12Click(); };
        stripRow->addWidget(Image12);
        column->addWidget(strip);
    }
    fmViewCard1 = new TfmViewCard(PanelCardgr);
    fmViewCard1->setObjectName(QStringLiteral("fmViewCard1"));
    column->addWidget(fmViewCard1, 1);
}

void TGroupMemberPanel::BuildCompanyPanel(TMemberPanelLook look)
{
    Panelcompany = PagePanel(this, "Panelcompany", clWhite);
    auto *column = new QVBoxLayout(Panelcompany);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    lblCompanyTitle = new QLabel(QStringLiteral("单位信息"), Panelcompany);
    lblCompanyTitle->setObjectName(QStringLiteral("lblCompanyTitle"));
    lblCompanyTitle->setFixedHeight(41);
    lblCompanyTitle->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(16);
    title.setBold(true);
    lblCompanyTitle->setFont(title);
    lblCompanyTitle->setAutoFillBackground(true);
    const bool page = look == TMemberPanelLook::Page;
    QPalette colours = lblCompanyTitle->palette();
    // The page look takes the system info colours; the dialog look uses its own title colour with
    // white text.
    colours.setColor(QPalette::Window, TColorToQColor(page ? clInfoBk : kDialogTitleColor));
    colours.setColor(QPalette::WindowText, page ? TColorToQColor(clInfoText) : QColor(Qt::white));
    lblCompanyTitle->setPalette(colours);
    column->addWidget(lblCompanyTitle);
    RichEdit1 = new QTextEdit(Panelcompany);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    if (!page) {
        RichEdit1->setFrameShape(QFrame::NoFrame);
        RichEdit1->viewport()->setCursor(Qt::ArrowCursor);
    }
    column->addWidget(RichEdit1, 1);
}

// --- list work ---------------------------------------------------------------------------------

void TGroupMemberPanel::Later(TMemberListItem *item,
                              void (TGroupMemberPanel::*work)(TMemberListItem *))
{
    // The item is checked when the work runs, not when it is queued, since a fold, a toggle or a
    // reload may have removed it by then. Details also wait for the entry to still be current, so
    // quick moves through the list show only the last one.
    work_.push_back([this, item, work] {
        // Details only for the entry still selected; any work only for an entry still listed.
        const bool wanted = work == &TGroupMemberPanel::ShowMemberDetails
                                ? AsMemberItem(ListView1->currentItem()) == item
                                : ListView1->indexOfTopLevelItem(item) >= 0;
        if (wanted)
            (this->*work)(item);
    });
    // A timer is started only while no drain is running; work queued during a drain is picked up
    // by the running loop.
    if (!workRunning_)
        QTimer::singleShot(0, this, [this] { DrainWork(); });
}

void TGroupMemberPanel::DrainWork()
{
    // A wait lets new work come in; it waits for the running one.
    if (workRunning_)
        return;
    workRunning_ = true;
    // The queue is re-read each round, so work added during an earlier item's wait runs in the
    // same drain, in order.
    while (!work_.empty()) {
        // The work is moved out and popped before it runs, so work pushed during it does not touch
        // the element being executed.
        const std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        work();
    }
    workRunning_ = false;
}

// --- members -----------------------------------------------------------------------------------

void TGroupMemberPanel::Clear()
{
    ListView1->clear();
}

void TGroupMemberPanel::HideDetails()
{
    PanelCardgr->hide();
    Panelcompany->hide();
}

void TGroupMemberPanel::ShowCaption(const tagEnumGroupParam &group)
{
    ListView1->headerItem()->setText(0, memberCaption(group));
}

void TGroupMemberPanel::ListNoGroup()
{
    ListView1->clear();
    ListView1->headerItem()->setText(0, QStringLiteral("群成员"));
}

TMemberListItem *TGroupMemberPanel::MemberItem(int row) const
{
    return AsMemberItem(ListView1->topLevelItem(row));
}

TMemberListItem *TGroupMemberPanel::InsertEntry(int row, tagListViewDataParam entry,
                                                const QString &caption, int imageIndex, int indent)
{
    auto *item = new TMemberListItem(entry, caption, imageIndex, indent);
    ListView1->insertTopLevelItem(row, item);
    return item;
}

void TGroupMemberPanel::ListGroupMembers(tagEnumGroupParam *group, int force)
{
    ListView1->clear();
    if (!group)
        return;
    ShowCaption(*group);
    // Members are fetched on first showing, after a failed fetch, or when force is 1; otherwise
    // the kept list is shown again.
    if (group->loaded != 1 || force == 1) {
        group->members = calls_.listMembers(group->groupid);
        CheckSessionAndRelogin();
        // Without a list the group is asked again next time.
        group->loaded = group->members ? 1 : 0;
        group->memcount = group->members ? static_cast<int>(group->members->size()) : 0;
    }
    // The caption is set again so it carries the count from a fresh fetch.
    ShowCaption(*group);
    ListView1->clear();
    if (!group->members)
        return;
    for (tagEnumGroupMemberParam &member : *group->members) {
        // Each member is given the group id that later fetches and removal pass on, and it starts
        // folded.
        member.groupid = group->groupid;
        member.expanded = 0;
        QString caption = member.name;
        if (member.memlevel >= kManagerLevel)
            caption += QStringLiteral("[管理员]");
        // Entries are appended at indent 0, tagged mkMember, and point into group->members, which
        // must outlive them.
        InsertEntry(ListView1->topLevelItemCount(), {mkMember, &member}, caption,
                    memberImage(member.type), 0);
    }
}

void TGroupMemberPanel::ListView1Click(TMemberListItem *item)
{
    // Both are tried, but each returns at once unless the entry's kind and type match, so at most
    // one of them acts.
    ToggleOrganisationContacts(item);
    ToggleDepartmentEntries(item);
}

void TGroupMemberPanel::ToggleOrganisationContacts(TMemberListItem *item)
{
    auto *member = recordOf<tagEnumGroupMemberParam>(item, mkMember);
    if (!member || member->type != kTypeOrganisation)
        return;
    // Contacts are fetched once. loaded is set even when the fetch gave nothing, and the sublist
    // is then left empty.
    if (member->loaded != 1) {
        auto contacts = calls_.listContacts(member->groupid, member->id);
        member->sublist = std::monostate();
        if (contacts)
            member->sublist = std::move(*contacts);
        member->loaded = 1;
        member->expanded = 0;
        CheckSessionAndRelogin();
    }
    // sublist is a variant; only a contact list unfolds here.
    auto *contacts = std::get_if<TRecordList<tagEnumGroupContactParam>>(&member->sublist);
    if (!contacts)
        return;
    const int row = ListView1->indexOfTopLevelItem(item);
    if (member->expanded == 1) {
        member->expanded = 0;
        // Folding removes as many rows below the member as there are contacts, which expects them
        // to still be right below it.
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

void TGroupMemberPanel::ToggleDepartmentEntries(TMemberListItem *item)
{
    auto *member = recordOf<tagEnumGroupMemberParam>(item, mkMember);
    auto *dept = recordOf<tagDEPARTMENT>(item, mkDepartment);
    // A member whose type is not department does not unfold here. Department entries come from an
    // earlier unfolding.
    if (member && member->type != kTypeDepartment)
        member = nullptr;
    if (!member && !dept)
        return;
    const QString id = member ? member->id : dept->departid;
    const bool loaded = member ? member->loaded == 1 : dept->loaded;
    // expanded refers into whichever record is in play, so the state toggled below is stored in
    // that record.
    int &expanded = member ? member->expanded : dept->expanded;
    if (!loaded) {
        std::optional<TRecordList<tagDEPARTMENT>> departments;
        std::optional<TRecordList<tagCARDINFO>> cards;
        // Both lists are fetched under one wait dialog, and either may come back empty.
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
        // A fresh load starts folded, so the code below unfolds it.
        expanded = 0;
    }
    if (expanded == 1) {
        expanded = 0;
        FoldEntries(item);
        return;
    }
    expanded = 1;
    // Cards come from the member's variant sublist or from the department's optional; the pointer
    // is null when nothing was fetched.
    auto *cards = member ? std::get_if<TRecordList<tagCARDINFO>>(&member->sublist)
                         : (dept->cards ? &*dept->cards : nullptr);
    auto *children = member ? (member->departs ? &*member->departs : nullptr)
                            : (dept->childs ? &*dept->childs : nullptr);
    const int row = ListView1->indexOfTopLevelItem(item);
    // Children sit one level deeper than the item, which is how FoldEntries finds them later.
    const int indent = item->Indent + 1;
    // Cards and then sub-departments are each inserted at row + 1 while walking backwards. The
    // result under the item is sub-departments first, then cards, each in list order. Only cards
    // with status 0 are listed.
    if (cards)
        for (auto it = cards->rbegin(); it != cards->rend(); ++it)
            if (it->status == 0) {
                it->departid = id;
                InsertEntry(row + 1, {mkCard, &*it}, it->name, giPerson, indent);
            }
    if (children)
        for (auto it = children->rbegin(); it != children->rend(); ++it) {
            it->chargeid = id;
            InsertEntry(row + 1, {mkDepartment, &*it}, it->departname, giDepartment, indent);
        }
}

void TGroupMemberPanel::FoldEntries(TMemberListItem *item)
{
    const int row = ListView1->indexOfTopLevelItem(item);
    int last = row;
    // Every row after the item with a larger Indent belongs to it, up to the first row at the same
    // or a smaller indent. Example: an item at indent 1 followed by rows at 2, 3, 2, 1 loses the
    // three deeper rows.
    while (last + 1 < ListView1->topLevelItemCount() && MemberItem(last + 1)->Indent > item->Indent)
        ++last;
    // Removing from the bottom up keeps the row numbers above valid. Each removed sub-department
    // is marked folded, so it unfolds afresh when shown again.
    for (int r = last; r > row; --r) {
        TMemberListItem *gone = MemberItem(r);
        if (auto *d = recordOf<tagDEPARTMENT>(gone, mkDepartment))
            d->expanded = 0;
        delete ListView1->takeTopLevelItem(r);
    }
}

// --- details -----------------------------------------------------------------------------------

QString TGroupMemberPanel::KeptCard(QString &kept, int &type, const QString &cardId,
                                    const QString &info)
{
    // Nothing is kept of a failed fetch, so the next showing asks again.
    if (kept.isEmpty()) {
        // downloadCard also fills type through the reference.
        kept = calls_.downloadCard(cardId, info, type);
        CheckSessionAndRelogin();
    }
    return kept;
}

void TGroupMemberPanel::ShowMemberDetails(TMemberListItem *item)
{
    // An entry without a record has nothing to show.
    if (!item || !item->Data.data)
        return;
    QString text;
    int type = 0;
    if (auto *contact = recordOf<tagEnumGroupContactParam>(item, mkContact)) {
        Panelcompany->hide();
        text = KeptCard(contact->carddata, contact->cardtype, contact->cardid, contact->groupid);
        type = contact->cardtype;
    } else if (auto *card = recordOf<tagCARDINFO>(item, mkCard)) {
        Panelcompany->hide();
        // The type is not kept, so a later showing of the same card takes type 0.
        text = KeptCard(card->data, type, card->cardid, card->departid);
    } else if (auto *member = recordOf<tagEnumGroupMemberParam>(item, mkMember)) {
        if (member->type == kTypeOrganisation) {
            ShowOrganisation(*member);
            return;
        }
        if (member->type == kTypePerson) {
            Panelcompany->hide();
            text = KeptCard(member->carddata, member->cardtype, member->id, member->groupid);
            type = member->cardtype;
        }
    }
    // Any other entry, or a card that came back empty, ends with empty text, and ShowCardPanel
    // then hides the card panel.
    ShowCardPanel(text, type);
    ListView1->setFocus();
}

void TGroupMemberPanel::ShowOrganisation(tagEnumGroupMemberParam &member)
{
    PanelCardgr->hide();
    // companyinfo serves as the cache, so only an empty one leads to a fetch.
    if (member.companyinfo.isEmpty()) {
        // Without a record the panel stays empty and the next selection asks again.
        if (const auto info = calls_.companyInfo(member.id))
            member.companyinfo = QStringLiteral("单位名称：") + info->name +
                                 QStringLiteral("\r\n单位联系人：") + info->contactperson +
                                 QStringLiteral("\r\n单位联系电话：") + info->contacttel;
        CheckSessionAndRelogin();
    }
    RichEdit1->setPlainText(member.companyinfo);
    Panelcompany->show();
}

void TGroupMemberPanel::ShowCardPanel(const QString &cardText, int cardType)
{
    if (cardText.isEmpty()) {
        PanelCardgr->hide();
        return;
    }
    const QString xml =
        (cardType & kAlternativeLayout) && dmOther ? dmOther->NormalizeCardXml(cardText) : cardText;
    fmViewCard1->ClearCard();
    // Each showing starts from a cleared view at 1.2 zoom.
    fmViewCard1->SetZoom(1.2);
    fmViewCard1->ShowCard(xml, false);
    PanelCardgr->show();
}

void TGroupMemberPanel::Image12Click()
{
    PanelCardgr->hide();
}

// --- removing ----------------------------------------------------------------------------------

bool TGroupMemberPanel::OffersRemoval(const tagEnumGroupParam *group) const
{
    const TMemberListItem *item = AsMemberItem(ListView1->currentItem());
    // Removal is offered only for a selected top-level entry that holds a record, and only when
    // the viewer's memlevel in the group reaches the manager level.
    return item && item->isSelected() && item->Data.data && item->Indent == 0 && group &&
           group->memlevel >= kManagerLevel;
}

bool TGroupMemberPanel::RemoveCurrentMember()
{
    const auto *member =
        recordOf<tagEnumGroupMemberParam>(AsMemberItem(ListView1->currentItem()), mkMember);
    if (!member)
        return false;
    // With AnyType, every member's id is compared with the signed-in id; otherwise only members of
    // type 1 (organisations) are compared.
    const bool ownType = ownCheck_ == TOwnMemberCheck::AnyType || member->type == 1;
    if (ownType && member->id == SignedInOrgId()) {
        ui::messageBox(window(), QStringLiteral("不可踢出自己"), kHintCaption,
                       ui::MsgIcon::Warning);
        return false;
    }
    // Only an explicit Yes goes on to the removal call.
    if (ui::messageBox(window(),
                       QStringLiteral("您确定的要将[ ") + member->name +
                           QStringLiteral(" ]踢出该群吗？"),
                       QStringLiteral("确认"), ui::MsgIcon::Question,
                       ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return false;
    if (!calls_.removeMember(member->groupid, member->id)) {
        ReportFailure(window());
        return false;
    }
    ui::messageBox(window(), QStringLiteral("踢出成功！"), kHintCaption);
    // True tells the caller the member was removed; the list itself is not changed here.
    return true;
}
