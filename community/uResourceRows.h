#pragma once
// How the rows of the notices windows' lists are painted: striped backgrounds and the selected
// colour, pictures and texts centred vertically (texts by the height of "A"), and texts cut
// from their end with a trailing "..." when they do not fit.
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

class QFontMetrics;
class QPainter;
class QTreeWidget;
class QTreeWidgetItem;

// Background of row `row` (from 0): one colour for a selected row, two in turn for the others.
QColor ResourceRowBackground(int row, bool selected);

// The text as it fits into `width` pixels: whole, or cut with "..." appended.
QString ElideWithDots(const QFontMetrics &metrics, const QString &text, int width);

// Draws at x in the row; returns the x right after what was drawn.
int DrawRowPicture(QPainter &painter, const QRect &row, int x, const QPixmap &picture);
int DrawRowText(QPainter &painter, const QRect &row, int x, int width, const QString &text,
                const QColor &color);

// Paints each cell of a list through `paint` over the row's background, with rows of a fixed
// height. paint(painter, cell rectangle, item, column).
class TRowPainter : public QStyledItemDelegate
{
    Q_OBJECT
  public:
    using PaintCell =
        std::function<void(QPainter &, const QRect &cell, QTreeWidgetItem *item, int column)>;
    TRowPainter(QTreeWidget *list, int rowHeight, PaintCell paint);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  private:
    QTreeWidget *list_;
    int rowHeight_;
    PaintCell paint_;
};

// A tick kept on a list row (the lists draw their own tick pictures).
bool IsTicked(const QTreeWidgetItem *item);
void SetTicked(QTreeWidgetItem *item, bool ticked);
