// The centring every window uses: centred on its area with its frame, inside the desk, placed by
// its own corner; the frame it is centred with.
#include "platform/WindowFrames.h"

#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using quillet::platform::centredPosition;

namespace
{

TEST(CentredPosition, CentresTheFramedWindowOnItsAreaInsideTheDesk)
{
    const QRectF desk(0, 0, 1280, 800);
    const QRectF owner(200, 100, 600, 400);
    const QMarginsF none;
    const QMarginsF openbox(1, 20, 1, 1); // left, title bar, right, bottom
    // openbox's 1, 1, 32, 1 device pixels at a ratio of 2.
    const QMarginsF halves(0.5, 16, 0.5, 0.5);
    // icewm's 5, 5, 24, 5 at a ratio of 1.25.
    const QMarginsF fifths(4, 19.2, 4, 4);
    const struct {
        const char *what;
        QRectF area;
        QRectF desk;
        QSize size;
        QMarginsF frame;
        QPoint expected; // the window's own corner
    } cases[] = {
        {"frameless on its owner", owner, desk, {200, 100}, none, {400, 250}},
        {"frameless on the screen", desk, desk, {380, 80}, none, {450, 360}},
        {"framed: the frame goes around it", owner, desk, {198, 79}, openbox, {401, 270}},
        {"odd sizes: a half pixel goes towards the area's corner",
         QRectF(0, 0, 101, 101),
         QRectF(),
         {50, 50},
         none,
         {25, 25}},
        {"larger than its area: the same",
         QRectF(10, 10, 101, 101),
         QRectF(),
         {150, 150},
         none,
         {-14, -14}},
        // 216 high and 232.5 with its frame: its frame's corner at 83.75, the window at 99.75.
        {"half pixels of a frame count whole",
         QRectF(0, 0, 640, 400),
         QRectF(0, 0, 640, 400),
         {560, 216},
         halves,
         {40, 100}},
        {"fifths of a frame count",
         QRectF(0, 0, 1024, 619.2),
         QRectF(0, 0, 1024, 619.2),
         {448, 173},
         fifths,
         {288, 231}},
        {"an owner at a half pixel",
         QRectF(200.5, 100.5, 600, 400),
         desk,
         {200, 100},
         none,
         {400, 250}},
        {"past the right and bottom edges",
         QRectF(1100, 700, 300, 200),
         desk,
         {200, 150},
         none,
         {1080, 650}},
        {"past the left and top edges",
         QRectF(-200, -100, 100, 100),
         desk,
         {200, 150},
         none,
         {0, 0}},
        {"the frame counts at the edge",
         QRectF(1100, 700, 300, 200),
         desk,
         {198, 129},
         openbox,
         {1080 + 1, 650 + 20}},
        {"larger than the desk keeps its corner on it", owner, desk, {1400, 900}, none, {0, 0}},
        {"a desk that does not start at 0,0",
         QRectF(1280, 0, 1024, 768),
         QRectF(1280, 30, 1024, 738),
         {400, 300},
         none,
         {1592, 234}},
        {"no desk: no bounds",
         QRectF(-400, -300, 200, 100),
         QRectF(),
         {100, 50},
         none,
         {-350, -275}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(centredPosition(c.area, c.desk, c.size, c.frame), c.expected);
    }
}

} // namespace

// Which frame a window is centred with, and which frame an owner is counted with: the one Qt
// holds where a window manager can have put it (exactly as expected where that rounds to it), else
// the one expected for the window's kind, none around a window of a kind without one.
TEST(WindowFrames, QtsFrameIsCountedWhereItIsOneAWindowManagerPutsElseTheExpectedOne)
{
    const QRectF desk(0, 0, 1280, 800);
    const QRectF owner(200, 100, 600, 400);
    const QRect window(50, 70, 198, 79);
    const QMargins none;
    const QMargins openbox(1, 20, 1, 5);
    const QMargins icewm(5, 24, 5, 5);
    const QMarginsF halves(0.5, 16, 0.5, 0.5); // 1, 32, 1, 1 at a ratio of 2
    const struct {
        const char *what;
        QMargins held; // what Qt holds around the window
        std::optional<QMarginsF> expected;
        QMarginsF counted;
        QPoint move; // where to move() the window to stand centred on the owner
    } cases[] = {
        // 200x104 with the frame, its corner at 400,248; Qt takes the position as the frame's.
        {"Qt's frame", openbox, icewm.toMarginsF(), openbox.toMarginsF(), {400, 248}},
        {"Qt's frame, nothing expected", openbox, std::nullopt, openbox.toMarginsF(), {400, 248}},
        // Qt's frame is the expected one rounded: 199x95.5 with it, the window at 401,268.25.
        {"Qt's frame rounded from the expected one",
         QMargins(1, 16, 1, 1),
         halves,
         halves,
         {400, 252}},
        // Before the window manager framed it Qt holds none, and moves the window itself.
        {"none held yet: the expected one",
         none,
         openbox.toMarginsF(),
         openbox.toMarginsF(),
         {401, 268}},
        {"none held, none expected", none, std::nullopt, QMarginsF(), {401, 260}},
        {"a frameless window: none", openbox, QMarginsF(), QMarginsF(), {400, 240}},
        {"a frameless window, none held", none, QMarginsF(), QMarginsF(), {401, 260}},
        // Qt can read a frame while the window manager is still building it.
        {"a frame smaller than the window is refused",
         QMargins(0, 0, -98, -29),
         openbox.toMarginsF(),
         openbox.toMarginsF(),
         {401, 268}},
        {"a frame smaller than the window, nothing expected",
         QMargins(-3, 0, 0, 0),
         std::nullopt,
         QMarginsF(),
         {404, 260}},
        {"an outlandish frame is refused",
         QMargins(1, 300, 1, 5),
         icewm.toMarginsF(),
         icewm.toMarginsF(),
         {400, -30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(quillet::platform::frameToCount(c.held, c.expected), c.counted);
        EXPECT_EQ(quillet::platform::centringMove(window, window.marginsAdded(c.held), c.expected,
                                                  owner, desk),
                  c.move);
    }
}

// The frames learnt for kinds of window: a fixed window and a resizable one of the same flags are
// framed apart (a resizable one has a handle); a kind of other flags with a title bar is framed
// as one learnt of its size; one without a title bar is not.
TEST(WindowFrames, AKindIsFramedAsItsOwnOrOneFramedAlike)
{
    using quillet::platform::FrameBook;
    using quillet::platform::kindOf;
    const Qt::WindowFlags titled =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    const Qt::WindowFlags waiting =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint;
    const auto window = [](Qt::WindowFlags flags, bool fixedSize) {
        auto w = std::make_unique<QWindow>();
        w->setFlags(flags);
        w->resize(300, 150);
        w->setMinimumSize(fixedSize ? w->size() : QSize(10, 10));
        w->setMaximumSize(fixedSize ? w->size() : QSize(2000, 2000));
        return kindOf(*w);
    };
    const QMarginsF fixedFrame(1, 20, 1, 1);
    const QMarginsF freeFrame(1, 20, 1, 5.5);

    FrameBook book;
    EXPECT_EQ(book.frameOf(window(titled, false)), std::nullopt) << "nothing learnt yet";
    EXPECT_EQ(book.frameOf(window(Qt::Dialog | Qt::FramelessWindowHint, false)), QMarginsF());
    EXPECT_TRUE(book.knows(window(Qt::Dialog | Qt::FramelessWindowHint, false)));

    book.learn(window(titled, false), freeFrame);
    EXPECT_TRUE(book.knows(window(waiting, false)));
    EXPECT_FALSE(book.knows(window(titled, true))) << "a fixed window may be framed otherwise";
    EXPECT_EQ(book.frameOf(window(titled, true)), freeFrame) << "the best guess until then";

    book.learn(window(titled, true), fixedFrame);
    const struct {
        const char *what;
        Qt::WindowFlags flags;
        bool fixedSize;
        std::optional<QMarginsF> frame;
    } cases[] = {
        {"resizable", titled, false, freeFrame},
        {"fixed", titled, true, fixedFrame},
        {"other buttons, resizable", waiting, false, freeFrame},
        {"other buttons, fixed", waiting, true, fixedFrame},
        {"a plain dialog, fixed", Qt::Dialog, true, fixedFrame},
        {"a plain window, resizable", Qt::Window, false, freeFrame},
        {"frameless", Qt::Dialog | Qt::FramelessWindowHint, true, QMarginsF()},
        {"no title bar", Qt::Dialog | Qt::CustomizeWindowHint, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(book.frameOf(window(c.flags, c.fixedSize)), c.frame);
    }

    // The last word for a kind counts.
    book.learn(window(titled, true), QMarginsF(2, 22, 2, 2));
    EXPECT_EQ(book.frameOf(window(waiting, true)), QMarginsF(2, 22, 2, 2));
    EXPECT_EQ(book.frameOf(window(waiting, false)), freeFrame);
}
