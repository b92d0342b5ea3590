#pragma once
// A grid of 24 colour cells (6 columns, 4 rows) for the item property frames. The first cell
// holds a custom colour chosen in the colour dialog and shows a "C". Colours are the class
// library's blue-green-red values, as the card model keeps them.
#include "core/uColor.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QColorDialog;

class TquColorGrid : public QWidget
{
  public:
    explicit TquColorGrid(QWidget *parent = nullptr);

    static constexpr int CellCount = 24;
    // The cell colours at construction, in cell order; cell 0 is the custom colour.
    static const std::array<TColor, CellCount> &ColorToPretyName();

    // Index of the selected cell, 0 to 23 (an int here, not a list of items as on a card).
    int Selection = 0;
    int Columns = 6;
    int Rows = 4;
    int CellWidth = 0;
    int CellHeight = 0;
    std::array<TColor, CellCount> Cells;
    bool Focused = false;
    QPointer<QColorDialog> ColorDialog; // made, owned by the grid, when the custom cell is used

    // Fired when a different cell (not the custom one) or a new custom colour is chosen.
    std::function<void(QObject *sender)> OnChange;
    // Fired by the B and F keys and after a right-button press is released.
    std::function<void(QObject *sender)> OnClick;

    // The selected cell's colour.
    TColor GetColor() const { return Cells[static_cast<size_t>(Selection)]; }
    // Selects the first of cells 1 to 23 with the colour, or makes it the custom colour and
    // selects cell 0. Fires nothing.
    void SetColor(TColor color);
    // Selects the cell; a change fires OnChange unless the custom cell was selected.
    void SetSelection(int index);
    // The colour dialog, preset to the custom colour; a confirmed colour becomes the custom one.
    void CustomColor();
    // The cell under a point of the control, the point taken inside the control.
    int SquareFromPos(int x, int y) const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void Change();
    void DrawCell(class QPainter &p, int index, bool marked);
    // The next selection for a key of the grid, or -1 when the key is not one of them.
    int KeySelection(int key) const;

    Qt::MouseButton pressedButton_ = Qt::NoButton;
    bool pressed_ = false;
};
