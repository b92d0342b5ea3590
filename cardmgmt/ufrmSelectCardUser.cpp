#include "cardmgmt/ufrmSelectCardUser.h"

#include "api/uctrlCard.h"
#include "cardmgmt/uCaptionItem.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace
{

constexpr int kIndexRole = Qt::UserRole;

QTreeWidget *makeList(QWidget *parent, const QString &name, const QString &caption, int left)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setGeometry(left, 16, 201, 349);
    list->setHeaderLabels({caption});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsClickable(false);
    list->setStyleSheet(QStringLiteral("QTreeView::item { height: 24px; }"));
    return list;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption,
                        const QRect &geometry, bool enabled)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setEnabled(enabled);
    return button;
}

} // namespace

TfrmSelectCardUser::TfrmSelectCardUser(QWidget *owner) : TBaseForm(owner, 532, 429)
{
    setObjectName(QStringLiteral("frmSelectCardUser"));
    setWindowTitle(QStringLiteral("邀请加入"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);
    body->setFont(quillet::shell::yaHeiFont(13));

    lvAllCardUser = makeList(body, QStringLiteral("lvAllCardUser"),
                             QStringLiteral("待选择列表(已分发Tessel)"), 16);
    lvAllCardUser->setSortingEnabled(true);
    lvAllCardUser->header()->setSortIndicatorShown(false);
    lvAllCardUser->sortByColumn(0, Qt::AscendingOrder);
    lvselectCard =
        makeList(body, QStringLiteral("lvselectCard"), QStringLiteral("已选择列表"), 313);
    btnAdd = makeButton(body, QStringLiteral("btnAdd"), QStringLiteral("添加>"),
                        QRect(223, 68, 82, 28), true);
    btnRemove = makeButton(body, QStringLiteral("btnRemove"), QStringLiteral("< 移除"),
                           QRect(223, 114, 82, 28), false);
    btnAddAll = makeButton(body, QStringLiteral("btnAddAll"), QStringLiteral("全部添加>>"),
                           QRect(223, 191, 82, 28), true);
    btnRemoveAll = makeButton(body, QStringLiteral("btnRemoveAll"), QStringLiteral("<<全部移除"),
                              QRect(223, 235, 82, 28), false);
    Button1 = makeButton(body, QStringLiteral("Button1"), QStringLiteral("确定"),
                         QRect(168, 385, 75, 25), false);
    Button2 = makeButton(body, QStringLiteral("Button2"), QStringLiteral("取消"),
                         QRect(285, 385, 75, 25), true);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(lvAllCardUser, &QTreeWidget::itemDoubleClicked, this, [this] { btnAddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(lvselectCard, &QTreeWidget::itemDoubleClicked, this, [this] { btnRemoveClick(); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { btnAddAllClick(); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { btnRemoveAllClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

TfrmSelectCardUser::~TfrmSelectCardUser() = default;

void TfrmSelectCardUser::Timer1Timer()
{
    Timer1->stop();
    LoadCards();
}

void TfrmSelectCardUser::LoadCards()
{
    Timer1->stop(); // the picker loads once
    std::optional<TRecordList<tagCARDINFO>> cards;
    quillet::shell::runWithWaitText(this, QStringLiteral("正在加载，请稍候......"),
                                    [&] { cards = CardService(QString(), 1); });
    CheckSessionAndRelogin();
    if (!cards)
        return;
    Cards = std::move(*cards);
    for (size_t i = 0; i < Cards.size(); ++i)
        if (Cards[i].status == 0) {
            auto *item = new TCaptionItem(lvAllCardUser, {Cards[i].name});
            item->setData(0, kIndexRole, static_cast<int>(i));
        }
    lvAllCardUser->resizeColumnToContents(0);
}

void TfrmSelectCardUser::MoveEntry(QTreeWidgetItem *item, QTreeWidget *to)
{
    auto *copy = to == lvAllCardUser ? new TCaptionItem({item->text(0)})
                                     : new QTreeWidgetItem({item->text(0)});
    copy->setData(0, kIndexRole, item->data(0, kIndexRole));
    to->addTopLevelItem(copy);
    delete item;
}

void TfrmSelectCardUser::btnAddClick()
{
    const QList<QTreeWidgetItem *> selected = lvAllCardUser->selectedItems();
    if (selected.isEmpty())
        return;
    for (QTreeWidgetItem *item : selected)
        MoveEntry(item, lvselectCard);
    btnRemove->setEnabled(true);
    btnRemoveAll->setEnabled(true);
    Button1->setEnabled(true);
    if (lvAllCardUser->topLevelItemCount() == 0) {
        btnAdd->setEnabled(false);
        btnAddAll->setEnabled(false);
    }
}

void TfrmSelectCardUser::btnAddAllClick()
{
    const bool any = lvAllCardUser->topLevelItemCount() > 0;
    while (lvAllCardUser->topLevelItemCount() > 0)
        MoveEntry(lvAllCardUser->topLevelItem(0), lvselectCard);
    if (any) {
        btnRemove->setEnabled(true);
        btnRemoveAll->setEnabled(true);
        Button1->setEnabled(true);
    }
    btnAdd->setEnabled(false);
    btnAddAll->setEnabled(false);
}

void TfrmSelectCardUser::btnRemoveClick()
{
    const QList<QTreeWidgetItem *> selected = lvselectCard->selectedItems();
    if (selected.isEmpty())
        return;
    for (QTreeWidgetItem *item : selected)
        MoveEntry(item, lvAllCardUser);
    btnAdd->setEnabled(true);
    btnAddAll->setEnabled(true);
    if (lvselectCard->topLevelItemCount() == 0)
        Button1->setEnabled(false);
}

void TfrmSelectCardUser::btnRemoveAllClick()
{
    const bool any = lvselectCard->topLevelItemCount() > 0;
    while (lvselectCard->topLevelItemCount() > 0)
        MoveEntry(lvselectCard->topLevelItem(0), lvAllCardUser);
    if (any) {
        btnAdd->setEnabled(true);
        btnAddAll->setEnabled(true);
    }
    btnRemove->setEnabled(false);
    btnRemoveAll->setEnabled(false);
    Button1->setEnabled(false);
}

QStringList TfrmSelectCardUser::GetSelectedIds() const
{
    QStringList ids;
    for (int i = 0; i < lvselectCard->topLevelItemCount(); ++i) {
        const int index = lvselectCard->topLevelItem(i)->data(0, kIndexRole).toInt();
        if (index >= 0 && static_cast<size_t>(index) < Cards.size())
            ids << Cards[static_cast<size_t>(index)].cardid;
    }
    return ids;
}
