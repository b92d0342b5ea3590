/*
 * Tests one card side on its own. They cover how its size and background colour go to and from a
 * property fragment, how it counts and orders its items, how removing an item clears the selection
 * and the links that point at it, and how it draws itself into a buffer and a JPEG file. A bare
 * TCardSide is used for the fragment, count and sort tests. Sides added to a TECard through
 * cardtest::addSides are used where a window or drawing is needed. The drawing tests read single
 * pixels, so their coordinates follow from millimetres at the side's resolution.
 */
#include "../common/TestEnv.h"
#include "CardTestUtil.h"
#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCardText.h"

#include <QImageReader>
#include <gtest/gtest.h>

using quillet::test::QuilletTest;

TEST(CardSide, FragmentHasTheBlankBeforeTheClosingHeightTag)
{
    TCardSide side;
    // A fresh side is 55 by 90 mm on white. The height value keeps a blank before its closing tag,
    // and comparing the whole string makes sure that blank stays.
    EXPECT_EQ(side.SaveProps(), "<h>55.00 </h><w>90.00</w><c>FFFFFF</c>");
    // 0x0000FF is written as FF0000: the stored value's low byte comes first in the hex text.
    side.BackColor = 0x0000FF; // red
    EXPECT_TRUE(side.SaveProps().endsWith("<c>FF0000</c>"));
    TCardSide other;
    other.BackColor = 0;
    // other starts black, so reading the fragment from side has to set the colour back to
    // 0x0000FF.
    other.LoadProps(side.SaveProps());
    EXPECT_EQ(other.BackColor, 0x0000FF);
    EXPECT_DOUBLE_EQ(other.HeightMm, 55);
    // A fragment without a colour element resets the colour to the white default instead of
    // keeping the value read just before.
    other.LoadProps("<h>60</h><w>100</w>");
    EXPECT_EQ(other.BackColor, 0xFFFFFF);
    EXPECT_DOUBLE_EQ(other.WidthMm, 100);
}

TEST(CardSide, KindCountsCountFilledItems)
{
    TCardSide side;
    // A text of blanks only has no content, so it is not counted.
    side.AddItem(std::make_unique<TCardText>())->SetText("  ");
    // A text left as constructed has content of its own, so this is the one item counted under
    // 101.
    side.AddItem(std::make_unique<TCardText>());
    side.AddItem(std::make_unique<TCarLine>());
    side.AddItem(std::make_unique<TCarImage>()); // empty picture
    // The counts are checked only after RecountKinds, which gathers them from the items.
    side.RecountKinds();
    EXPECT_EQ(side.CountKind(101), 1);
    EXPECT_EQ(side.CountKind(201), 1);
    // An image without a picture is not counted under 202, while a line counts under 201 without
    // anything set on it.
    EXPECT_EQ(side.CountKind(202), 0);
    EXPECT_EQ(side.CountKind(99), 0);
    EXPECT_EQ(side.CountKind(300), 0);
}

TEST(CardSide, SortingUsesAThreeMillimetreTolerance)
{
    TCardSide side;
    // Adds a text item of the given kind at a millimetre position. Its text says where it sits, so
    // the sorted order can be compared as strings.
    auto add = [&](int kind, double x, double y, const char *text) {
        auto tOwned = std::make_unique<TCardText>();
        auto *t = tOwned.get();
        t->Kind = kind;
        t->XMm = x;
        t->YMm = y;
        t->SetText(text);
        side.AddItem(std::move(tOwned));
    };
    add(101, 12, 20, "lower, 2 mm right");
    add(101, 10, 10, "upper");
    add(179, 50, 0, "mobile");
    add(101, 40, 0, "far right");
    add(101, 6, 30, "4 mm left");
    // Expected order: "4 mm left" at x 6 comes first because it is 4 mm, more than the 3 mm
    // tolerance, left of "upper" at x 10. "upper" and "lower, 2 mm right" at x 10 and 12 are
    // within tolerance, so their y values 10 and 20 decide. The items at x 40 and 50 follow.
    side.SortItems();
    QStringList order;
    for (TCardItem *i : side.Items)
        order << QString::fromLatin1(i->GetText());
    EXPECT_EQ(order,
              QStringList({"4 mm left", "upper", "lower, 2 mm right", "far right", "mobile"}));
}

TEST(CardSide, SortingIsStableForItemsThatCompareEqual)
{
    TCardSide side;
    // Twenty images of one kind at x from 20 down to 1 mm, each 1 mm from the next, tagged with
    // their index.
    for (int i = 0; i < 20; ++i) {
        auto imgOwned = std::make_unique<TCarImage>();
        auto *img = imgOwned.get();
        img->Kind = 204;
        img->XMm = 20 - i;
        img->Tag = i;
        side.AddItem(std::move(imgOwned));
    }
    side.SortItems();
    // The tags must come out 0 to 19 in the order added, not reversed by their x positions.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(side.Items[i]->Tag, i);
}

TEST(CardSide, RemovingASelectedItemTakesItOutOfTheSelectionFirst)
{
    TECard card(nullptr, 0);
    cardtest::addSides(card, 1);
    TCardSide *side = card.Sides[0];
    auto *label = side->AddItem(std::make_unique<TCardText>());
    auto *value = side->AddItem(std::make_unique<TCardText>());
    // Links the two items both ways, so removing one must clear the other's pointer.
    label->ValueItem = value;
    value->LabelItem = label;
    side->SelectItem(value);
    ASSERT_EQ(card.Selection.size(), 1);
    int selectionEmpty = 0;
    // Counts only notices that are not about an item and arrive while the selection is already
    // empty, which is the deselection done during removal.
    side->OnSelectionChanged = [&](QObject *, bool isItem) {
        selectionEmpty += !isItem && card.Selection.isEmpty();
    };
    side->RemoveItem(value);
    EXPECT_TRUE(card.Selection.isEmpty());
    // Exactly one such notice is expected: the item leaves the selection once, before it is freed.
    EXPECT_EQ(selectionEmpty, 1);
    // Nothing keeps pointing at the freed item: the label's link and the current item.
    EXPECT_EQ(label->ValueItem, nullptr);
    EXPECT_EQ(side->CurrentItem, nullptr);
    EXPECT_EQ(side->GetItemCount(), 1);
}

class CardSideFiles : public QuilletTest
{
};

TEST_F(CardSideFiles, JpegIsAsLargeAsTheSideWindow)
{
    TECard card(nullptr, 0);
    cardtest::addSides(card, 1);
    const QString path = env().temp() + "/side.jpg";
    ASSERT_TRUE(card.Sides[0]->SaveJpegFile(path));
    QImageReader r(path);
    EXPECT_EQ(r.format(), "jpeg");
    // 412 by 254 pixels is 91 by 56 mm, the face with its shadow strip, at 115 dpi: 91 × 115 /
    // 25.4 = 412.0, and 56 × 115 / 25.4 = 253.5, which becomes 254.
    EXPECT_EQ(r.size(), QSize(412, 254));
}

TEST(CardSide, BufferFollowsTheSideSizeAndSurvivesZeroSizes)
{
    TECard card(nullptr, 1);
    cardtest::addSides(card, 1);
    TCardSide *side = card.Sides[0];
    // The buffer has to be made as large as the side, not at some fixed size.
    side->SetWidthMm(300); // larger than any fixed buffer
    side->SetHeightMm(200);
    auto *img = side->AddItem(std::make_unique<TCarImage>());
    img->LoadPicture(cardtest::pictureBytes(8, 8, "PNG", Qt::green), false);
    img->SetLeftPx(1200);
    img->SetTopPx(800);
    side->RenderBuffer();
    EXPECT_EQ(side->Buffer.size(), QSize(side->Width(), side->Height()));
    // A point 50 px inside the picture's top-left corner, far out on the large side, has to show
    // the green picture.
    EXPECT_EQ(side->Buffer.pixelColor(1250, 850), QColor(Qt::green));

    // A zero width and a negative height must not crash. The buffer is then either null or still
    // has a positive width.
    side->SetWidthMm(0);
    side->SetHeightMm(-5);
    side->RenderBuffer(); // no crash, nothing to draw on
    EXPECT_TRUE(side->Buffer.isNull() || side->Buffer.width() > 0);
}

TEST(CardSide, RenderingDrawsBackgroundShadowAndBorder)
{
    TECard card(nullptr, 1);
    cardtest::addSides(card, 1);
    TCardSide *side = card.Sides[0];
    // Stored as 0x00FFFF, this is drawn yellow because of the same byte order as the fragment's
    // colour.
    side->BackColor = 0x00FFFF; // yellow
    side->RenderBuffer();
    const QImage &b = side->Buffer;
    // The face spans x 0 to 406 and y 0 to 248 with a black border on its edge. x 410 lies beyond
    // the face in the shadow, and (2, 252) lies below the face but left of where the shadow
    // starts, so it shows the host colour.
    EXPECT_EQ(b.pixelColor(0, 0), QColor(Qt::black));            // border
    EXPECT_EQ(b.pixelColor(406, 248), QColor(Qt::black));        // border, last pixel of the face
    EXPECT_EQ(b.pixelColor(100, 100), QColor(Qt::yellow));       // face
    EXPECT_EQ(b.pixelColor(410, 100), QColor(0x80, 0x80, 0x80)); // shadow
    EXPECT_EQ(b.pixelColor(2, 252), QColor(0xF0, 0xF0, 0xF0));   // host colour
}
