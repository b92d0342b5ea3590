/*
 * Edits who may receive a notice or shared file: the left list holds candidates who do not receive
 * it, the right list the receivers. LoadCandidates fetches departments and cards, or sub-groups
 * and members, by Scope, and puts each row on the right when RightsList already names it. Rows are
 * ticked by clicks through TTickFilter; ">>" and "<<" move the ticked rows, and each side has its
 * own select-all and search box. btnOkClick builds ChosenList from the right list: with no DatumId
 * it only accepts, otherwise it sends the change from RightsList as a revoke and then a grant.
 */
#include "community/ufrmResAuthView.h"

#include "api/uctrlCard.h"
#include "cardmgmt/uCardList.h"
#include "cardmgmt/uImageLabel.h"
#include "community/uGroupDialogs.h"
#include "community/uResourceRows.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>

namespace ui = quillet::ui;

// Where the next Search starts; static, so it is shared by both lists and by every instance of the
// window.
int TfrmResAuthView::SearchStart = 0;

namespace
{

// The colour of the "[部门]" or "[群]" prefix on unit rows.
constexpr TColor kUnitWordColor = 15155736;
constexpr int kRowHeight = 24;
constexpr int kKindRole = Qt::UserRole;
// Each row keeps its kind and its id beside the caption.
constexpr int kIdRole = Qt::UserRole + 1;

// Departments or sub-groups before people, then by caption without regard to letter case.
class TAuthRow : public QTreeWidgetItem
{
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // Rows are ordered by kind value first; rows of the same kind compare their captions with
        // CompareTextAscii.
        const int a = data(0, kKindRole).toInt();
        const int b = other.data(0, kKindRole).toInt();
        if (a != b)
            return a < b;
        return CompareTextAscii(text(0), other.text(0)) < 0;
    }
};

int kindOf(const QTreeWidgetItem *item)
{
    return item->data(0, kKindRole).toInt();
}

QString idOf(const QTreeWidgetItem *item)
{
    return item->data(0, kIdRole).toString();
}

// The search picture beside a search box: a magnifier.
QPixmap searchPicture()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x66, 0x77), 2));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
    return pixmap;
}

// Clicks on a row switch its tick; a double click does nothing.
class TTickFilter : public QObject
{
  public:
    explicit TTickFilter(QTreeWidget *list) : QObject(list), list_(list)
    {
        list->viewport()->installEventFilter(this);
    }

  protected:
    // Installed on the viewport, so positions are viewport coordinates. Double clicks are
    // swallowed; a left button release flips the tick under the cursor and repaints, then returns
    // false so the list still handles the release.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (QTreeWidgetItem *item = list_->itemAt(mouse->position().toPoint())) {
            SetTicked(item, !IsTicked(item));
            list_->viewport()->update();
        }
        return false;
    }

  private:
    QTreeWidget *list_;
};

} // namespace

TfrmResAuthView::TfrmResAuthView(QWidget *owner, int scope, int kind, const TAuthDatumIds *rights,
                                 const QString &datumId, const tagResourceOwner &resourceOwner)
    : TBaseForm(owner, 650, 471), RightsList(rights), OwnerId(resourceOwner.Id), DatumId(datumId),
      Scope(scope), Kind(kind), OwnerRecord(resourceOwner),
      UnitWord(scope == kScopeDepartment ? QStringLiteral("部门") : QStringLiteral("群"))
{
    setObjectName(QStringLiteral("frmResAuthView"));
    setWindowTitle(RecipientsCaption(kind));
    QWidget *body = Body();
    FillWithColor(body, clWhite);
    body->setFont(yaHeiFont(13));
    // Both pictures must load before BuildSide, which gives each select-all picture tickOff_.
    tickOff_ = QPixmap(PngResourcePath("IDP_PNG_CHECKBOX"));
    tickOn_ = QPixmap(PngResourcePath("IDP_PNG_CHECKBOXDOWN"));

    // The recipients are the right list, so the right caption says who receives.
    BuildSide(10, QStringLiteral("以下成员不可接收:"), QStringLiteral("成员"), lvAuthUser,
              EditLeftSearch, ImageLeftAll, QStringLiteral("lvAuthUser"),
              QStringLiteral("EditLeftSearch"));
    // The right side, 380 pixels from the left, holds the receivers.
    BuildSide(380, QStringLiteral("以下成员可以接收:"), QStringLiteral("接收者"), lvUnAuthUser,
              Edit1, ImageRightAll, QStringLiteral("lvUnAuthUser"), QStringLiteral("Edit1"));

    const auto button = [&](const char *name, const QString &caption, int top) {
        auto *b = new TImageLabel(body, caption, "IDB_PNG_TEMPLATE_BTNON",
                                  "IDB_PNG_TEMPLATE_BTNDEF", "IDB_PNG_TEMPLATE_BTNDOWN");
        b->setObjectName(QString::fromLatin1(name));
        b->move(291, top);
        return b;
    };
    btnRight = button("btnRight", QStringLiteral(">>"), 170);
    // ">>" makes the ticked candidates receivers; "<<" below takes them back.
    btnRight->OnClick = [this](TImage *) { MoveTicked(lvAuthUser, lvUnAuthUser); };
    btnLeft = button("btnLeft", QStringLiteral("<<"), 214);
    btnLeft->OnClick = [this](TImage *) { MoveTicked(lvUnAuthUser, lvAuthUser); };
    btnOk = button("btnOk", QStringLiteral("确定"), 400);
    btnOk->OnClick = [this](TImage *) { btnOkClick(); };

    LoadWhenFirstShown(this, [this] { LoadCandidates(); });
}

TfrmResAuthView::~TfrmResAuthView() = default;

void TfrmResAuthView::BuildSide(int left, const QString &caption, const QString &column,
                                QTreeWidget *&list, QLineEdit *&search, TImage *&allPicture,
                                const QString &listName, const QString &searchName)
{
    QWidget *body = Body();
    auto *label = new QLabel(caption, body);
    label->setGeometry(left, 8, 260, 20);

    auto *panel = new QFrame(body);
    panel->setGeometry(left, 28, 260, 434);
    FillWithColor(panel, kFrameBlueColor);
    auto *header = new QFrame(panel);
    header->setGeometry(1, 1, 258, 32);
    FillWithColor(header, kBarGreyColor);

    allPicture = new TImage(header);
    allPicture->setPixmap(tickOff_);
    allPicture->setGeometry(8, 8, 16, 16);
    auto *allLabel = new TImage(header);
    allLabel->setText(QStringLiteral("全选"));
    allLabel->setGeometry(28, 0, 36, 32);
    allLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    allLabel->setCursor(Qt::PointingHandCursor);

    search = new QLineEdit(header);
    search->setObjectName(searchName);
    search->setGeometry(70, 4, 160, 24);
    auto *searchImage = new TImage(header);
    searchImage->setPixmap(searchPicture());
    searchImage->setGeometry(232, 6, 20, 20);
    searchImage->setCursor(Qt::PointingHandCursor);

    list = new QTreeWidget(panel);
    list->setObjectName(listName);
    list->setGeometry(1, 33, 258, 400);
    list->setHeaderLabels({column});
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setIndentation(0);
    list->setFrameShape(QFrame::NoFrame);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    new TRowPainter(list, kRowHeight,
                    [this](QPainter &p, const QRect &cell, QTreeWidgetItem *item, int) {
                        PaintCell(p, cell, item);
                    });
    // The lambdas capture copies of the new pointers rather than the reference parameters.
    QTreeWidget *l = list;
    new TTickFilter(list);
    QLineEdit *box = search;
    allPicture->OnClick = [this, l](TImage *) { ToggleAll(l); };
    allLabel->OnClick = [this, l](TImage *) { ToggleAll(l); };
    searchImage->OnClick = [this, box, l](TImage *) { Search(box, l); };
    connect(search, &QLineEdit::returnPressed, this, [this, box, l] { Search(box, l); });
    // textEdited fires only on typing, and jumps to an exact, case-insensitive match without
    // touching SearchStart.
    connect(search, &QLineEdit::textEdited, this, [this, box, l] { FindExact(box, l); });
}

void TfrmResAuthView::PaintCell(QPainter &painter, const QRect &cell, QTreeWidgetItem *item)
{
    // The tick picture starts 6 pixels in, the text 4 pixels after it; unit rows put "[" +
    // UnitWord + "]" before the caption.
    int x = DrawRowPicture(painter, cell, cell.left() + 6, IsTicked(item) ? tickOn_ : tickOff_);
    x += 4;
    const int right = cell.right() - 2;
    if (kindOf(item) == rkUnit)
        x = DrawRowText(painter, cell, x, right - x, u'[' + UnitWord + u']',
                        TColorToQColor(kUnitWordColor));
    DrawRowText(painter, cell, x, right - x, item->text(0), Qt::black);
}

bool TfrmResAuthView::ChosenBefore(int kind, const QString &id) const
{
    if (!RightsList)
        return false;
    return std::any_of(RightsList->begin(), RightsList->end(), [&](const tagAuthDatumIdsParam &e) {
        // A person matches an entry by id; a unit matches only an entry with an empty id and that
        // unit in subid, the same form btnOkClick builds.
        return kind == rkPerson ? e.id == id : e.id.isEmpty() && e.subid == id;
    });
}

QTreeWidgetItem *TfrmResAuthView::AddRow(int kind, const QString &id, const QString &caption,
                                         bool chosen)
{
    auto *item = new TAuthRow(QStringList{caption});
    item->setData(0, kKindRole, kind);
    item->setData(0, kIdRole, id);
    (chosen ? lvUnAuthUser : lvAuthUser)->addTopLevelItem(item);
    return item;
}

void TfrmResAuthView::LoadCandidates()
{
    std::optional<TRecordList<tagDEPARTMENT>> departs;
    std::optional<TRecordList<tagCARDINFO>> cards;
    std::optional<TRecordList<tagEnumGroupParam>> groups;
    std::optional<TRecordList<tagEnumGroupMemberParam>> members;
    // Both fetches share one progress dialog; a list that fails stays empty and is skipped below.
    runWithProgressText(this, kWaitLoading, [&] {
        if (Scope == kScopeDepartment) {
            departs = DeptList(OwnerId);
            cards = CardService(OwnerId, 0);
        } else {
            groups = EnumAdminGroup(OwnerId, 0, 0);
            members = EnumGroupMember(OwnerId, 0, 0);
        }
    });
    lvAuthUser->clear();
    lvUnAuthUser->clear();
    const auto add = [this](int kind, const QString &id, const QString &caption) {
        AddRow(kind, id, caption, ChosenBefore(kind, id));
    };
    if (departs)
        for (const tagDEPARTMENT &d : *departs)
            add(rkUnit, d.departid, d.departname);
    if (cards)
        for (const tagCARDINFO &c : *cards)
            if (c.status == 0)
                add(rkPerson, c.cardid, c.name);
    if (groups)
        for (const tagEnumGroupParam &g : *groups)
            if (g.memlevel >= 10)
                add(rkUnit, g.groupid, g.groupname);
    if (members)
        for (const tagEnumGroupMemberParam &m : *members)
            if (m.memlevel < 10)
                add(rkPerson, m.id, m.type == 1 ? QStringLiteral("[单位]") + m.name : m.name);
    SortRows(lvAuthUser);
    SortRows(lvUnAuthUser);
}

void TfrmResAuthView::SortRows(QTreeWidget *list)
{
    // Sorting is skipped for an empty list.
    if (list->topLevelItemCount() > 0)
        list->sortItems(0, Qt::AscendingOrder);
}

void TfrmResAuthView::MoveTicked(QTreeWidget *from, QTreeWidget *to)
{
    // i is not advanced after a row is taken, since the next row moves into its place.
    for (int i = 0; i < from->topLevelItemCount();) {
        QTreeWidgetItem *item = from->topLevelItem(i);
        if (!IsTicked(item)) {
            ++i;
            continue;
        }
        from->takeTopLevelItem(i);
        // Moved rows arrive unticked, so a second click does not move them back.
        SetTicked(item, false);
        to->addTopLevelItem(item);
    }
    SortRows(from);
    SortRows(to);
}

void TfrmResAuthView::ToggleAll(QTreeWidget *list)
{
    // One flag per list, 0 left and 1 right. It flips on each click whatever the rows show: after
    // ticking every row by hand, the first click still ticks all and only the second clears them.
    bool &all = allTicked_[list == lvAuthUser ? 0 : 1];
    all = !all;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        SetTicked(list->topLevelItem(i), all);
    (list == lvAuthUser ? ImageLeftAll : ImageRightAll)->setPixmap(all ? tickOn_ : tickOff_);
    list->viewport()->update();
}

void TfrmResAuthView::Search(QLineEdit *box, QTreeWidget *list)
{
    const QString text = box->text();
    const int count = list->topLevelItemCount();
    if (text.isEmpty())
        return;
    // Starts at SearchStart when it is within the list, else at 0, and wraps. E.g. with 5 rows and
    // SearchStart 3, rows 3, 4, 0, 1, 2 are tried; a match at 4 sets SearchStart to 0.
    const int start = SearchStart < count ? std::max(SearchStart, 0) : 0;
    for (int n = 0; n < count; ++n) {
        const int row = (start + n) % count;
        QTreeWidgetItem *item = list->topLevelItem(row);
        // A case-insensitive match on the start of the caption.
        if (item->text(0).startsWith(text, Qt::CaseInsensitive)) {
            list->scrollToItem(item);
            list->setCurrentItem(item);
            list->setFocus();
            SearchStart = row + 1 < count ? row + 1 : 0;
            return;
        }
    }
    ui::messageBox(this, QStringLiteral("没有找到"), kHintCaption);
}

void TfrmResAuthView::FindExact(QLineEdit *box, QTreeWidget *list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->text(0).compare(box->text(), Qt::CaseInsensitive) == 0) {
            list->scrollToItem(item);
            list->setCurrentItem(item);
            return;
        }
    }
}

void TfrmResAuthView::btnOkClick()
{
    ChosenList.clear();
    for (int i = 0; i < lvUnAuthUser->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvUnAuthUser->topLevelItem(i);
        tagAuthDatumIdsParam entry;
        // A person is stored as its id with the owner in subid and level 0; a unit as an empty id
        // with its own id in subid and level 999, the form ChosenBefore reads back.
        if (kindOf(item) == rkPerson) {
            entry.id = idOf(item);
            entry.subid = OwnerId;
            entry.level = 0;
        } else {
            entry.subid = idOf(item);
            entry.level = 999;
        }
        ChosenList.push_back(entry);
    }
    // With no DatumId nothing is sent; the caller reads ChosenList after the dialog is accepted.
    if (DatumId.isEmpty()) {
        accept();
        return;
    }
    const tagRightsChange change = RightsDifference(RightsList, ChosenList);
    const bool department = Scope == kScopeDepartment;
    bool revoked = true;
    bool granted = false;
    runWithWaitText(this, kWaitSubmitting, [&] {
        // Revoking runs only when there is something to revoke, and revoked starts true so
        // skipping it counts as success; the grant call is always made.
        if (!change.Revoke.empty())
            revoked = department ? Unauthcompanydatum(OwnerId, DatumId, &change.Revoke)
                                 : Unauthgroupdatum(OwnerId, DatumId, &change.Revoke);
        granted = department ? Authcompanydatum(OwnerId, DatumId, &change.Grant)
                             : AuthGroupDatum(OwnerId, DatumId, &change.Grant);
    });
    // Cleared on this path, so only the path without DatumId leaves ChosenList for the caller.
    ChosenList.clear();
    if (revoked && granted) {
        ui::messageBox(this, QStringLiteral("操作成功"), kHintCaption);
        accept();
    } else {
        // The dialog stays open with both lists unchanged, so OK can be pressed again.
        ui::messageBox(this, QStringLiteral("操作失败"), kHintCaption);
    }
}
