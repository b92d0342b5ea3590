#pragma once
// What the item property frames share: their labels, the millimetre boxes that apply their value
// when left or on Enter, and the four geometry boxes of text and picture items.
#include <QString>
#include <array>
#include <functional>

class QLabel;
class QWidget;
class TCardItem;
class TquNumberEdit;

// A label at (x, y) sized to its caption.
QLabel *AddFrameLabel(QWidget *parent, const QString &name, const QString &caption, int x, int y);

// The label Label<labelNo> and the millimetre box quNumberEdit<boxNo> on one row at y; apply
// runs with the box's value when the box is left or Enter is pressed in it.
TquNumberEdit *AddMmRow(QWidget *parent, int labelNo, int boxNo, const QString &caption, int y,
                        std::function<void(double)> apply);

// Left, top, width and height of an item in millimetres, the order of the geometry boxes.
using TMmBoxes = std::array<TquNumberEdit *, 4>;
// The four rows Label4 to Label7 with quNumberEdit1 to quNumberEdit4, one below the other from
// the top of the parent; apply gets the row (0 to 3) and the value.
TMmBoxes AddGeometryRows(QWidget *parent, const std::array<QString, 4> &captions,
                         const std::function<void(int row, double value)> &apply);
void ShowItemGeometry(const TMmBoxes &boxes, const TCardItem *item);
// Sets one of the four (0 x, 1 y, 2 width, 3 height) through the item's clamping setter, shows
// the value the item took and redraws its side.
void ApplyItemGeometry(const TMmBoxes &boxes, TCardItem *item, int which, double mm);

// Vertical pitch of the rows of the property frames.
inline constexpr int kFrameRowPitch = 30;
