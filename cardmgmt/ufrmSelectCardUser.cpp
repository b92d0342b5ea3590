/*
 * A two-list picker of card holders. A 10 ms timer fetches the cards from CardService behind a
 * wait window and keeps them in cards_. Every card with status 0 goes into the left list, sorted
 * by name. Entries hold only their card's index into cards_, so moving a card creates a new entry
 * in the other list with the same index and deletes the old one. The add, remove and 确定 buttons
 * are enabled to match which list has entries. GetSelectedIds reads the right list in its order.
 */
#include "cardmgmt/ufrmSelectCardUser.h"

#include "api/uctrlCard.h"
#include "cardmgmt/uDialogParts.h"
#include "core/uListRows.h"
#include "core/uLook.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

#include <QCollator>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace
{

// The item data role that stores the entry's index into cards_.
constexpr int kRecordRole = Qt::UserRole;

// Builds a single-column, single-selection, read-only list whose header cannot be clicked. Both
// sides use it, so their look matches.
QTreeWidget *makeList(QWidget *parent, const QString &name, const QString &column,
                      const QRect &geometry)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    list->setColumnCount(1);
    list->setHeaderLabels({column});
    list->header()->setSectionsClickable(false);
    list->header()->setStretchLastSection(true);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The line is the grid.
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid #e0e0e0; }"));
    FitRowsToFont(list);
    return list;
}

// Names in the order a Chinese user expects (pinyin for Han characters).
const QCollator &nameOrder()
{
    // A function-local static, built on the first call and shared by every picker afterwards.
    static const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    return collator;
}

} // namespace

TfrmSelectCardUser::TfrmSelectCardUser(QWidget *owner) : TBaseForm(owner, 532, 429)
{
    setObjectName(QStringLiteral("frmSelectCardUser"));
    setWindowTitle(QStringLiteral("邀请加入"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);
    body->setFont(yaHeiFont(13));

    lvAllCardUser = makeList(body, QStringLiteral("lvAllCardUser"),
                             QStringLiteral("待选择列表(已分发Tessel)"), {16, 16, 201, 349});
    lvselectCard = makeList(body, QStringLiteral("lvselectCard"), QStringLiteral("已选择列表"),
                            {313, 16, 201, 349});
    btnAdd = AddButton(body, QStringLiteral("btnAdd"), QStringLiteral("添加>"), {223, 68, 82, 28});
    btnRemove =
        AddButton(body, QStringLiteral("btnRemove"), QStringLiteral("< 移除"), {223, 114, 82, 28});
    btnAddAll = AddButton(body, QStringLiteral("btnAddAll"), QStringLiteral("全部添加>>"),
                          {223, 191, 82, 28});
    btnRemoveAll = AddButton(body, QStringLiteral("btnRemoveAll"), QStringLiteral("<<全部移除"),
                             {223, 235, 82, 28});
    Button1 =
        AddButton(body, QStringLiteral("Button1"), QStringLiteral("确定"), {168, 385, 75, 25});
    Button2 =
        AddButton(body, QStringLiteral("Button2"), QStringLiteral("取消"), {285, 385, 75, 25});
    btnRemove->setEnabled(false);
    btnRemoveAll->setEnabled(false);
    Button1->setEnabled(false);

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { btnAddAllClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { btnRemoveAllClick(); });
    connect(lvAllCardUser, &QTreeWidget::itemDoubleClicked, this, [this] { btnAddClick(); });
    connect(lvselectCard, &QTreeWidget::itemDoubleClicked, this, [this] { btnRemoveClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // This timer lets the load run from the event loop after the constructor has returned, not
    // inside the constructor.
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TfrmSelectCardUser::Timer1Timer);
    Timer1->start();
}

TfrmSelectCardUser::~TfrmSelectCardUser() = default;

void TfrmSelectCardUser::Timer1Timer()
{
    // The timer is stopped first, so the load runs only once, even if it takes longer than the
    // interval.
    Timer1->stop();
    LoadCards();
}

void TfrmSelectCardUser::LoadCards()
{
    std::optional<TRecordList<tagCARDINFO>> list;
    runWithWaitText(this, QStringLiteral("正在加载，请稍候......"),
                    [&] { list = CardService(QString(), 1); });
    // The session check runs whether the fetch succeeded or not.
    CheckSessionAndRelogin();
    if (!list)
        return;
    // Both lists are emptied before cards_ is replaced, because their entries hold indices into
    // the old vector.
    lvAllCardUser->clear();
    lvselectCard->clear();
    cards_ = std::move(*list);
    for (int i = 0; i < static_cast<int>(cards_.size()); ++i)
        if (cards_[static_cast<size_t>(i)].status == 0)
            AddCandidate(i);
}

const tagCARDINFO *TfrmSelectCardUser::Card(const QTreeWidgetItem *entry) const
{
    // A null entry or an index outside cards_ gives null, so callers can skip it.
    if (!entry)
        return nullptr;
    const int i = entry->data(0, kRecordRole).toInt();
    return i >= 0 && i < static_cast<int>(cards_.size()) ? &cards_[static_cast<size_t>(i)]
                                                         : nullptr;
}

QStringList TfrmSelectCardUser::GetSelectedIds() const
{
    QStringList ids;
    // The ids come in the right list's row order. Entries that resolve to no card are left out.
    for (int i = 0; i < lvselectCard->topLevelItemCount(); ++i)
        if (const tagCARDINFO *card = Card(lvselectCard->topLevelItem(i)))
            ids << card->cardid;
    return ids;
}

namespace
{

QTreeWidgetItem *entryFor(const tagCARDINFO &card, int record)
{
    // The item is created without a parent; the caller places it in a list.
    auto *entry = new QTreeWidgetItem({card.name});
    entry->setData(0, kRecordRole, record);
    return entry;
}

} // namespace

void TfrmSelectCardUser::AddCandidate(int record)
{
    const tagCARDINFO &card = cards_[static_cast<size_t>(record)];
    // After every entry whose name sorts before or equal, so equal names keep their order.
    int at = lvAllCardUser->topLevelItemCount();
    while (at > 0 &&
           nameOrder().compare(lvAllCardUser->topLevelItem(at - 1)->text(0), card.name) > 0)
        --at;
    lvAllCardUser->insertTopLevelItem(at, entryFor(card, record));
}

void TfrmSelectCardUser::AddChosen(int record)
{
    // The chosen list only appends, so it keeps the order in which cards were chosen.
    lvselectCard->addTopLevelItem(entryFor(cards_[static_cast<size_t>(record)], record));
}

void TfrmSelectCardUser::SetChosenButtons(bool enabled)
{
    btnRemove->setEnabled(enabled);
    btnRemoveAll->setEnabled(enabled);
    Button1->setEnabled(enabled);
}

void TfrmSelectCardUser::SetCandidateButtons(bool enabled)
{
    btnAdd->setEnabled(enabled);
    btnAddAll->setEnabled(enabled);
}

void TfrmSelectCardUser::btnAddClick()
{
    // The list allows single selection, so at most one entry is selected; only the first one is
    // moved.
    const QList<QTreeWidgetItem *> selected = lvAllCardUser->selectedItems();
    if (selected.isEmpty())
        return;
    AddChosen(selected.first()->data(0, kRecordRole).toInt());
    SetChosenButtons(true);
    // The index was read before this line; deleting the items also removes them from the left
    // list.
    qDeleteAll(selected);
    if (lvAllCardUser->topLevelItemCount() == 0)
        SetCandidateButtons(false);
}

void TfrmSelectCardUser::btnAddAllClick()
{
    // n is counted before the loop. The loop only reads entries by position, and clear() then
    // deletes them all at once.
    const int n = lvAllCardUser->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        AddChosen(lvAllCardUser->topLevelItem(i)->data(0, kRecordRole).toInt());
    // The chosen-side buttons are switched on only if something moved. The candidate buttons are
    // switched off in every case, since the left list is now empty.
    if (n > 0)
        SetChosenButtons(true);
    lvAllCardUser->clear();
    SetCandidateButtons(false);
}

void TfrmSelectCardUser::btnRemoveClick()
{
    const QList<QTreeWidgetItem *> selected = lvselectCard->selectedItems();
    // Each selected entry is sorted back into the left list by name, not put back at its old
    // place.
    for (QTreeWidgetItem *entry : selected)
        AddCandidate(entry->data(0, kRecordRole).toInt());
    if (!selected.isEmpty())
        SetCandidateButtons(true);
    qDeleteAll(selected);
    // Only 确定 is switched off here.
    if (lvselectCard->topLevelItemCount() == 0)
        Button1->setEnabled(false);
}

void TfrmSelectCardUser::btnRemoveAllClick()
{
    const int n = lvselectCard->topLevelItemCount();
    // Same pattern as adding all: read every entry by position, sort each one into the left list,
    // then clear the right list.
    for (int i = 0; i < n; ++i)
        AddCandidate(lvselectCard->topLevelItem(i)->data(0, kRecordRole).toInt());
    if (n > 0)
        SetCandidateButtons(true);
    lvselectCard->clear();
    // This switches off remove, remove-all and 确定 together.
    SetChosenButtons(false);
}
