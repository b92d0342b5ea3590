/*
 * Builds the property panel for image items inside Panel3: four millimetre rows for position and
 * size, two fit buttons, a hidden background check box and a bold label naming the item's kind.
 * Geometry goes through the shared helpers ShowItemGeometry and ApplyItemGeometry, which both take
 * the boxes_ array and the bound item. BindItem stores the item and card in QPointer fields, loads
 * the controls and hooks the item's OnMove so dragging refreshes the boxes. Button and check-box
 * handlers change the item, then redraw its side.
 */
#include "card/ufmLogo.h"

#include "card/mNumEdit.h"
#include "card/uCarImage.h"
#include "card/uCard.h"
#include "core/Udefinedata.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

TfmLogo::TfmLogo(QWidget *owner) : TfmP(owner)
{
    setObjectName(QStringLiteral("fmLogo1"));
    resize(284, 367);
    QWidget *body = Panel3;
    const int p = kFrameRowPitch;
    // The lambda reads boxes_ and item_ at the moment it is called, so edits always reach the
    // currently bound item. boxes_ is assigned here before any edit can fire.
    boxes_ =
        AddGeometryRows(body,
                        {QStringLiteral("横坐标X(毫米):"), QStringLiteral("纵坐标Y(毫米):"),
                         QStringLiteral("图像宽W(毫米):"), QStringLiteral("图像高H(毫米):")},
                        [this](int row, double v) { ApplyItemGeometry(boxes_, item_, row, v); });
    quNumberEdit1 = boxes_[0];
    quNumberEdit2 = boxes_[1];
    quNumberEdit3 = boxes_[2];
    quNumberEdit4 = boxes_[3];

    const int top = 8 + 4 * p;
    CheckBox2 = new QCheckBox(QStringLiteral("使用背景图片"), body);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->move(12, top);
    CheckBox2->hide();
    BitBtn1 = new QPushButton(QStringLiteral("按原比例显示"), body);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(12, top + 4, 212, 28);
    BitBtn2 = new QPushButton(QStringLiteral("布满Tessel区域"), body);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(12, top + 40, 212, 28);

    Label8 = AddFrameLabel(body, QStringLiteral("Label8"), QStringLiteral("类型："), 12, top + 84);
    // Label9 starts empty and receives the kind name on binding.
    Label9 = AddFrameLabel(body, QStringLiteral("Label9"), QString(), 60, top + 84);
    QFont bold = Label9->font();
    bold.setBold(true);
    Label9->setFont(bold);
    // The empty label is widened to 160 so a kind name fits, at the same height as its caption.
    Label9->resize(160, Label8->height());

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
}

void TfmLogo::BindItem(TCarImage *item, TECard *card)
{
    item_ = item;
    card_ = card;
    if (!item)
        return;
    ShowItemGeometry(boxes_, item);
    // Any non-zero InBackground value shows as checked.
    CheckBox2->setChecked(item->InBackground != 0);
    // GetItemTypeName yields code page 936 bytes, which are decoded here for display.
    Label9->setText(quillet::platform::fromCodePage936(GetItemTypeName(item->Kind)));
    item->OnMove = [this](TCardItem *) { RefreshGeometry(); };
}

void TfmLogo::RefreshGeometry()
{
    ShowItemGeometry(boxes_, item_);
}

// The mode is passed straight to the item's Fit: 2 from the first button ("按原比例显示"), 1 from the
// second ("布满Tessel区域").
void TfmLogo::Fit(int mode)
{
    if (!item_)
        return;
    item_->Fit(mode);
    // A fit changes the item's box without moving it through the mouse: show the new box.
    RefreshGeometry();
    item_->RedrawSide();
}

void TfmLogo::BitBtn1Click()
{
    Fit(2);
}

void TfmLogo::BitBtn2Click()
{
    Fit(1);
}

void TfmLogo::CheckBox2Click()
{
    if (!item_)
        return;
    // The flag is stored as the integer 1 or 0 rather than as a bool.
    item_->InBackground = CheckBox2->isChecked() ? 1 : 0;
    item_->RedrawSide();
}
