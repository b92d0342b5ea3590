// A hosted, editable card driven through its sides' windows with the mouse and the keyboard, as
// the editor's user works on it.
#include "CardTestUtil.h"
#include "card/uCarImage.h"
#include "card/uCardText.h"
#include "common/UiWait.h"
#include "core/Uutil.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using cardtest::gbk;

namespace
{

// Owns a host widget and a hosted (Kind 0) card shown in it; the widget is declared first, so it
// is destroyed after the card.
struct EditableCard {
    QWidget host;
    TECard card{nullptr, 0};

    explicit EditableCard(int sides = 1)
    {
        // Sides are added once the host panel is set, and the test waits until the host is exposed
        // before any event is sent to a view.
        card.SetHostPanel(&host);
        cardtest::addSides(card, sides);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host, quillet::test::kEventWaitMs));
    }
    TCardSide *side(int i = 0) const { return card.Sides[i]; }
    // Window() is the widget that receives the mouse and key events for side i.
    QWidget *view(int i = 0) const { return side(i)->Window(); }

    // A picture item without a picture: it keeps the pixel box it is given.
    TCarImage *box(int sideIndex, QRect r, int kind = 204)
    {
        auto *item = side(sideIndex)->AddItem(std::make_unique<TCarImage>());
        // The kind can be changed, as the hover test does with 202.
        item->Kind = kind;
        item->SetLeftPx(r.x());
        item->SetTopPx(r.y());
        item->SetWidthPx(r.width());
        item->SetHeightPx(r.height());
        // The side is rendered at once so that the next event can hit the new item's handles.
        render();
        return item;
    }
    // What a paint does between two events: handles are hit where they were last drawn.
    void render()
    {
        // Pending events are delivered before each side redraws its buffer.
        QApplication::processEvents();
        for (TCardSide *s : card.Sides)
            s->RenderBuffer();
    }

    void hover(QPoint p, int s = 0)
    {
        // Every click and drag starts with this move to the same point, followed by a render.
        QTest::mouseMove(view(s), p);
        render();
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}, int s = 0)
    {
        hover(p, s);
        QTest::mouseClick(view(s), Qt::LeftButton, mods, p);
        render();
    }
    // Press at `from`, move the held button through `via`, release at the last point.
    void drag(QPoint from, std::initializer_list<QPoint> via, Qt::KeyboardModifiers mods = {},
              int s = 0)
    {
        hover(from, s);
        QTest::mousePress(view(s), Qt::LeftButton, mods, from);
        render();
        QPoint last = from;
        for (QPoint p : via) {
            // Moves between the press and the release are sent one at a time, each followed by a
            // render, so thresholds that depend on the distance covered so far are crossed step by
            // step.
            QTest::mouseEvent(QTest::MouseMove, view(s), Qt::NoButton, mods, p);
            render();
            last = p;
        }
        // The release is at the last point reached, or at the start point when via is empty.
        QTest::mouseRelease(view(s), Qt::LeftButton, mods, last);
        render();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}, int s = 0)
    {
        QTest::keyClick(view(s), k, mods);
        render();
    }
};

// The item's millimetre geometry, as card XML stores it, against a pixel box at 115 dpi.
void expectBox(const TCardItem *item, QRect px, const char *what)
{
    // The comparison is exact, so the item's millimetres must equal those of whole pixels at 115
    // dpi.
    EXPECT_DOUBLE_EQ(item->XMm, PixelToMm(px.x(), 115)) << what;
    EXPECT_DOUBLE_EQ(item->YMm, PixelToMm(px.y(), 115)) << what;
    EXPECT_DOUBLE_EQ(item->WidthMm, PixelToMm(px.width(), 115)) << what;
    EXPECT_DOUBLE_EQ(item->HeightMm, PixelToMm(px.height(), 115)) << what;
}

QString selectionNames(const TECard &card, const TCardItem *a, const TCardItem *b)
{
    QString s;
    // One letter is added per selected item, in selection order, with ? for any other item.
    for (const TCardItem *i : card.Selection)
        s += i == a ? QLatin1Char('A') : i == b ? QLatin1Char('B') : QLatin1Char('?');
    return s;
}

// Item A lies at (20, 20), 60 x 40 px: its handles sit 2 px inside, at x 22 / 50 / 78 and
// y 22 / 40 / 58. Item B lies at (150, 60), 50 x 50 px.
const QRect kA(20, 20, 60, 40);
// B lies well to the right of A, so a band starting at (30, 10) can hold all of B and only part of
// A.
const QRect kB(150, 60, 50, 50);
// These points lie inside each body, away from every handle.
const QPoint kABody(40, 30);
const QPoint kBBody(170, 80);

// A named script of mouse and key steps, with the pixel boxes expected for A and B afterwards and
// the expected selection written as letters.
struct Gesture {
    const char *name;
    std::function<void(EditableCard &)> run;
    QRect a;
    QRect b;
    const char *selection;
};

} // namespace

TEST(CardSideInteraction, GesturesMoveAndResizeInMillimetres)
{
    const Gesture gestures[] = {
        {"a click selects; a body drag of 3 px moves nothing",
         [](EditableCard &c) { c.drag(kABody, {kABody + QPoint(3, -3)}); }, kA, kB, "A"},
        {"a drag that goes on to 5 px moves by 5 at once",
         [](EditableCard &c) {
             // 3 px is still too little to move, while at 5 px the whole 5 px apply.
             c.drag(kABody, {kABody + QPoint(3, 0), kABody + QPoint(5, 0)});
         },
         kA.translated(5, 0), kB, "A"},
        {"a body drag moves on both axes",
         [](EditableCard &c) { c.drag(kABody, {kABody + QPoint(10, 7)}); }, kA.translated(10, 7),
         kB, "A"},
        {"a drag past the left edge stops there",
         [](EditableCard &c) { c.drag(kABody, {QPoint(0, 30)}); }, QRect(0, 20, 60, 40), kB, "A"},
        {"the bottom-right handle by 1 px",
         [](EditableCard &c) {
             c.click(kABody);
             // The handle sits at (78, 58), 2 px inside the bottom-right corner, and one pixel
             // down and to the right grows both the width and the height by one.
             c.drag({78, 58}, {{79, 59}});
         },
         QRect(20, 20, 61, 41), kB, "A"},
        {"the left handle: the left edge follows in steps of 4 px or more",
         [](EditableCard &c) {
             c.click(kABody);
             // The first step of 3 px to the left is ignored, and the second brings the total to 6
             // px, so the left edge goes from 20 to 14 and the width from 60 to 66.
             c.drag({22, 40}, {{19, 40}, {16, 40}});
         },
         QRect(14, 20, 66, 40), kB, "A"},
        {"the top-left handle moves both edges",
         [](EditableCard &c) {
             c.click(kABody);
             // 8 px to the right and 4 px down give left 28 and top 24, while the right and bottom
             // edges stay, giving 52 x 36.
             c.drag({22, 22}, {{30, 26}});
         },
         QRect(28, 24, 52, 36), kB, "A"},
        {"the top-right handle: top edge and right edge",
         [](EditableCard &c) {
             c.click(kABody);
             // The right edge moves 10 px to the right (width 70) and the top moves 5 px up (top
             // 15, height 45).
             c.drag({78, 22}, {{88, 17}});
         },
         QRect(20, 15, 70, 45), kB, "A"},
        {"Ctrl+click adds, and a body drag moves every selected item",
         [](EditableCard &c) {
             c.click(kABody);
             c.click(kBBody, Qt::ControlModifier);
             // With both items selected, dragging A's body moves both.
             c.drag(kABody, {kABody + QPoint(10, 0)});
         },
         kA.translated(10, 0), kB.translated(10, 0), "AB"},
        {"Ctrl+click on a selected item unselects only it",
         [](EditableCard &c) {
             c.click(kABody);
             c.click(kBBody, Qt::ControlModifier);
             // Ctrl+click on A removes only A from the selection, and B stays selected.
             c.click(kABody, Qt::ControlModifier);
         },
         kA, kB, "B"},
        {"a rubber band selects the items wholly inside it",
         [](EditableCard &c) {
             // The band spans 30 to 210 by 10 to 120, so only B lies wholly inside it, since A
             // starts at x 20.
             c.drag({30, 10}, {{120, 60}, {210, 120}});
         },
         kA, kB, "B"},
        {"a rubber band over both",
         [](EditableCard &c) {
             // Dragged up and to the left, the band spans 10 to 210 by 10 to 120 and holds both
             // items.
             c.drag({210, 120}, {{100, 60}, {10, 10}});
         },
         kA, kB, "AB"},
        {"a rubber band with Ctrl adds to the selection",
         [](EditableCard &c) {
             c.click(kABody);
             // The Ctrl band starts on empty area at (140, 50) and adds B to the A that is already
             // selected.
             c.drag({140, 50}, {{210, 120}}, Qt::ControlModifier);
         },
         kA, kB, "AB"},
        {"a click on empty area clears the selection",
         [](EditableCard &c) {
             c.click(kABody);
             // (300, 200) lies inside the side but away from both items.
             c.click({300, 200});
         },
         kA, kB, ""},
        {"arrows move by 1 px, Shift+arrows resize by 1 px",
         [](EditableCard &c) {
             c.click(kABody);
             // Right and then Down twice move A to (21, 22), Shift+Right widens it to 61 and
             // Shift+Up shortens it to 39.
             c.key(Qt::Key_Right);
             c.key(Qt::Key_Down);
             c.key(Qt::Key_Down);
             c.key(Qt::Key_Right, Qt::ShiftModifier);
             c.key(Qt::Key_Up, Qt::ShiftModifier);
         },
         QRect(21, 22, 61, 39), kB, "A"},
        {"arrows stop at the side's edge",
         [](EditableCard &c) {
             // The drag stops B at 407 - 50 and 249 - 50, after which the arrow key moves nothing.
             c.drag(kBBody, {{400, 240}});
             c.key(Qt::Key_Right);
         },
         kA, QRect(407 - 50, 249 - 50, 50, 50), "B"},
        {"Esc clears the selection",
         [](EditableCard &c) {
             c.click(kABody);
             c.key(Qt::Key_Escape);
         },
         kA, kB, ""},
        {"Ctrl+A selects every item of the side",
         [](EditableCard &c) { c.key(Qt::Key_A, Qt::ControlModifier); }, kA, kB, "AB"},
        {"Shift-drag over a picture marks an area and moves nothing",
         [](EditableCard &c) { c.drag(kABody, {kABody + QPoint(20, 10)}, Qt::ShiftModifier); }, kA,
         kB, "A"},
    };
    // Each gesture runs on a new card with A and B in their starting boxes.
    for (const Gesture &g : gestures) {
        EditableCard c;
        TCarImage *a = c.box(0, kA);
        TCarImage *b = c.box(0, kB);
        g.run(c);
        expectBox(a, g.a, g.name);
        expectBox(b, g.b, g.name);
        EXPECT_EQ(selectionNames(c.card, a, b), QString::fromLatin1(g.selection)) << g.name;
    }
}

TEST(CardSideInteraction, ShiftDragOverAPictureGivesTheEditorAnArea)
{
    EditableCard c;
    c.box(0, kA);
    TCardText *name = c.side()->AddItem(std::make_unique<TCardText>());
    name->SetLeftPx(200);
    name->SetTopPx(150);
    c.render();
    // The area is read in OnSideMouseUp, as it stands when the button comes up.
    TCardSide::Frame seen;
    c.side()->OnSideMouseUp = [&](TCardSide *s, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        seen = s->AreaFrame;
    };
    // With Shift held from a press on A, the frame spans from the press point to the release
    // point.
    c.drag(kABody, {kABody + QPoint(2, 2), kABody + QPoint(30, 20)}, Qt::ShiftModifier);
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(
        QRect(QPoint(seen.Rect.Left, seen.Rect.Top), QPoint(seen.Rect.Right, seen.Rect.Bottom)),
        QRect(kABody, kABody + QPoint(30, 20)));

    // Over a text nothing is marked and nothing moves.
    seen = {};
    const double x = name->XMm;
    // (205, 155) lies on the text item placed at (200, 150).
    c.drag({205, 155}, {{235, 175}}, Qt::ShiftModifier);
    EXPECT_FALSE(seen.Shown);
    EXPECT_DOUBLE_EQ(name->XMm, x);
}

TEST(CardSideInteraction, CornerDragKeepsAPicturesProportions)
{
    EditableCard c;
    TCarImage *p = c.box(0, {10, 10, 200, 100});
    // The 40 x 20 picture supplies the 2:1 ratio that the corner drag keeps.
    p->LoadPicture(cardtest::pictureBytes(40, 20), false);
    // The click selects the picture so that its handles can be grabbed.
    c.click({100, 50});
    // The bottom-right handle dragged to 300 x 120: the height decides, the width follows 2:1.
    c.drag({208, 108}, {{308, 128}});
    // (308, 128) asks for 300 x 120, and the height wins, so the width becomes 240.
    expectBox(p, {10, 10, 240, 120}, "corner drag");
    // At the right edge the width is cut there and the height follows from it.
    c.drag({248, 128}, {{500, 240}});
    EXPECT_EQ(p->SyncLeftPx() + p->SyncWidthPx(), 407);
    EXPECT_EQ(p->SyncHeightPx(), (407 - 10) / 2);
}

TEST(CardSideInteraction, ClickOnReleaseAndNoClickAfterADoubleClick)
{
    EditableCard c;
    TCarImage *a = c.box(0, kA);
    QStringList events;
    TCarImage *b = nullptr;
    // Names the sender A, B, side or ? for the event log.
    const auto name = [&](QObject *s, bool isItem) {
        return !isItem  ? QStringLiteral("side")
               : s == a ? QStringLiteral("A")
               : s == b ? QStringLiteral("B")
                        : QStringLiteral("?");
    };
    c.side()->OnItemClick = [&](QObject *s, bool isItem) {
        events << QStringLiteral("click ") + name(s, isItem);
    };
    c.side()->OnItemDblClick = [&](QObject *s, bool isItem) {
        events << QStringLiteral("double ") + name(s, isItem);
    };
    c.side()->OnSideMouseUp = [&](TCardSide *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        events << QStringLiteral("up");
    };
    c.hover(kABody);
    // A press alone reports nothing; the click is reported with the release, before the side's
    // mouse-up.
    QTest::mousePress(c.view(), Qt::LeftButton, {}, kABody);
    EXPECT_TRUE(events.isEmpty());
    QTest::mouseRelease(c.view(), Qt::LeftButton, {}, kABody);
    // The second press of a double click and its release.
    QTest::mouseDClick(c.view(), Qt::LeftButton, {}, kABody);
    QTest::mouseRelease(c.view(), Qt::LeftButton, {}, kABody);
    // The double click is reported once, and no click follows it.
    EXPECT_EQ(events, QStringList({"click A", "up", "double A", "up"}));

    // With two items selected a click reports nothing; a double click narrows the selection
    // to the item under the pointer.
    b = c.box(0, kB);
    // Ctrl+click on B selects B as well as A.
    c.click(kBBody, Qt::ControlModifier);
    ASSERT_EQ(c.card.Selection.size(), 2);
    events.clear();
    QTest::mouseDClick(c.view(), Qt::LeftButton, {}, kBBody);
    QTest::mouseRelease(c.view(), Qt::LeftButton, {}, kBBody);
    // With two items selected no click is logged, and the double click reports B and leaves only B
    // selected.
    EXPECT_EQ(events, QStringList({"double B", "up"}));
    EXPECT_EQ(c.card.Selection.size(), 1);
    EXPECT_EQ(c.card.Selection[0], b);
}

TEST(CardSideInteraction, CursorsHintsAndKeysStayOnTheSide)
{
    EditableCard c;
    c.box(0, kA);
    TCarImage *logo = c.box(0, {150, 20, 40, 40}, 202);
    logo->InBackground = 1;
    TCardText *phone = c.side()->AddItem(std::make_unique<TCardText>());
    phone->Kind = 181;
    phone->SetText(gbk(QStringLiteral("010 1234")));
    phone->InBackground = 1;
    phone->SetLeftPx(150);
    phone->SetTopPx(150);
    c.render();

    // A is selected so that its handles give the resize cursors.
    c.click(kABody);
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } cursors[] = {{{22, 22}, Qt::SizeFDiagCursor}, {{78, 58}, Qt::SizeFDiagCursor},
                   {{22, 40}, Qt::SizeHorCursor},   {{78, 40}, Qt::SizeHorCursor},
                   {{22, 58}, Qt::SizeBDiagCursor}, {{78, 22}, Qt::SizeBDiagCursor},
                   {{50, 22}, Qt::SizeVerCursor},   {{50, 58}, Qt::SizeVerCursor},
                   {kABody, Qt::ArrowCursor},       {{300, 200}, Qt::ArrowCursor}};
    // The top-left and bottom-right handles share one diagonal cursor and the bottom-left and
    // top-right handles share the other, while bodies and empty area give the arrow.
    for (const auto &k : cursors) {
        c.hover(k.at);
        EXPECT_EQ(c.view()->cursor().shape(), k.shape) << k.at.x() << "," << k.at.y();
    }

    // Content that lies in the background picture is named where the pointer rests.
    c.hover({160, 30});
    // (160, 30) lies on the background logo of kind 202, so its tooltip and the hover frame
    // appear.
    EXPECT_EQ(c.view()->toolTip(), QStringLiteral("LOGO"));
    EXPECT_TRUE(c.side()->HoverFrame.Shown);
    c.hover({162, 32}); // 3 px or less: not looked at again
    EXPECT_EQ(c.view()->toolTip(), QStringLiteral("LOGO"));
    c.hover({155, 155});
    // Over the background phone text of kind 181 the tooltip shows a label before the text.
    EXPECT_EQ(c.view()->toolTip(), QStringLiteral("电话:010 1234"));
    c.hover(kABody);
    // Over A, which is not in the background, the tooltip is empty and the hover frame is hidden.
    EXPECT_TRUE(c.view()->toolTip().isEmpty());
    EXPECT_FALSE(c.side()->HoverFrame.Shown);

    // Tab stays on the side; the arrows move the selection, not the focus.
    auto *other = new QWidget(&c.host);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    c.view()->setFocus();
    c.key(Qt::Key_Tab);
    EXPECT_TRUE(c.view()->hasFocus());
}

TEST(CardSideInteraction, TwoSides)
{
    EditableCard c(2);
    TCarImage *a = c.box(0, kA);
    TCarImage *back = c.box(1, kB);
    // Selecting on the back and then on the front makes the front the current side.
    c.click(kBBody, {}, 1);
    c.click(kABody);
    EXPECT_EQ(c.card.CurrentSide, c.side(0));

    // Over the back, where the front's selected item has a handle, the cursor stays plain.
    c.hover({78, 58}, 1);
    EXPECT_EQ(c.view(1)->cursor().shape(), Qt::ArrowCursor);

    // A click on the back leaves only the clicked item selected, and the back is current.
    c.click(kBBody, {}, 1);
    ASSERT_EQ(c.card.Selection.size(), 1);
    EXPECT_EQ(c.card.Selection[0], back);
    EXPECT_FALSE(a->Selected);
    EXPECT_EQ(c.card.CurrentSide, c.side(1));
    EXPECT_TRUE(c.side(1)->IsCurrent);

    // Deleting the back side leaves nothing pointing at it or its items.
    c.card.DeleteSide(1);
    EXPECT_TRUE(c.card.Selection.isEmpty());
    EXPECT_EQ(c.card.CurrentSide, c.side(0));
}

TEST(CardSideInteraction, DeleteKeyFreesTheSelectedItems)
{
    EditableCard c;
    TCarImage *a = c.box(0, kA);
    TCardText *label = c.side()->AddItem(std::make_unique<TCardText>());
    // A text of kind 100 is linked as A's label, each item pointing at the other.
    label->Kind = 100;
    label->SetLeftPx(250);
    label->SetTopPx(150);
    label->ValueItem = a;
    a->LabelItem = label;
    QList<int> codes;
    // Every change code is recorded, so the test can check that the delete reports exactly one
    // change, code 2.
    c.card.OnChange = [&](QObject *, int code) { codes << code; };
    c.click(kABody);
    c.key(Qt::Key_Delete);
    // Only the label is left, and its link to the freed A is cleared.
    EXPECT_EQ(c.side()->GetItemCount(), 1);
    EXPECT_TRUE(c.card.Selection.isEmpty());
    EXPECT_EQ(c.side()->CurrentItem, nullptr);
    EXPECT_EQ(label->ValueItem, nullptr);
    EXPECT_EQ(codes, QList<int>({2}));
}

TEST(CardSideInteraction, AClickWhoseHandlerFreesTheCardEndsCleanly)
{
    QWidget host;
    auto card = std::make_unique<TECard>(nullptr, 0);
    // The card is read-only, and the click handler frees the whole card from inside the click it
    // reports.
    card->SetReadOnly(true);
    card->SetHostPanel(&host);
    card->OnItemClick = [&](QObject *, bool) { card.reset(); };
    cardtest::addSides(*card, 1);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, quillet::test::kEventWaitMs));
    // The QPointer becomes null once the side's window is destroyed.
    QPointer<QWidget> view = card->Sides[0]->Window();
    QTest::mouseClick(view, Qt::LeftButton, {}, {30, 30});
    EXPECT_EQ(card, nullptr);
    // The view goes away only when deferred deletions are delivered, so it is scheduled for
    // deletion rather than deleted inside the click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}
