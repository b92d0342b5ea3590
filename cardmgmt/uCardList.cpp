/*
 * Implements the card list. TCardListModel holds one row per card pointer with its own checked
 * flag and gives six columns of text. Its status text depends on the simplified-flow setting.
 * TCardListView paints each row itself: stripes, hover, checked highlight, check picture and text.
 * It turns a press and release on one row into OnRowClick and header clicks into OnColumnClick.
 * The model never deletes the cards. SortBy reorders rows, and each card keeps its checked flag
 * with it.
 */
#include "cardmgmt/uCardList.h"

#include "core/uColor.h"
#include "core/uLook.h"

#include <QFont>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

namespace
{

constexpr TColor kHoverRowColor = 12643780;
constexpr TColor kCheckedRowColor = 5416272;
constexpr TColor kCheckedTextColor = 14478552;
constexpr int kCheckPictureHeight = 16;

// Per column: the header caption, the first width and the least width KeepMinimumWidth enforces.
// The last column's width is never applied because the header stretches that section.
struct ColumnLook {
    const char16_t *caption;
    int width;
    int minimum;
};
constexpr std::array<ColumnLook, TCardListModel::ColumnCount> kColumns = {{
    {u"全选", 100, 30},
    {u"姓名", 160, 60},
    {u"手机", 160, 100},
    {u"邮箱", 260, 100},
    {u"状态", 100, 80},
    {u"签名", 0, 60}, // takes the rest
}};

} // namespace

// In the simplified flow the review states 3, 4 and 11 all read as 待分发, like 30. Unknown codes
// give empty text.
QString CardStatusText(int status, bool simplifiedFlow)
{
    switch (status) {
    case 0:
        return QStringLiteral("已分发");
    case 1:
        return QStringLiteral("不可交换");
    case 2:
        return QStringLiteral("已修改");
    case 3:
        return simplifiedFlow ? QStringLiteral("待分发") : QStringLiteral("待审核");
    case 4:
        return simplifiedFlow ? QStringLiteral("待分发") : QStringLiteral("待上载");
    case 10:
        return QStringLiteral("已冻结");
    case 11:
        return simplifiedFlow ? QStringLiteral("待分发") : QStringLiteral("未通过");
    case 20:
        return QStringLiteral("已删除");
    case 21:
        return QStringLiteral("已撤销");
    case 30:
        return QStringLiteral("待分发");
    case 31:
        return QStringLiteral("正在分发");
    default:
        return QString();
    }
}

QString CardSignText(const tagCARDINFO &card)
{
    // Only selfsign 1 counts as signed; every other value reads 未签名.
    return card.selfsign == 1 ? QStringLiteral("已签名") : QStringLiteral("未签名");
}

// Compares UTF-16 code units after folding only ASCII a to z to upper case; other characters
// compare by code value. Returns the first difference, else the length difference. Example: "ab"
// against "AbC" matches for two units, then gives 2 - 3 = -1, so "ab" comes first.
int CompareTextAscii(const QString &a, const QString &b)
{
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = fold(a[i].unicode()) - fold(b[i].unicode());
        if (d != 0)
            return d;
    }
    return static_cast<int>(a.size() - b.size());
}

// --- model ----------------------------------------------------------------------------------

TCardListModel::TCardListModel(QObject *parent) : QAbstractTableModel(parent) {}

TCardListModel::~TCardListModel() = default;

void TCardListModel::SetRows(const std::vector<tagCARDINFO *> &cards)
{
    // A reset, so attached views drop their state and this view clears its hover row. Every row
    // starts unchecked.
    beginResetModel();
    rows_.clear();
    rows_.reserve(cards.size());
    for (tagCARDINFO *card : cards)
        rows_.push_back({card, false});
    endResetModel();
}

void TCardListModel::Clear()
{
    SetRows({});
}

tagCARDINFO *TCardListModel::Card(int row) const
{
    // Out-of-range rows give null, which Text turns into empty text.
    return row >= 0 && row < Count() ? rows_[static_cast<size_t>(row)].card : nullptr;
}

int TCardListModel::RowOf(const tagCARDINFO *card) const
{
    // Linear search by pointer identity. Returns -1 when absent and the first match for a pointer
    // listed twice.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].card == card)
            return static_cast<int>(i);
    return -1;
}

bool TCardListModel::IsChecked(int row) const
{
    return row >= 0 && row < Count() && rows_[static_cast<size_t>(row)].checked;
}

void TCardListModel::SetChecked(int row, bool checked)
{
    // Out-of-range rows are ignored without a signal.
    if (row < 0 || row >= Count())
        return;
    rows_[static_cast<size_t>(row)].checked = checked;
    emit dataChanged(index(row, ColCheck), index(row, ColCheck));
}

void TCardListModel::SetAllChecked(bool checked)
{
    for (Row &r : rows_)
        r.checked = checked;
    // No signal for an empty list, since index(0) through index(-1) would not exist.
    if (!rows_.empty())
        emit dataChanged(index(0, ColCheck), index(Count() - 1, ColCheck));
}

bool TCardListModel::AnyChecked() const
{
    return std::any_of(rows_.begin(), rows_.end(), [](const Row &r) { return r.checked; });
}

QString TCardListModel::Text(int row, int column) const
{
    const tagCARDINFO *c = Card(row);
    if (!c)
        return QString();
    switch (column) {
    case ColName:
        return c->name;
    case ColMobile:
        return c->mobile;
    case ColEmail:
        return c->email;
    case ColStatus:
        return CardStatusText(c->status, simplified_);
    case ColSign:
        return CardSignText(*c);
    default:
        return QString();
    }
}

void TCardListModel::SetSimplifiedFlow(bool simplified)
{
    if (simplified == simplified_)
        return;
    simplified_ = simplified;
    // Status texts depend on the flag, so only that column is reported changed.
    if (!rows_.empty())
        emit dataChanged(index(0, ColStatus), index(Count() - 1, ColStatus));
}

void TCardListModel::SetHeaderImageIndex(int index)
{
    if (index == headerImage_)
        return;
    headerImage_ = index;
    // The header picture is loaded from :/cardpage/check<index>.png, so a new index needs the
    // check header repainted.
    emit headerDataChanged(Qt::Horizontal, ColCheck, ColCheck);
}

void TCardListModel::SortBy(int column, bool ascending)
{
    // The check column and columns out of range cannot be sorted; the call then does nothing.
    if (column <= ColCheck || column >= ColumnCount)
        return;
    // Texts once per row, not once per comparison.
    std::vector<std::pair<QString, Row>> keyed;
    keyed.reserve(rows_.size());
    for (int i = 0; i < Count(); ++i)
        keyed.emplace_back(Text(i, column), rows_[static_cast<size_t>(i)]);
    // stable_sort keeps rows with equal text in their previous order. Descending flips the
    // comparison, so equal rows stay stable either way. The Row copies carry each checked flag
    // with its card.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto &a, const auto &b) {
        const int d = CompareTextAscii(a.first, b.first);
        return ascending ? d < 0 : d > 0;
    });
    // The layout signals surround only the reorder, since rows_ stays unchanged while sorting.
    emit layoutAboutToBeChanged();
    for (size_t i = 0; i < keyed.size(); ++i)
        rows_[i] = keyed[i].second;
    emit layoutChanged();
}

int TCardListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: children of any valid index have no rows or columns.
    return parent.isValid() ? 0 : Count();
}

int TCardListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return Text(index.row(), index.column());
    // Every row asks for the view's fixed RowHeight; width 0 leaves the width to the columns.
    if (role == Qt::SizeHintRole)
        return QSize(0, TCardListView::RowHeight);
    // A check state is given only in the check column.
    if (role == Qt::CheckStateRole && index.column() == ColCheck)
        return IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

QVariant TCardListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(kColumns[static_cast<size_t>(section)].caption);
    if (role == Qt::DecorationRole && section == ColCheck)
        return QPixmap(QStringLiteral(":/cardpage/check%1.png").arg(headerImage_));
    return QVariant();
}

// --- view -----------------------------------------------------------------------------------

TCardListView::TCardListView(QWidget *parent) : QTreeView(parent), model_(new TCardListModel(this))
{
    setObjectName(QStringLiteral("ListView1"));
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true); // hover rows follow the mouse without a button held
    setSortingEnabled(false);
    setFont(yaHeiFont(13));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);

    QHeaderView *h = header();
    h->setSectionsClickable(true);
    h->setSectionsMovable(false);
    // The last column stretches to fill, so only the first five get their table width.
    h->setStretchLastSection(true);
    h->setMinimumSectionSize(kColumns[0].minimum);
    for (int i = 0; i < TCardListModel::ColumnCount - 1; ++i)
        h->resizeSection(i, kColumns[static_cast<size_t>(i)].width);
    // Header drags below a column's minimum are pushed back by KeepMinimumWidth.
    connect(h, &QHeaderView::sectionResized, this, &TCardListView::KeepMinimumWidth);
    connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
        if (OnColumnClick)
            OnColumnClick(column);
    });
    // After a reset the old hover row number may no longer exist, so hover is cleared.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { hover_ = -1; });
}

TCardListView::~TCardListView() = default;

void TCardListView::SetShowCheckBoxes(bool show)
{
    if (show == showChecks_)
        return;
    showChecks_ = show;
    viewport()->update();
}

void TCardListView::SetCheckPictures(const QPixmap &off, const QPixmap &on)
{
    checkOff_ = off;
    checkOn_ = on;
}

int TCardListView::RowAt(const QPoint &pos) const
{
    // A point right of the last column hits no index. Retrying just inside the first column at the
    // same height finds the row. The result is -1 below the last row.
    QModelIndex i = indexAt(pos);
    if (!i.isValid()) // right of the last column
        i = indexAt(QPoint(header()->sectionViewportPosition(0) + 1, pos.y()));
    return i.isValid() ? i.row() : -1;
}

void TCardListView::PaintRow(int row)
{
    if (row < 0 || row >= model_->Count())
        return;
    const QRect r = visualRect(model_->index(row, 0));
    // The full viewport width is repainted because drawRow paints across it, not only the first
    // cell.
    viewport()->update(QRect(0, r.top(), viewport()->width(), r.height()));
}

void TCardListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const int row = index.row();
    const QRect r(0, option.rect.top(), viewport()->width(), option.rect.height());
    // Odd rows are white and even rows take the shared even colour. Hover and then checked fills
    // paint over that, so a checked row under the mouse shows the checked colour.
    painter->fillRect(r, row % 2 ? QColor(Qt::white) : TColorToQColor(kEvenRowColor));
    if (row == hover_)
        painter->fillRect(r, TColorToQColor(kHoverRowColor));
    QColor text = palette().color(QPalette::Text);
    const QHeaderView *h = header();
    if (showChecks_) {
        const bool checked = model_->IsChecked(row);
        if (checked) {
            painter->fillRect(r, TColorToQColor(kCheckedRowColor));
            text = TColorToQColor(kCheckedTextColor);
        }
        // The check picture sits 16 px into the first column, centred vertically for a 16 px high
        // picture.
        painter->drawPixmap(h->sectionViewportPosition(0) + 16,
                            r.top() + (r.height() - kCheckPictureHeight) / 2,
                            checked ? checkOn_ : checkOff_);
    }
    painter->setPen(text);
    painter->setFont(font());
    const int textHeight = fontMetrics().height();
    const int top = r.top() + (r.height() - textHeight) / 2;
    // Text starts at the name column, so the check column shows none. Each text is placed at its
    // section's current place and width.
    for (int column = TCardListModel::ColName; column < TCardListModel::ColumnCount; ++column)
        painter->drawText(
            QRect(h->sectionViewportPosition(column), top, h->sectionSize(column), textHeight),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, model_->Text(row, column));
}

void TCardListView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press remembers its row. Any other press clears it, so the following release
    // cannot complete a click.
    pressedRow_ = event->button() == Qt::LeftButton ? RowAt(event->position().toPoint()) : -1;
    QTreeView::mousePressEvent(event);
}

void TCardListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const int row = event->button() == Qt::LeftButton ? RowAt(pos) : -1;
    // A click needs the press and the release on the same row. Dragging to another row, or
    // releasing outside the rows, fires nothing.
    const bool click = row >= 0 && row == pressedRow_;
    pressedRow_ = -1;
    if (click && OnRowClick)
        OnRowClick(row, pos);
}

void TCardListView::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    const int row = RowAt(event->position().toPoint());
    if (row == hover_)
        return;
    // The old and new hover rows both repaint; PaintRow ignores -1.
    const int old = hover_;
    hover_ = row;
    PaintRow(old);
    PaintRow(row);
}

bool TCardListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        // Leaving the viewport clears hover and repaints everything, so no row stays highlighted.
        viewport()->update();
        hover_ = -1;
    }
    return QTreeView::viewportEvent(event);
}

void TCardListView::KeepMinimumWidth(int column, int, int newSize)
{
    if (column < 0 || column >= TCardListModel::ColumnCount)
        return;
    const int minimum = kColumns[static_cast<size_t>(column)].minimum;
    // Resizing inside the handler emits sectionResized again, now at the minimum, which passes the
    // check and ends the repeat.
    if (newSize < minimum)
        header()->resizeSection(column, minimum);
}
