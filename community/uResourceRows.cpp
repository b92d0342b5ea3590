#include "community/uResourceRows.h"

#include "core/uColor.h"
#include "core/uListRows.h"
#include "core/uLook.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>

namespace
{

constexpr TColor kSelectedRow = 15195340;
constexpr TColor kOddRow = 16448250;
constexpr int kTickRole = Qt::UserRole + 100;

} // namespace

QColor ResourceRowBackground(int row, bool selected)
{
    if (selected)
        return TColorToQColor(kSelectedRow);
    return TColorToQColor(row % 2 != 0 ? kOddRow : kEvenRowColor);
}

QString ElideWithDots(const QFontMetrics &metrics, const QString &text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + dots) > width)
        cut.chop(1);
    return cut + dots;
}

int DrawRowPicture(QPainter &painter, const QRect &row, int x, const QPixmap &picture)
{
    if (picture.isNull())
        return x;
    const QSize size = picture.deviceIndependentSize().toSize();
    painter.drawPixmap(x, row.top() + (row.height() - size.height()) / 2, picture);
    return x + size.width();
}

int DrawRowText(QPainter &painter, const QRect &row, int x, int width, const QString &text,
                const QColor &color)
{
    const QFontMetrics metrics(painter.font());
    const QString shown = ElideWithDots(metrics, text, width);
    const int top = row.top() + (row.height() - metrics.boundingRect(u'A').height()) / 2;
    painter.setPen(color);
    painter.drawText(QRect(x, top, std::max(width, 0), row.bottom() - top + 1),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    return x + metrics.horizontalAdvance(shown);
}

TRowPainter::TRowPainter(QTreeWidget *list, int rowHeight, PaintCell paint)
    : QStyledItemDelegate(list), list_(list), rowHeight_(rowHeight), paint_(std::move(paint))
{
    list->setItemDelegate(this);
    list->setUniformRowHeights(true);
}

void TRowPainter::paint(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    QTreeWidgetItem *item = list_->itemFromIndex(index);
    if (!item)
        return;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, ResourceRowBackground(index.row(), selected));
    painter->setFont(option.font);
    paint_(*painter, option.rect, item, index.column());
    painter->restore();
}

QSize TRowPainter::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(),
            qMax(rowHeight_, RowHeightForFont(option.font))};
}

bool IsTicked(const QTreeWidgetItem *item)
{
    return item->data(0, kTickRole).toBool();
}

void SetTicked(QTreeWidgetItem *item, bool ticked)
{
    item->setData(0, kTickRole, ticked);
}
