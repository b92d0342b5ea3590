// The centring every window uses: centred on its area with its frame, inside the desk, and placed
// by its own corner while the window manager has not framed it yet.
#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

using quillet::platform::centredPosition;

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
