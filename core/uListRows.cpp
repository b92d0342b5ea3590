#include "core/uListRows.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHash>
#include <QTextLayout>
#include <cmath>

int RowHeightForFont(const QFont &font)
{
    // Asked for every row of a list; the answer depends on the font alone.
    static QHash<QString, int> known;
    const QString key = font.key();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // Laid out, a line takes the ascent and descent of every font its glyphs come from.
    QTextLayout layout(QStringLiteral("汉字Ágy"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const int text = static_cast<int>(std::ceil(line.height()));
    const int height = text + 2 * qMax(3, text / 4);
    known.insert(key, height);
    return height;
}

QSize TFontRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(qMax(size.height(), RowHeightForFont(item.font)));
    return size;
}

void FitRowsToFont(QAbstractItemView *view)
{
    view->setItemDelegate(new TFontRowDelegate(view));
}
