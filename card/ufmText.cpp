/*
 * Builds the property panel for text items: four millimetre rows, font and size lists, colour
 * grid, bold box, hidden orientation and background boxes, and a kind label. BindItem binds the
 * clicked item; BindSelection also sets selectionBound_, so that font, size, colour and bold
 * changes go through ForStyleTargets to the bound item and to every other text item in the card's
 * selection. Position, size, orientation and background still change only the bound item. Font and
 * kind names cross between Qt strings and code page 936 bytes. Binding sets the controls directly,
 * while only the activated and clicked signals, which Qt emits on user action, reach the handlers.
 */
#include "card/ufmText.h"

#include "card/mColorGrid.h"
#include "card/mNumEdit.h"
#include "card/uCard.h"
#include "card/uCardText.h"
#include "core/Udefinedata.h"
#include "core/Uutil.h"
#include "core/uFontManager.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

using quillet::platform::fromCodePage936;
using quillet::platform::toCodePage936;

namespace
{

// Creates a fixed, non-editable drop-down 24 pixels tall.
QComboBox *dropDownList(QWidget *parent, const QString &name, int x, int y, int width)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->setGeometry(x, y, width, 24);
    return combo;
}

// adjustSize makes the box as wide as its caption.
QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption, int x, int y)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->move(x, y);
    box->adjustSize();
    return box;
}

} // namespace

TfmText::TfmText(QWidget *owner) : TfmP(owner)
{
    setObjectName(QStringLiteral("fmText1"));
    resize(311, 456);
    QWidget *body = Panel3;
    const int p = kFrameRowPitch;
    boxes_ =
        AddGeometryRows(body,
                        {QStringLiteral("横坐标X(毫米):"), QStringLiteral("纵坐标Y(毫米):"),
                         QStringLiteral("长度W(毫米):"), QStringLiteral("高度H(毫米):")},
                        [this](int row, double v) { ApplyItemGeometry(boxes_, item_, row, v); });
    quNumberEdit1 = boxes_[0];
    quNumberEdit2 = boxes_[1];
    quNumberEdit3 = boxes_[2];
    quNumberEdit4 = boxes_[3];

    // Style rows start just below the four geometry rows, which begin at 8 and step by
    // kFrameRowPitch.
    const int styleTop = 8 + 4 * p;
    Label10 = AddFrameLabel(body, QStringLiteral("Label10"), QStringLiteral("排列方式:"), 12,
                            styleTop + 4);
    ComboBox3 = dropDownList(body, QStringLiteral("ComboBox3"), 128, styleTop, 96);
    ComboBox3->addItems({QStringLiteral("横排"), QStringLiteral("竖排")});
    ComboBox3->setCurrentIndex(0);
    // The orientation row shares its row with the font row, so it stays hidden.
    Label10->hide();
    ComboBox3->hide();

    Label1 =
        AddFrameLabel(body, QStringLiteral("Label1"), QStringLiteral("字体："), 12, styleTop + 4);
    ComboBox1 = dropDownList(body, QStringLiteral("ComboBox1"), 60, styleTop, 164);
    Label2 = AddFrameLabel(body, QStringLiteral("Label2"), QStringLiteral("字号："), 12,
                           styleTop + p + 4);
    // The size box lies on the frame itself, at the height of its label.
    ComboBox2 =
        dropDownList(this, QStringLiteral("ComboBox2"), 60, Panel2->height() + styleTop + p, 80);
    // Index 7 is "9": the entries 2 through 9 occupy indices 0 to 7.
    for (const char *size : {"2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12",
                             "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        ComboBox2->addItem(QString::fromLatin1(size));
    ComboBox2->setCurrentIndex(7);

    Label3 = AddFrameLabel(body, QStringLiteral("Label3"), QStringLiteral("字颜色："), 12,
                           styleTop + 2 * p + 4);
    quColorGrid1 = new TquColorGrid(body);
    quColorGrid1->setObjectName(QStringLiteral("quColorGrid1"));
    quColorGrid1->setGeometry(60, styleTop + 2 * p + 4, 150, 100);
    quColorGrid1->SetColor(clWhite);

    // The colour grid starts 4 below styleTop + 2p and is 100 tall, so adding 112 leaves an
    // 8-pixel gap beneath it.
    const int boldTop = styleTop + 2 * p + 112;
    CheckBox1 = checkBox(body, QStringLiteral("CheckBox1"), QStringLiteral("加粗"), 12, boldTop);
    CheckBox2 =
        checkBox(body, QStringLiteral("CheckBox2"), QStringLiteral("使用背景图片"), 80, boldTop);
    CheckBox2->hide();

    Label8 =
        AddFrameLabel(body, QStringLiteral("Label8"), QStringLiteral("类型："), 12, boldTop + p);
    Label9 = AddFrameLabel(body, QStringLiteral("Label9"), QString(), 60, boldTop + p);
    QFont bold = Label9->font();
    bold.setBold(true);
    Label9->setFont(bold);
    Label9->resize(160, Label8->height());

    // User actions only: binding sets the controls without firing these.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    quColorGrid1->OnChange = [this](QObject *) { quColorGrid1Change(); };

    // FillFontList leaves no font chosen, so the constructor picks the first known font, if there
    // is one.
    FillFontList();
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
}

void TfmText::FillFontList()
{
    // The blocker keeps the clear and refill from emitting any of the box's signals.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(KnownFonts);
    // No font stays shown until a bind selects one.
    ComboBox1->setCurrentIndex(-1);
}

void TfmText::EnableStyle()
{
    // While the content sits in the background picture, every style control is disabled; when the
    // box is unchecked, they are enabled again.
    const bool on = !CheckBox2->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(ComboBox2),
                       static_cast<QWidget *>(ComboBox3), static_cast<QWidget *>(quColorGrid1),
                       static_cast<QWidget *>(CheckBox1)})
        w->setEnabled(on);
}

void TfmText::BindItem(TCardText *item, TECard *card)
{
    // A selection bound before stays bound until the next BindSelection.
    item_ = item;
    card_ = card;
    // The font list is rebuilt on each bind, so it reflects the current KnownFonts.
    FillFontList();
    if (!item)
        return;
    SelectComboText(ComboBox1, item->FontName);
    SelectComboText(ComboBox2, QString::number(item->FontSize));
    quColorGrid1->SetColor(item->Color);
    ShowItemGeometry(boxes_, item);
    CheckBox2->setChecked(item->InBackground != 0);
    // This must follow setChecked on CheckBox2, because EnableStyle reads that box.
    EnableStyle();
    ComboBox3->setCurrentIndex(item->Mode == 1 ? 1 : 0);
    Label9->setText(fromCodePage936(GetItemTypeName(item->Kind)));
    CheckBox1->setChecked(item->Bold != 0);
    item->OnMove = [this](TCardItem *) { RefreshGeometry(); };
}

void TfmText::BindSelection(TECard *card)
{
    card_ = card;
    // From now on the style handlers also walk the card's selection.
    selectionBound_ = true;
    FillFontList();
    if (card && !card->Selection.isEmpty()) {
        QList<const TCardText *> texts;
        // Only text items are gathered; other kinds in the selection are skipped.
        for (const TCardItem *it : card->Selection)
            if (const auto *t = dynamic_cast<const TCardText *>(it))
                texts << t;
        if (!texts.isEmpty()) {
            const TCardText *first = texts.first();
            bool sameFont = true;
            bool sameSize = true;
            bool sameColor = true;
            bool sameKind = true;
            // Each flag turns false at the first mismatch with the first item. Sizes 9 and 12, for
            // example, clear sameSize, and the size box then shows blank at index -1.
            for (const TCardText *t : texts) {
                sameFont = sameFont && t->FontName == first->FontName;
                sameSize = sameSize && t->FontSize == first->FontSize;
                sameColor = sameColor && t->Color == first->Color;
                sameKind = sameKind && t->Kind == first->Kind;
            }
            if (sameFont)
                SelectComboText(ComboBox1, first->FontName);
            else
                ComboBox1->setCurrentIndex(-1);
            if (sameSize)
                SelectComboText(ComboBox2, QString::number(first->FontSize));
            else
                ComboBox2->setCurrentIndex(-1);
            // The colour grid has no blank state, so mixed colours leave it showing its previous
            // colour.
            if (sameColor)
                quColorGrid1->SetColor(first->Color);
            // Mixed kinds blank the kind label.
            Label9->setText(sameKind ? fromCodePage936(GetItemTypeName(first->Kind)) : QString());
        }
    }
    // The move hook is reinstalled on the item that BindItem bound.
    if (item_)
        item_->OnMove = [this](TCardItem *) { RefreshGeometry(); };
}

void TfmText::RefreshGeometry()
{
    ShowItemGeometry(boxes_, item_);
}

template <class Step> void TfmText::ForStyleTargets(Step step)
{
    // The bound item comes first. Selected items equal to it are skipped, so it is changed once
    // even when it is also selected.
    if (item_)
        step(item_.data());
    if (selectionBound_ && card_)
        for (TCardItem *it : card_->Selection)
            if (auto *t = dynamic_cast<TCardText *>(it); t && t != item_)
                step(t);
    // One redraw of the bound item's side follows all of the steps.
    if (item_)
        item_->RedrawSide();
}

void TfmText::ComboBox1Change()
{
    // The name is encoded once, before the loop.
    const QByteArray name = toCodePage936(ComboBox1->currentText());
    ForStyleTargets([&](TCardText *t) { t->SetFontName(name); });
}

void TfmText::ComboBox2Change()
{
    // The sizes listed are plain digits, so the Latin-1 bytes can be parsed directly.
    const int size = TextToInt(ComboBox2->currentText().toLatin1(), 10);
    ForStyleTargets([&](TCardText *t) { t->SetFontSize(size); });
}

void TfmText::quColorGrid1Change()
{
    const int color = quColorGrid1->GetColor();
    ForStyleTargets([&](TCardText *t) { t->SetColor(color); });
}

void TfmText::CheckBox1Click()
{
    const int bold = CheckBox1->isChecked() ? 1 : 0;
    // Bold is written as a field, without a setter.
    ForStyleTargets([&](TCardText *t) { t->Bold = bold; });
}

void TfmText::ComboBox3Change()
{
    // Orientation changes only the bound item, even when a selection is bound.
    if (!item_)
        return;
    item_->SetMode(ComboBox3->currentIndex());
    item_->RedrawSide();
}

void TfmText::CheckBox2Click()
{
    if (item_)
        item_->InBackground = CheckBox2->isChecked() ? 1 : 0;
    // The style controls follow the box even when no item is bound.
    EnableStyle();
    if (item_)
        item_->RedrawSide();
}
