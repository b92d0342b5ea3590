#pragma once
// Rows of lists and tables that fit their text: a row is as high as a line of the list's font,
// Chinese and Latin glyphs alike (the font that draws Chinese may stand taller than the one
// asked for), with room above and below.
#include <QStyledItemDelegate>

class QAbstractItemView;
class QFont;

int RowHeightForFont(const QFont &font);

// An item delegate whose rows are never lower than RowHeightForFont of the view's font. Lists
// that paint their own rows derive from it.
class TFontRowDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Gives the view a TFontRowDelegate for its rows.
void FitRowsToFont(QAbstractItemView *view);
