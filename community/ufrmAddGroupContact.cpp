/*
 * Runs the contact picker. On first show LoadCandidates fetches every card of the organisation in
 * one job and keeps those with status 0, each with the pinyin and initials of its lower-cased
 * name. Edit1Change rebuilds the list from Candidates on every change of the edit's text. Each row
 * stores its card id under Qt::UserRole in column 0. GetSelectedIds reads those ids back after the
 * dialog is accepted. ChooseContacts wraps this whole run in one modal exec.
 */
#include "community/ufrmAddGroupContact.h"

#include "cardmgmt/uCaptionItem.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "core/Udefinedata.h"
#include "platform/CodePage.h"
#include "shell/uSessionCheck.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

bool MatchesContactFilter(const tagCardPinyin &candidate, const QString &filter)
{
    // The pinyin texts are code page 936 bytes, so the filter is converted lossily to GBK before
    // the byte searches; only the name test uses the QString itself.
    const QByteArray bytes = quillet::platform::toGbkLossy(filter);
    return candidate.pinyin.contains(bytes) || candidate.initials.contains(bytes) ||
           candidate.name.contains(filter);
}

std::optional<QStringList> ChooseContacts(QWidget *owner)
{
    // The picker lives on the stack, so its list still exists after exec returns and the selection
    // can be read.
    TfrmAddGroupContact picker(owner);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting with nothing selected gives an empty list, not std::nullopt.
    return picker.GetSelectedIds();
}

TfrmAddGroupContact::TfrmAddGroupContact(QWidget *owner) : TBaseForm(owner, 217, 420)
{
    setObjectName(QStringLiteral("frmAddGroupContact"));
    setWindowTitle(QStringLiteral("选择联系人"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);

    Edit1 = new QLineEdit(body);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("查找"));
    Edit1->setToolTip(QStringLiteral("查找"));
    Edit1->setGeometry(8, 8, 201, 24);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

    ListView1 = ReportList(body, QStringLiteral("ListView1"), {QStringLiteral("待选择列表")},
                           QRect(8, 40, 201, 336));
    // Extended selection lets several contacts be picked with Ctrl or Shift.
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on by column 0 ascending, rows show alphabetically whatever the order of
    // Candidates. The indicator is hidden because the user never resorts.
    ListView1->setSortingEnabled(true);
    ListView1->header()->setSortIndicatorShown(false);
    ListView1->sortByColumn(0, Qt::AscendingOrder);

    Button1 =
        PushButton(body, QStringLiteral("Button1"), QStringLiteral("提交"), QRect(24, 386, 75, 25));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Button2 = PushButton(body, QStringLiteral("Button2"), QStringLiteral("取消"),
                         QRect(118, 386, 75, 25));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The server call waits until the dialog is first shown rather than running in the
    // constructor.
    LoadWhenFirstShown(this, [this] { LoadCandidates(); });
}

TfrmAddGroupContact::~TfrmAddGroupContact() = default;

void TfrmAddGroupContact::LoadCandidates()
{
    tagQucardParam param; // Text "": the whole organisation
    RunGroupJob<TThreadQuCard>(this, qcListAllCards, param, kWaitLoading);
    CheckSessionAndRelogin();
    // Cleared first so that a second load does not duplicate candidates.
    Candidates.clear();
    // When the job yields no card list, Candidates stays empty and the list shows nothing.
    if (const auto *cards = OutputOf<TRecordList<tagCARDINFO>>(param))
        for (const tagCARDINFO &card : *cards) {
            if (card.status != 0)
                continue;
            // Pinyin is taken from the lower-cased name to match the lower-cased filter in
            // Edit1Change.
            const QString lower = card.name.toLower();
            Candidates.push_back(
                {card.cardid, card.name, GetPinyin(lower), GetPinyinInitials(lower)});
        }
    // Fills the list at once with whatever text the edit already holds.
    Edit1Change();
}

void TfrmAddGroupContact::Edit1Change()
{
    const QString filter = Edit1->text().toLower();
    ListView1->clear();
    for (const tagCardPinyin &c : Candidates) {
        // An empty filter lists every candidate.
        if (!filter.isEmpty() && !MatchesContactFilter(c, filter))
            continue;
        auto *item = new TCaptionItem(ListView1, {c.name});
        item->setData(0, Qt::UserRole, c.cardid);
    }
}

QStringList TfrmAddGroupContact::GetSelectedIds() const
{
    QStringList ids;
    // Walks top-level rows in their displayed, sorted order, so ids come back in that order.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *item = ListView1->topLevelItem(i); item->isSelected())
            ids << item->data(0, Qt::UserRole).toString();
    return ids;
}
