#include "card/mColorGrid.h"
#include "card/mNumEdit.h"
#include "common/UiWait.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// A grid as the property frames lay it out: 150 x 100 px, 25 x 25 px cells.
struct ShownGrid {
    QWidget window;
    TquColorGrid *grid = new TquColorGrid(&window);
    int changes = 0;
    int clicks = 0;
    ShownGrid()
    {
        grid->setGeometry(10, 10, 150, 100);
        grid->setFocusPolicy(Qt::StrongFocus);
        grid->OnChange = [this](QObject *) { ++changes; };
        grid->OnClick = [this](QObject *) { ++clicks; };
        window.resize(200, 150);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, quillet::test::kEventWaitMs));
    }
    QPoint cellCentre(int index) const { return {index % 6 * 25 + 12, index / 6 * 25 + 12}; }
};

// Answers the colour dialog that the next click opens.
void answerColourDialog(TquColorGrid *grid, QColor choose, bool confirm, QColor *shownWith)
{
    QTimer::singleShot(0, grid, [=] {
        auto *dialog = grid->findChild<QColorDialog *>();
        ASSERT_NE(dialog, nullptr);
        *shownWith = dialog->currentColor();
        dialog->setCurrentColor(choose);
        confirm ? dialog->accept() : dialog->reject();
    });
}

bool cellHasColour(const QImage &image, int index, QColor c)
{
    const QRect cell(index % 6 * 25 + 4, index / 6 * 25 + 4, 17, 17);
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
                std::abs(p.blue() - c.blue()) < 40)
                return true;
        }
    return false;
}

} // namespace

TEST(ColourGrid, SettingAColourSelectsItsCellOrTheCustomOneWithoutAnEvent)
{
    ShownGrid g;
    g.grid->SetColor(0x808080);
    EXPECT_EQ(g.grid->Selection, 9);
    g.grid->SetColor(0xFFFFFF); // white is also the custom cell's start: cell 1 wins
    EXPECT_EQ(g.grid->Selection, 1);
    g.grid->SetColor(0x123456);
    EXPECT_EQ(g.grid->Selection, 0);
    EXPECT_EQ(g.grid->GetColor(), 0x123456);
    EXPECT_EQ(g.changes, 0);
}

TEST(ColourGrid, KeysMoveTheSelectionRoundTheGrid)
{
    const struct {
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {23, Qt::Key_Right, 0}, {5, Qt::Key_Space, 6}, {0, Qt::Key_Left, 23}, {7, Qt::Key_Left, 6},
        {2, Qt::Key_Up, 19},    {0, Qt::Key_Up, 23},   {9, Qt::Key_Up, 3},    {22, Qt::Key_Down, 5},
        {23, Qt::Key_Down, 0},  {3, Qt::Key_Down, 9},  {14, Qt::Key_Home, 0}, {4, Qt::Key_End, 23},
    };
    for (const auto &c : cases) {
        ShownGrid g;
        g.grid->Selection = c.from;
        QTest::keyClick(g.grid, c.key);
        EXPECT_EQ(g.grid->Selection, c.to) << c.from << " key " << c.key;
        // A change fires the event, except towards the custom cell.
        EXPECT_EQ(g.changes, c.to == 0 ? 0 : 1) << c.from << " key " << c.key;
    }
    ShownGrid g;
    g.grid->Selection = 4;
    QTest::keyClick(g.grid, Qt::Key_B);
    QTest::keyClick(g.grid, Qt::Key_F);
    EXPECT_EQ(g.grid->Selection, 4);
    EXPECT_EQ(g.clicks, 2);
    EXPECT_EQ(g.changes, 0);
}

TEST(ColourGrid, MouseSelectsCellsAndTheCustomCellAsksForAColour)
{
    ShownGrid g;
    QTest::mouseClick(g.grid, Qt::LeftButton, {}, g.cellCentre(9));
    EXPECT_EQ(g.grid->Selection, 9);
    EXPECT_EQ(g.changes, 1);
    EXPECT_EQ(g.grid->GetColor(), 0x808080);
    EXPECT_TRUE(g.grid->hasFocus());

    // Cancelled: the selection moved to the custom cell, its colour stays, nothing fired.
    QColor shown;
    answerColourDialog(g.grid, Qt::red, false, &shown);
    QTest::mouseClick(g.grid, Qt::LeftButton, {}, g.cellCentre(0));
    EXPECT_EQ(shown, QColor(Qt::white));
    EXPECT_EQ(g.grid->Selection, 0);
    EXPECT_EQ(g.grid->Cells[0], 0xFFFFFF);
    EXPECT_EQ(g.changes, 1);

    // Confirmed: the custom cell takes the colour and the change fires once.
    answerColourDialog(g.grid, QColor(0x12, 0x34, 0x56), true, &shown);
    QTest::mouseClick(g.grid, Qt::LeftButton, {}, g.cellCentre(0));
    EXPECT_EQ(g.grid->GetColor(), 0x563412);
    EXPECT_EQ(g.changes, 2);

    // A right-button drag selects the cells it passes and clicks on release.
    QTest::mousePress(g.grid, Qt::RightButton, {}, g.cellCentre(13));
    QTest::mouseMove(g.grid, g.cellCentre(15));
    EXPECT_EQ(g.grid->Selection, 15);
    QTest::mouseRelease(g.grid, Qt::RightButton, {}, g.cellCentre(15));
    EXPECT_EQ(g.clicks, 1);
    EXPECT_EQ(g.grid->SquareFromPos(-10, 500), 18); // points are taken inside the grid
}

TEST(ColourGrid, SizeAndCustomMark)
{
    ShownGrid g;
    g.grid->resize(155, 103);
    QApplication::processEvents();
    EXPECT_EQ(g.grid->size(), QSize(150, 100));
    EXPECT_EQ(g.grid->CellWidth, 25);
    EXPECT_EQ(g.grid->CellHeight, 25);

    // The "C" takes, per component, black on light and white on dark: yellow gives blue.
    g.grid->SetColor(0x00FFFF); // yellow is cell 15; the custom cell is set directly
    g.grid->Cells[0] = 0x00FFFF;
    EXPECT_TRUE(cellHasColour(g.grid->grab().toImage(), 0, QColor(0, 0, 255)));
    g.grid->Cells[0] = 0x000000;
    EXPECT_TRUE(cellHasColour(g.grid->grab().toImage(), 0, QColor(255, 255, 255)));
    EXPECT_FALSE(cellHasColour(g.grid->grab().toImage(), 23, QColor(255, 255, 255)));
}

// A number box and another box after it in a window.
class NumberBoxInAWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        other->move(0, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, quillet::test::kEventWaitMs));
    }
    QWidget window;
    TquNumberEdit *box = new TquNumberEdit(&window);
    QLineEdit *other = new QLineEdit(&window);
};

TEST(NumberBox, ShowsItsValueThroughTheMask)
{
    TquNumberEdit box;
    EXPECT_EQ(box.text(), QStringLiteral("0.00"));
    EXPECT_TRUE(box.alignment() & Qt::AlignRight);
    box.SetValue(3);
    EXPECT_EQ(box.text(), QStringLiteral("3.00"));
    box.SetValue(12.5);
    EXPECT_EQ(box.text(), QStringLiteral("12.50"));
    box.SetValue(-0.125);
    EXPECT_EQ(box.text(), QStringLiteral("-0.13"));
}

TEST_F(NumberBoxInAWindow, TypingTakesOnlyTheCharactersOfANumber)
{
    other->setFocus();
    box->SetValue(3);
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), QStringLiteral("00")); // entering selects the decimals
    int exits = 0;
    double valueAtExit = -1;
    box->OnExit = [&](QObject *) {
        ++exits;
        valueAtExit = box->Value;
    };
    QTest::keyClicks(box, QStringLiteral("5x.-7"));
    EXPECT_EQ(box->text(), QStringLiteral("3.57")); // letters, a second point, a minus refused
    EXPECT_DOUBLE_EQ(box->Value, 3.57);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("3.5"));

    other->setFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_DOUBLE_EQ(valueAtExit, 3.5);
    EXPECT_EQ(box->text(), QStringLiteral("3.50")); // reformatted after the exit event

    // A click selects the decimals again, so typing replaces them.
    QTest::mouseClick(box, Qt::LeftButton, {}, {4, box->height() / 2});
    EXPECT_EQ(box->selectedText(), QStringLiteral("50"));

    // A minus only where the mask has one, at the start, once.
    TquNumberEdit signedBox;
    signedBox.Mask = QStringLiteral("0.00;-0.00");
    signedBox.setText(QString());
    QTest::keyClicks(&signedBox, QStringLiteral("-1-"));
    EXPECT_EQ(signedBox.text(), QStringLiteral("-1"));
    EXPECT_DOUBLE_EQ(signedBox.Value, -1);
}

TEST_F(NumberBoxInAWindow, NonNumbersKeepThePreviousTextAndLeavingTidiesUp)
{
    box->SetValue(3);
    box->setFocus();

    QApplication::clipboard()->setText(QStringLiteral("abc"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("3.00"));
    EXPECT_DOUBLE_EQ(box->Value, 3);

    QApplication::clipboard()->setText(QStringLiteral("42.5"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(box->Value, 42.5);

    box->setText(QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(box->Value, 42.5); // "-" alone is not read
    other->setFocus();
    EXPECT_EQ(box->text(), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(box->Value, 0);
}
