// The property frames at the editor's right, used as the user uses them: items clicked on the
// card, values typed into the millimetre boxes (applied on Enter or when the box is left), fonts
// and sizes picked from the lists, colours clicked in the grid.
#include "EditorTestUtil.h"
#include "card/mColorGrid.h"
#include "card/mNumEdit.h"
#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/ufmLine.h"
#include "card/ufmLogo.h"
#include "card/ufmSide.h"
#include "card/ufmText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace cardtest;

namespace
{

// Text and font name are stored as code-page-936 bytes; str converts them back for comparison.
TCardText *addText(TCardSide *side, int kind, const char *font, int left, int top)
{
    auto *t = side->AddItem(std::make_unique<TCardText>());
    t->Kind = kind;
    t->SetItemText(gbk(QStringLiteral("文字")));
    t->SetFontName(gbk(QString::fromUtf8(font)));
    t->SetLeftPx(left);
    t->SetTopPx(top);
    return t;
}

// Types the value into the box and presses Enter, or leaves the box by the Tab key.
void typeInto(TquNumberEdit *box, const QString &value, bool enter = true)
{
    // selectAll makes the typed value replace the box's text instead of adding to it. clearFocus
    // takes the leave path instead of Enter.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, value);
    if (enter)
        QTest::keyClick(box, Qt::Key_Return);
    else
        box->clearFocus();
}

// The user clicks the grid's cell.
void clickCell(TquColorGrid *grid, int cell)
{
    // Cells run row by row: column cell % Columns, row cell / Columns. With 8 columns, for
    // example, cell 21 is row 2, column 5. The click lands at the cell's centre.
    const QPoint at((cell % grid->Columns) * grid->CellWidth + grid->CellWidth / 2,
                    (cell / grid->Columns) * grid->CellHeight + grid->CellHeight / 2);
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
}

// What the box shows of a value.
QString shown(double mm)
{
    // Formats to two decimals, the same mask the boxes use, so box text can be compared with an
    // item's value.
    return TquNumberEdit::FormatWithMask(QStringLiteral("0.00"), mm);
}

QString str(const QByteArray &gbkText)
{
    return quillet::platform::fromCodePage936(gbkText);
}

} // namespace

// The list holds three fonts. An unknown font selects no entry (index −1), and Down from there
// picks the first entry.
TEST(TextFrame, FontListHoldsTheKnownFontsOnly)
{
    EditorHost host;
    host.editor.NewCard();
    TfmText *frame = host.editor.fmText1;
    TCardText *item = addText(host.side(), 101, "Unknown Sans", 20, 20);
    item->SetFontSize(12);
    host.click(item);

    ASSERT_EQ(frame->ComboBox1->count(), 3);
    EXPECT_EQ(frame->ComboBox1->currentIndex(), -1) << "a font the table does not know";
    EXPECT_EQ(frame->ComboBox2->currentText(), QStringLiteral("12"));
    EXPECT_EQ(frame->Label9->text(), QStringLiteral("姓名"));

    frame->ComboBox1->setFocus();
    QTest::keyClick(frame->ComboBox1, Qt::Key_Down);
    EXPECT_EQ(str(item->FontName), QStringLiteral("宋体"));
    frame->ComboBox2->setFocus();
    // Down moves from 12 to the next size in the list, 14.
    QTest::keyClick(frame->ComboBox2, Qt::Key_Down);
    EXPECT_EQ(item->FontSize, 14);
}

// Font, colour and bold go to every selected item; a typed position goes only to the item clicked
// last.
TEST(TextFrame, StyleReachesTheSelectionAndGeometryTheItemClickedLast)
{
    EditorHost host;
    host.editor.NewCard();
    TfmText *frame = host.editor.fmText1;
    TCardText *a = addText(host.side(), 101, "宋体", 20, 20);
    TCardText *b = addText(host.side(), 101, "宋体", 20, 60);
    TCardText *c = addText(host.side(), 104, "微软雅黑", 20, 100);
    host.click(a);
    // Ctrl+click adds an item to the selection instead of replacing it.
    host.click(b, Qt::LeftButton, Qt::ControlModifier);
    host.click(c, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(host.card()->Selection.size(), 3);
    EXPECT_EQ(frame->ComboBox1->currentIndex(), -1) << "the fonts differ";
    EXPECT_TRUE(frame->Label9->text().isEmpty()) << "the kinds differ";

    frame->ComboBox1->setFocus();
    QTest::keyClick(frame->ComboBox1, Qt::Key_Down);
    for (const TCardText *t : {a, b, c})
        EXPECT_EQ(str(t->FontName), QStringLiteral("宋体"));
    clickCell(frame->quColorGrid1, 21);
    for (const TCardText *t : {a, b, c})
        EXPECT_EQ(t->Color, frame->quColorGrid1->Cells[21]);
    QTest::mouseClick(frame->CheckBox1, Qt::LeftButton);
    for (const TCardText *t : {a, b, c})
        EXPECT_EQ(t->Bold, 1);

    // a and b share the same left, 20 px, so one saved value covers both.
    const double ax = a->XMm;
    typeInto(frame->quNumberEdit1, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(c->XMm, 30);
    EXPECT_DOUBLE_EQ(a->XMm, ax);
    EXPECT_DOUBLE_EQ(b->XMm, ax);
}

// From the expected values the side is 90 × 55 mm. A typed 250 clamps to 90 − width for X and to
// 55 − height for Y.
TEST(TextFrame, BoxesApplyOnEnterOrLeavingAndShowTheClampedValue)
{
    EditorHost host;
    host.editor.NewCard();
    TfmText *frame = host.editor.fmText1;
    TCardText *item = addText(host.side(), 101, "宋体", 20, 20);
    host.click(item);
    const double w = item->WidthMm;
    const double h = item->HeightMm;

    struct Case {
        TquNumberEdit *box;
        bool enter;
        std::function<double()> value;
        double expected;
    } cases[] = {
        {frame->quNumberEdit1, true, [&] { return item->XMm; }, 90 - w},
        {frame->quNumberEdit2, false, [&] { return item->YMm; }, 55 - h},
        {frame->quNumberEdit1, true, [&] { return item->XMm; }, 0},
    };
    // Runs in step with cases; the third case resets X on the same item after the first.
    const QString typed[] = {QStringLiteral("250"), QStringLiteral("250"), QStringLiteral("0")};
    for (size_t i = 0; i < std::size(cases); ++i) {
        typeInto(cases[i].box, typed[i], cases[i].enter);
        EXPECT_NEAR(cases[i].value(), cases[i].expected, 0.01) << i;
        // The box shows the clamped value, not the text that was typed.
        EXPECT_EQ(cases[i].box->text(), shown(cases[i].value())) << "read back " << i;
    }
    typeInto(frame->quNumberEdit3, QStringLiteral("200"));
    // Width is also clamped, so the right edge stays within 90 mm.
    EXPECT_LE(item->XMm + item->WidthMm, 90.0 + 1e-9) << "the width stops at the side's edge";
}

// Selecting an item sets the check box from it, and setting the box this way writes nothing back
// to any item.
TEST(TextFrame, BoldFollowsTheItemWithoutChangingIt)
{
    EditorHost host;
    host.editor.NewCard();
    TfmText *frame = host.editor.fmText1;
    TCardText *bold = addText(host.side(), 101, "宋体", 20, 20);
    bold->Bold = 1;
    TCardText *plain = addText(host.side(), 104, "宋体", 20, 80);

    host.click(bold);
    EXPECT_TRUE(frame->CheckBox1->isChecked());
    host.click(plain);
    EXPECT_FALSE(frame->CheckBox1->isChecked());
    EXPECT_EQ(bold->Bold, 1) << "binding changes no item";
    EXPECT_EQ(plain->Bold, 0);
    host.click(bold);
    EXPECT_TRUE(frame->CheckBox1->isChecked());
    EXPECT_EQ(plain->Bold, 0);
}

TEST(TextFrame, TextInTheBackgroundPictureHasNoStyle)
{
    EditorHost host;
    host.editor.NewCard();
    TfmText *frame = host.editor.fmText1;
    TCardText *marked = addText(host.side(), 101, "宋体", 20, 20);
    marked->InBackground = 1;
    TCardText *painted = addText(host.side(), 104, "宋体", 20, 100);
    host.click(marked);
    // With InBackground set, the font, size, colour and bold controls are all disabled.
    for (QWidget *w :
         {static_cast<QWidget *>(frame->ComboBox1), static_cast<QWidget *>(frame->ComboBox2),
          static_cast<QWidget *>(frame->quColorGrid1), static_cast<QWidget *>(frame->CheckBox1)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    host.click(painted);
    EXPECT_TRUE(frame->ComboBox1->isEnabled());
    EXPECT_TRUE(frame->CheckBox1->isEnabled());
}

TEST(PropertyFrames, BoxesFollowAnItemDraggedWithTheMouse)
{
    EditorHost host;
    host.editor.NewCard();
    TCardText *text = addText(host.side(), 101, "宋体", 20, 20);
    host.click(text);
    const QPoint from = host.inside(text);
    // Only the final offset counts: 20 + 30 = 50. The boxes follow during the drag without a
    // click.
    host.drag(from, {from + QPoint(10, 0), from + QPoint(30, 12)});
    EXPECT_EQ(text->LeftPx, 50);
    EXPECT_EQ(host.editor.fmText1->quNumberEdit1->text(), shown(text->XMm));
    EXPECT_EQ(host.editor.fmText1->quNumberEdit2->text(), shown(text->YMm));
}

// Size goes to both sides. Colour goes only to the bound side and raises OnChange with (side, 3).
TEST(SideFrame, SizeGoesToEverySideAndColourReportsAChange)
{
    EditorHost host;
    TfmCard &e = host.editor;
    std::vector<std::pair<QObject *, int>> changes;
    e.OnChange = [&](QObject *sender, int code) { changes.emplace_back(sender, code); };
    e.NewCard();
    e.AddBackSide();
    TfmSide *frame = e.fmSide1;
    // After AddBackSide the frame is bound to the new back side.
    ASSERT_EQ(frame->BoundSide(), host.side(1));

    typeInto(frame->quNumberEdit1, QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(host.side(0)->WidthMm, 100);
    EXPECT_DOUBLE_EQ(host.side(1)->WidthMm, 100);
    typeInto(frame->quNumberEdit2, QStringLiteral("60"), false);
    EXPECT_DOUBLE_EQ(host.side(0)->HeightMm, 60);
    EXPECT_DOUBLE_EQ(host.side(1)->HeightMm, 60);
    // The panel grows to contain the lower side at its new height.
    EXPECT_GE(e.Panel10->height(), host.side(1)->Top() + host.side(1)->Height());

    changes.clear();
    clickCell(frame->quColorGrid1, 7);
    EXPECT_EQ(host.side(1)->BackColor, frame->quColorGrid1->Cells[7]);
    EXPECT_EQ(host.side(0)->BackColor, 0xFFFFFF);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (std::pair<QObject *, int>(host.side(1), 3)));

    // The custom cell asks the colour dialog.
    host.modals.answer([](QDialog &d) {
        dynamic_cast<QColorDialog &>(d).setCurrentColor(QColor(0x12, 0x34, 0x56));
        return static_cast<int>(QDialog::Accepted);
    });
    clickCell(frame->quColorGrid1, 0);
    EXPECT_EQ(host.modals.dialogs.back(), QStringLiteral("ColorDialog1"));
    // The stored value is 0x563412, with red in the low byte, for the colour (0x12, 0x34, 0x56).
    EXPECT_EQ(host.side(1)->BackColor, 0x563412);
}

TEST(LogoFrame, FitsAndShowsTheNewBox)
{
    EditorHost host;
    host.editor.NewCard();
    TfmLogo *frame = host.editor.fmLogo1;
    auto *logo = host.side()->AddItem(std::make_unique<TCarImage>());
    logo->LoadPicture(pictureBytes(40, 20), false);
    logo->SetLeftPx(30);
    logo->SetTopPx(30);
    host.click(logo);
    ASSERT_EQ(host.editor.CurrentFrame, frame);
    EXPECT_EQ(frame->Label9->text(), QStringLiteral("LOGO"));

    // BitBtn2 moves the logo to x 0 and stretches it to the side's width.
    QTest::mouseClick(frame->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(logo->LeftPx, 0);
    EXPECT_EQ(logo->WidthPx, host.side()->SyncWidthPx());
    EXPECT_EQ(frame->quNumberEdit1->text(), QStringLiteral("0.00"));
    EXPECT_EQ(frame->quNumberEdit3->text(), shown(logo->WidthMm));

    // BitBtn1 resets the height from the 40×20 picture's 2:1 ratio.
    QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
    EXPECT_NEAR(logo->WidthPx, 2 * logo->HeightPx, 1) << "the picture's own proportions";
    EXPECT_EQ(frame->quNumberEdit4->text(), shown(logo->HeightMm));

    typeInto(frame->quNumberEdit2, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(logo->YMm, 10);
}

TEST(LineFrame, LengthWidthPositionAndColour)
{
    EditorHost host;
    host.editor.NewCard();
    // The toolbar button adds a line item, kind 201, and makes the line frame current.
    host.press("suiImageButton13");
    TfmLine *frame = host.editor.fmLine1;
    auto *line = dynamic_cast<TCarLine *>(host.items(201).front());
    ASSERT_EQ(host.editor.CurrentFrame, frame);
    EXPECT_EQ(frame->quNumberEdit4->text(), shown(line->GetLengthMm()));

    typeInto(frame->quNumberEdit4, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(line->GetLengthMm(), 30);
    typeInto(frame->quNumberEdit3, QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(line->LineWidthMm, 0.5);
    EXPECT_EQ(frame->quNumberEdit3->text(), shown(0.5));
    typeInto(frame->quNumberEdit1, QStringLiteral("15"));
    EXPECT_DOUBLE_EQ(line->GetXMm(), 15);
    clickCell(frame->quColorGrid1, 21);
    EXPECT_EQ(line->Color, frame->quColorGrid1->Cells[21]);
}
