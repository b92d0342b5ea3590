/*
 * Builds the property panel for a line item inside the base frame's Panel3: four millimetre rows
 * (X, Y, stroke width, length), a hidden orientation drop-down and a colour grid. BindItem stores
 * the line and its card in QPointer fields, loads the controls from the line and hooks the line's
 * OnMove so that dragging refreshes the boxes. Each user edit reaches the bound line through
 * Apply, quColorGrid1Change or ComboBox3Change, and each of them ends with one RedrawSide. Every
 * handler returns at once when no line is bound or the bound line has been destroyed, because the
 * QPointer then reads as null.
 */
#include "card/ufmLine.h"

#include "card/mColorGrid.h"
#include "card/mNumEdit.h"
#include "card/uCarLine.h"
#include "card/uCard.h"

#include <QComboBox>
#include <QLabel>

TfmLine::TfmLine(QWidget *owner) : TfmP(owner)
{
    setObjectName(QStringLiteral("fmLine1"));
    resize(291, 362);
    QWidget *body = Panel3;
    const int p = kFrameRowPitch;
    // AddGeometryRows hands back the boxes in label order and calls the lambda with the row index
    // of the edited box, so 0 to 3 here line up with the cases of Apply's switch.
    const TMmBoxes boxes =
        AddGeometryRows(body,
                        {QStringLiteral("横坐标X(毫米):"), QStringLiteral("纵坐标Y(毫米):"),
                         QStringLiteral("线宽(毫米):"), QStringLiteral("线长(毫米):")},
                        [this](int row, double v) { Apply(row, v); });
    quNumberEdit1 = boxes[0];
    quNumberEdit2 = boxes[1];
    quNumberEdit3 = boxes[2];
    quNumberEdit4 = boxes[3];

    // This is the first free y below the four geometry rows, which start at 8 and are spaced
    // kFrameRowPitch apart.
    const int top = 8 + 4 * p;
    Label10 =
        AddFrameLabel(body, QStringLiteral("Label10"), QStringLiteral("排列方式:"), 12, top + 4);
    ComboBox3 = new QComboBox(body);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems({QStringLiteral("横排"), QStringLiteral("竖排")});
    ComboBox3->setGeometry(128, top, 96, 24);
    // The orientation row sits at the same height as the colour row, so it stays hidden to avoid
    // overlapping it. It is still loaded by BindItem and still wired to ComboBox3Change.
    Label10->hide();
    ComboBox3->hide();

    Label3 = AddFrameLabel(body, QStringLiteral("Label3"), QStringLiteral("线颜色："), 12, top + 4);
    quColorGrid1 = new TquColorGrid(body);
    quColorGrid1->setObjectName(QStringLiteral("quColorGrid1"));
    quColorGrid1->setGeometry(74, top + 4, 150, 100);

    // The colour grid reports changes through a plain callback member rather than a Qt signal.
    quColorGrid1->OnChange = [this](QObject *) { quColorGrid1Change(); };
    // QComboBox::activated fires only on a user's choice, so the setCurrentIndex call in BindItem
    // does not trigger SetMode.
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
}

void TfmLine::BindItem(TCarLine *item, TECard *card)
{
    // Both fields are stored before the null check, so binding null unbinds and every handler then
    // does nothing.
    item_ = item;
    card_ = card;
    if (!item)
        return;
    quColorGrid1->SetColor(item->Color);
    RefreshGeometry();
    // Mode 1 shows the second entry; any other mode value shows the first.
    ComboBox3->setCurrentIndex(item->Mode == 1 ? 1 : 0);
    // Assigning replaces whatever move handler the line held before, so only this frame follows
    // the line's drags.
    item->OnMove = [this](TCardItem *) { RefreshGeometry(); };
}

void TfmLine::RefreshGeometry()
{
    if (!item_)
        return;
    quNumberEdit1->SetValue(item_->GetXMm());
    quNumberEdit2->SetValue(item_->GetYMm());
    quNumberEdit3->SetValue(item_->LineWidthMm);
    quNumberEdit4->SetValue(item_->GetLengthMm());
}

void TfmLine::Apply(int which, double mm)
{
    if (!item_)
        return;
    // After each setter the box is rewritten from the line itself, so it shows the value the line
    // holds rather than the text that was typed.
    switch (which) {
    case 0:
        item_->MoveToXMm(mm);
        quNumberEdit1->SetValue(item_->GetXMm());
        break;
    case 1:
        item_->MoveToYMm(mm);
        quNumberEdit2->SetValue(item_->GetYMm());
        break;
    case 2:
        item_->SetLineWidthMm(mm);
        quNumberEdit3->SetValue(item_->LineWidthMm);
        break;
    // Row 3, and any other index, sets the length.
    default:
        item_->SetLengthMm(mm);
        quNumberEdit4->SetValue(item_->GetLengthMm());
        break;
    }
    // The side is redrawn once, whichever of the four values changed.
    item_->RedrawSide();
}

void TfmLine::quColorGrid1Change()
{
    if (!item_)
        return;
    item_->SetColor(quColorGrid1->GetColor());
    item_->RedrawSide();
}

void TfmLine::ComboBox3Change()
{
    if (!item_)
        return;
    item_->SetMode(ComboBox3->currentIndex());
    item_->RedrawSide();
}
