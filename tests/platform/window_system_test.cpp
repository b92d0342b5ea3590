// The centring every window uses: centred on its area with its frame, inside the desk, and placed
// by its own corner while the window manager has not framed it yet; the frame it is centred with.
#include "platform/WindowFrames.h"
#include "platform/WindowSystem.h"

#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using quillet::platform::centredPosition;

// Frames and places in failures as they read.
void PrintTo(const QMargins &m, std::ostream *out)
{
    *out << "left " << m.left() << " top " << m.top() << " right " << m.right() << " bottom "
         << m.bottom();
}
void PrintTo(const QPoint &p, std::ostream *out)
{
    *out << p.x() << "," << p.y();
}

namespace
{

TEST(CentredPosition, CentresTheFramedWindowOnItsAreaInsideTheDesk)
{
    const QRect desk(0, 0, 1280, 800);
    const QRect owner(200, 100, 600, 400);
    const QMargins none;
    const QMargins openbox(1, 20, 1, 1); // left, title bar, right, bottom
    const struct {
        const char *what;
        QRect area;
        QRect desk;
        QSize size;
        QMargins frame;
        bool frameKnown;
        QPoint expected;
    } cases[] = {
        {"frameless on its owner", owner, desk, {200, 100}, none, true, {400, 250}},
        {"frameless on the screen", desk, desk, {380, 80}, none, true, {450, 360}},
        // Before the window manager framed it, Qt puts the window itself where it is moved: the
        // frame goes around it, above and to the left.
        {"frame not yet known", owner, desk, {198, 79}, openbox, false, {401 + 0, 250 + 20}},
        {"frame known", owner, desk, {198, 79}, openbox, true, {400, 250}},
        {"odd sizes round down", QRect(0, 0, 101, 101), QRect(), {50, 50}, none, true, {25, 25}},
        {"past the right and bottom edges",
         QRect(1100, 700, 300, 200),
         desk,
         {200, 150},
         none,
         true,
         {1080, 650}},
        {"past the left and top edges",
         QRect(-200, -100, 100, 100),
         desk,
         {200, 150},
         none,
         true,
         {0, 0}},
        {"the frame counts at the edge",
         QRect(1100, 700, 300, 200),
         desk,
         {198, 129},
         openbox,
         false,
         {1080 + 1, 650 + 20}},
        {"larger than the desk keeps its corner on it",
         owner,
         desk,
         {1400, 900},
         none,
         true,
         {0, 0}},
        {"a desk that does not start at 0,0",
         QRect(1280, 0, 1024, 768),
         QRect(1280, 30, 1024, 738),
         {400, 300},
         none,
         true,
         {1592, 234}},
        {"no desk: no bounds",
         QRect(-400, -300, 200, 100),
         QRect(),
         {100, 50},
         none,
         true,
         {-350, -275}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(centredPosition(c.area, c.desk, c.size, c.frame, c.frameKnown), c.expected);
    }
}

} // namespace

// Which frame a window is centred with, and which frame an owner is counted with: the one Qt
// holds where a window manager can have put it, else the one expected for the window's kind, none
// around a frameless window.
TEST(WindowFrames, QtsFrameIsCountedWhereItIsOneAWindowManagerPutsElseTheExpectedOne)
{
    const QRect desk(0, 0, 1280, 800);
    const QRect owner(200, 100, 600, 400);
    const QRect window(50, 70, 198, 79);
    const QMargins none;
    const QMargins openbox(1, 20, 1, 5);
    const QMargins icewm(5, 24, 5, 5);
    const struct {
        const char *what;
        QMargins held; // what Qt holds around the window
        std::optional<QMargins> expected;
        bool frameless;
        QMargins counted;
        QPoint move; // where to move() the window to stand centred on the owner
    } cases[] = {
        // 200x104 with the frame, its corner at 400,248; Qt takes the position as the frame's.
        {"Qt's frame", openbox, icewm, false, openbox, {400, 248}},
        {"Qt's frame, nothing expected", openbox, std::nullopt, false, openbox, {400, 248}},
        // Before the window manager framed it Qt holds none, and moves the window itself.
        {"none held yet: the expected one", none, openbox, false, openbox, {401, 268}},
        {"none held, none expected", none, std::nullopt, false, none, {401, 260}},
        {"a frameless window: none", openbox, icewm, true, none, {400, 240}},
        {"a frameless window, none held", none, icewm, true, none, {401, 260}},
        // Qt can read a frame while the window manager is still building it.
        {"a frame smaller than the window is refused",
         QMargins(0, 0, -98, -29),
         openbox,
         false,
         openbox,
         {401, 268}},
        {"a frame smaller than the window, nothing expected",
         QMargins(-3, 0, 0, 0),
         std::nullopt,
         false,
         none,
         {404, 260}},
        {"an outlandish frame is refused", QMargins(1, 300, 1, 5), icewm, false, icewm, {400, -30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(quillet::platform::frameToCount(c.held, c.expected, c.frameless), c.counted);
        EXPECT_EQ(quillet::platform::centringMove(window, window.marginsAdded(c.held), c.expected,
                                                  c.frameless, owner, desk),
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
    const QMargins fixedFrame(1, 20, 1, 1);
    const QMargins freeFrame(1, 20, 1, 5);

    FrameBook book;
    EXPECT_EQ(book.frameOf(window(titled, false)), std::nullopt) << "nothing learnt yet";
    EXPECT_EQ(book.frameOf(window(Qt::Dialog | Qt::FramelessWindowHint, false)), QMargins());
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
        std::optional<QMargins> frame;
    } cases[] = {
        {"resizable", titled, false, freeFrame},
        {"fixed", titled, true, fixedFrame},
        {"other buttons, resizable", waiting, false, freeFrame},
        {"other buttons, fixed", waiting, true, fixedFrame},
        {"a plain dialog, fixed", Qt::Dialog, true, fixedFrame},
        {"a plain window, resizable", Qt::Window, false, freeFrame},
        {"frameless", Qt::Dialog | Qt::FramelessWindowHint, true, QMargins()},
        {"no title bar", Qt::Dialog | Qt::CustomizeWindowHint, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(book.frameOf(window(c.flags, c.fixedSize)), c.frame);
    }

    // The last word for a kind counts.
    book.learn(window(titled, true), QMargins(2, 22, 2, 2));
    EXPECT_EQ(book.frameOf(window(waiting, true)), QMargins(2, 22, 2, 2));
    EXPECT_EQ(book.frameOf(window(waiting, false)), freeFrame);
}
