/*
 * Builds the shared parts of the item property frames and moves an item's geometry between four
 * millimetre boxes and a card item. AddGeometryRows stacks four AddMmRow rows kFrameRowPitch apart
 * and sends each box's committed value to one callback, together with its row index, which is the
 * same 0 to 3 index ApplyItemGeometry takes as which. ShowItemGeometry fills the boxes from an
 * item. ApplyItemGeometry writes one value back through the item's setter and then shows the value
 * the item kept.
 */
#include "card/uPropFrameParts.h"

#include "card/mNumEdit.h"
#include "card/uCardItem.h"

#include <QLabel>

QLabel *AddFrameLabel(QWidget *parent, const QString &name, const QString &caption, int x, int y)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

TquNumberEdit *AddMmRow(QWidget *parent, int labelNo, int boxNo, const QString &caption, int y,
                        std::function<void(double)> apply)
{
    // The label sits 4 pixels below the box's top edge at y, in a column at x 12; the box column
    // starts at x 128.
    AddFrameLabel(parent, QStringLiteral("Label%1").arg(labelNo), caption, 12, y + 4);
    auto *box = new TquNumberEdit(parent);
    box->setObjectName(QStringLiteral("quNumberEdit%1").arg(boxNo));
    box->setGeometry(128, y, 96, 23);
    // Both handlers read box->Value when the commit happens, not when the row is built, and they
    // capture box and apply by value, so the row keeps working after this function returns.
    box->OnExit = [box, apply](QObject *) { apply(box->Value); };
    QObject::connect(box, &QLineEdit::returnPressed, box, [box, apply] { apply(box->Value); });
    return box;
}

TMmBoxes AddGeometryRows(QWidget *parent, const std::array<QString, 4> &captions,
                         const std::function<void(int row, double value)> &apply)
{
    TMmBoxes boxes{};
    // Row r gets Label(4 + r), quNumberEdit(1 + r) and y = 8 + r * kFrameRowPitch; row 2, for
    // example, gives Label6, quNumberEdit3 and y = 8 + 60 = 68. The inner lambda binds row, so one
    // shared apply can tell the boxes apart.
    for (int row = 0; row < 4; ++row)
        boxes[static_cast<size_t>(row)] =
            AddMmRow(parent, 4 + row, 1 + row, captions[static_cast<size_t>(row)],
                     8 + row * kFrameRowPitch, [apply, row](double v) { apply(row, v); });
    return boxes;
}

void ShowItemGeometry(const TMmBoxes &boxes, const TCardItem *item)
{
    // Without an item the boxes keep whatever they showed before.
    if (!item)
        return;
    boxes[0]->SetValue(item->XMm);
    boxes[1]->SetValue(item->YMm);
    boxes[2]->SetValue(item->WidthMm);
    boxes[3]->SetValue(item->HeightMm);
}

void ApplyItemGeometry(const TMmBoxes &boxes, TCardItem *item, int which, double mm)
{
    if (!item)
        return;
    // Any which outside 0 to 2 falls to the height case.
    switch (which) {
    case 0:
        item->SetXMm(mm);
        // The box is refilled from the item after the setter runs, so a clamped input shows the
        // value the item actually took.
        boxes[0]->SetValue(item->XMm);
        break;
    case 1:
        item->SetYMm(mm);
        boxes[1]->SetValue(item->YMm);
        break;
    case 2:
        item->SetWidthMm(mm);
        boxes[2]->SetValue(item->WidthMm);
        break;
    default:
        item->SetHeightMm(mm);
        boxes[3]->SetValue(item->HeightMm);
        break;
    }
    // The side is redrawn once for the single changed value.
    item->RedrawSide();
}
