/*
 * Builds the property panel for one card side: width and height rows in millimetres, a background
 * colour grid, and a delete button that shows only for sides numbered above 1. Size edits go to
 * the side's card through SetSideWidthMm and SetSideHeightMm, then redraw the card; a colour
 * change touches only the bound side and then calls the side's OnChange. Deletion is handed to the
 * OnDeleteBackSide callback that the owner sets. The side is held in a QPointer, and each handler
 * returns when it is unbound or destroyed.
 */
#include "card/ufmSide.h"

#include "card/mColorGrid.h"
#include "card/mNumEdit.h"
#include "card/uCard.h"
#include "card/uPropFrameParts.h"

#include <QLabel>
#include <QPushButton>

TfmSide::TfmSide(QWidget *owner) : TfmP(owner)
{
    setObjectName(QStringLiteral("fmSide1"));
    resize(278, 266);
    QWidget *body = Panel3;
    const int p = kFrameRowPitch;
    // The width row sits at y 8 and the height row one row pitch lower.
    quNumberEdit1 = AddMmRow(body, 4, 1, QStringLiteral("Tessel宽度(毫米):"), 8,
                             [this](double v) { ApplyWidth(v); });
    quNumberEdit2 = AddMmRow(body, 5, 2, QStringLiteral("Tessel高度(毫米):"), 8 + p,
                             [this](double v) { ApplyHeight(v); });
    Label3 = AddFrameLabel(body, QStringLiteral("Label3"), QStringLiteral("背景颜色:"), 12,
                           8 + 2 * p + 4);
    quColorGrid1 = new TquColorGrid(body);
    quColorGrid1->setObjectName(QStringLiteral("quColorGrid1"));
    quColorGrid1->setGeometry(74, 8 + 2 * p + 4, 150, 100);
    // The grid shows white until a side is bound.
    quColorGrid1->SetColor(clWhite);

    // On the frame below the body.
    Button1 = new QPushButton(QStringLiteral("删除"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Button1 is a child of the frame, not of the body, so its y adds Panel2's height to reach
    // body coordinates. The extra 120 clears the 100-pixel grid that starts at 8 + 2p + 4.
    Button1->setGeometry(12, Panel2->height() + 8 + 2 * p + 120, 96, 28);
    Button1->hide();

    quColorGrid1->OnChange = [this](QObject *) { quColorGrid1Change(); };
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TfmSide::BindSide(TCardSide *side)
{
    side_ = side;
    if (!side)
        return;
    quNumberEdit1->SetValue(side->WidthMm);
    quNumberEdit2->SetValue(side->HeightMm);
    quColorGrid1->SetColor(side->BackColor);
    // Side 1 never shows the button; a higher-numbered side does.
    Button1->setVisible(side->SideNo > 1);
}

// The size boxes are not read back: the sides take the value as it is.
void TfmSide::ApplyWidth(double mm)
{
    // The size is set through the card, so a side that has no card ignores the edit.
    if (!side_ || !side_->Card)
        return;
    TECard *card = side_->Card;
    card->SetSideWidthMm(mm);
    card->Redraw(nullptr);
}

void TfmSide::ApplyHeight(double mm)
{
    if (!side_ || !side_->Card)
        return;
    side_->Card->SetSideHeightMm(mm);
    side_->Card->Redraw(side_);
}

void TfmSide::quColorGrid1Change()
{
    if (!side_)
        return;
    side_->BackColor = quColorGrid1->GetColor();
    // A side without a card can only repaint itself.
    if (side_->Card)
        side_->Card->Redraw(side_);
    else
        side_->Invalidate();
    // OnChange is told of the change with the code 3, and only after the repaint.
    if (side_ && side_->OnChange)
        side_->OnChange(side_, 3);
}

void TfmSide::Button1Click()
{
    if (OnDeleteBackSide)
        OnDeleteBackSide();
    // The button is hidden after the callback has run, even when no callback is set.
    Button1->hide();
}
