/*
 * Draws and drives a palette of colour cells, laid out row by row from the top left, where cell 0
 * holds a custom colour picked in a colour dialog. Cells start as a copy of a static table;
 * afterwards only Cells[0] and Selection change. Mouse presses, right-button drags and keys all
 * select through SetSelection, which repaints and fires OnChange. Resizing keeps the control to
 * whole cells, so SquareFromPos and DrawCell share one cell size.
 */
#include "card/mColorGrid.h"

#include "card/uCardModal.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

const std::array<TColor, TquColorGrid::CellCount> &TquColorGrid::ColorToPretyName()
{
    // One table shared by every grid; each grid copies it into Cells, so a custom colour set in
    // one grid stays in that grid.
    static const std::array<TColor, CellCount> cells = {
        0xFFFFFF, 0xFFFFFF, 0xFFFF80, 0xFF8040, 0xFF00FF, 0xFF0080, //
        0xC0C0C0, 0x80FFFF, 0x8080FF, 0x808080, 0x808040, 0x00FF80, //
        0x8000FF, 0x804080, 0x800080, 0x00FFFF, 0x0080FF, 0x008080, //
        0x008040, 0x004080, 0x004040, 0x0000FF, 0x000080, 0x000000};
    return cells;
}

TquColorGrid::TquColorGrid(QWidget *parent) : QWidget(parent), Cells(ColorToPretyName())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus); // no tab stop unless the form gives it one
    // resizeEvent turns 100 by 150 into 96 by 148: cells of 16 by 37 pixels.
    setGeometry(0, 0, 100, 150);
}

void TquColorGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Whole cells only.
    const QSize whole((width() / Columns) * Columns, (height() / Rows) * Rows);
    // Shrinking brings another resize event, which takes the path below and sets the cell sizes;
    // returning here keeps them from being set from the uneven size.
    if (whole != size()) {
        resize(whole);
        return;
    }
    CellWidth = width() / Columns;
    CellHeight = height() / Rows;
}

void TquColorGrid::SetColor(TColor color)
{
    // The search starts at cell 1, so the custom cell never matches; of equal colours the lowest
    // index wins.
    const auto found = std::find(Cells.begin() + 1, Cells.end(), color);
    if (found != Cells.end()) {
        Selection = static_cast<int>(found - Cells.begin());
    } else {
        Cells[0] = color;
        Selection = 0;
    }
    update();
}

void TquColorGrid::SetSelection(int index)
{
    // Reselecting the same cell or passing an index out of range does nothing, so it neither
    // repaints nor fires OnChange.
    if (index == Selection || index < 0 || index >= CellCount)
        return;
    Selection = index;
    update();
    // Cell 0 fires nothing here; the press handler opens the dialog, which fires OnChange only for
    // a confirmed colour.
    if (index != 0)
        Change();
}

void TquColorGrid::Change()
{
    if (OnChange)
        OnChange(this);
}

void TquColorGrid::CustomColor()
{
    // Made once and kept as a child of the grid; the QPointer turns null if the dialog is deleted.
    if (!ColorDialog) {
        ColorDialog = new QColorDialog(this);
        ColorDialog->setObjectName(QStringLiteral("ColorDialog1"));
    }
    // The dialog is guarded as well as the grid, since it too may be deleted while it runs; a
    // cancelled dialog leaves the custom colour as it was.
    const QPointer<QColorDialog> dialog = ColorDialog;
    const QPointer<TquColorGrid> self(this);
    dialog->setCurrentColor(TColorToQColor(Cells[0]));
    // The dialog runs its own event loop: the grid may be gone when it returns.
    if (ExecModal(*dialog) != QDialog::Accepted || !self || !dialog)
        return;
    Cells[0] = QColorToTColor(dialog->currentColor());
    update();
    Change();
}

int TquColorGrid::SquareFromPos(int x, int y) const
{
    // The cell sizes are 0 until the first resize; 1 keeps the divisions defined.
    const int cw = std::max(CellWidth, 1);
    const int ch = std::max(CellHeight, 1);
    // Points past the edges, as in a drag out of the control, count as the nearest edge cell. With
    // 16 by 37 cells, (50, 40) is row 1, column 3: cell 9.
    x = std::clamp(x, 0, std::max(width() - 1, 0));
    y = std::clamp(y, 0, std::max(height() - 1, 0));
    return std::min((y / ch) * Columns + x / cw, CellCount - 1);
}

void TquColorGrid::DrawCell(QPainter &p, int index, bool marked)
{
    const int column = index % Columns;
    const int row = index / Columns;
    // In a 16 pixel cell the outline takes one pixel on each side and the bevel two more, leaving
    // a 10 pixel colour square.
    QRect r(column * CellWidth, row * CellHeight, CellWidth, CellHeight);
    const QPalette &pal = palette();
    // Sunken 3-D frame inside a button-face outline.
    p.setPen(pal.color(QPalette::Button));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
    // Two passes give a two-pixel bevel, dark at the top and left, light at the right and bottom.
    for (int i = 0; i < 2; ++i) {
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.left(), r.bottom(), r.left(), r.top());
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
    const QColor colour = TColorToQColor(Cells[static_cast<size_t>(index)]);
    p.fillRect(r, colour);
    if (marked) {
        // An inverted outline with a black one inside it.
        p.setPen(QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue()));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    if (index == 0) {
        // Black on light components, white on dark ones, component by component.
        const auto far = [](int c) { return c >= 128 ? 0 : 255; };
        // The colour (200, 50, 128) gives the text colour (0, 255, 0).
        p.setPen(QColor(far(colour.red()), far(colour.green()), far(colour.blue())));
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("C"));
    }
}

void TquColorGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // Before a resize has set the cell sizes, only the background is drawn.
    if (CellWidth <= 0 || CellHeight <= 0)
        return;
    for (int i = 0; i < CellCount; ++i)
        DrawCell(p, i, false);
    // The selected cell is drawn a second time, over its plain form, with the marks.
    DrawCell(p, Selection, true);
}

void TquColorGrid::focusInEvent(QFocusEvent *event)
{
    Focused = true;
    update();
    QWidget::focusInEvent(event);
}

void TquColorGrid::focusOutEvent(QFocusEvent *event)
{
    Focused = false;
    update();
    QWidget::focusOutEvent(event);
}

void TquColorGrid::mousePressEvent(QMouseEvent *event)
{
    // The button is kept after the release, which reads it to decide on OnClick.
    pressedButton_ = event->button();
    pressed_ = true;
    const QPoint pos = event->position().toPoint();
    const int cell = SquareFromPos(pos.x(), pos.y());
    SetSelection(cell);
    // A press on cell 0 opens the dialog even when cell 0 was already selected, since SetSelection
    // does nothing then.
    if (cell == 0) {
        const QPointer<TquColorGrid> self(this);
        CustomColor();
        // The grid may have been deleted while the dialog ran; nothing of it may be touched then.
        if (!self)
            return;
    }
    // The constructor sets no focus policy, so a click takes focus only when the form gives the
    // grid one.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
}

void TquColorGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Only a right-button drag moves the selection; a left-button press selects once.
    if (pressed_ && pressedButton_ == Qt::RightButton) {
        const QPoint pos = event->position().toPoint();
        SetSelection(SquareFromPos(pos.x(), pos.y()));
    }
}

void TquColorGrid::mouseReleaseEvent(QMouseEvent *)
{
    pressed_ = false;
    if (pressedButton_ == Qt::RightButton && OnClick)
        OnClick(this);
}

int TquColorGrid::KeySelection(int key) const
{
    const int s = Selection;
    const int last = CellCount - 1;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Space:
        return s == last ? 0 : s + 1;
    case Qt::Key_Left:
        return s == 0 ? last : s - 1;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    case Qt::Key_Up:
        // From the top row to the bottom row, one column to the left.
        if (s == 0)
            return last;
        // From cell 3 of the top row: 3 + 24 - 6 - 1 = 20, the bottom row at column 2.
        return s < Columns ? s + CellCount - Columns - 1 : s - Columns;
    case Qt::Key_Down:
        // From the bottom row to the top row, one column to the right.
        if (s == last)
            return 0;
        // From cell 20: 20 % 6 + 1 = 3, the top row at column 3.
        return s >= CellCount - Columns ? s % Columns + 1 : s + Columns;
    default:
        return -1;
    }
}

void TquColorGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // B and F fire OnClick and leave the selection as it is.
    if (key == Qt::Key_B || key == Qt::Key_F) {
        if (OnClick)
            OnClick(this);
        return;
    }
    const int next = KeySelection(key);
    if (next < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    SetSelection(next);
}
