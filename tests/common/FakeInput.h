#pragma once
// Keys and the pointer through an X server's XTEST extension, as a person's hands: shared by the
// desks of the tests (X11Desk, and WestonDesk for the X server weston draws in). Programs that
// include this link xcb and xcb-xtest.
#include <QPoint>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace quillet::test
{

// The key that gives `keysym` on the server's keyboard (X11's keysyms: a letter is its own); 0
// when none does.
inline uint8_t keycodeOf(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr),
        &std::free);
    if (!map)
        return 0;
    const xcb_keysym_t *given = xcb_get_keyboard_mapping_keysyms(map.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
    const auto at = std::find(given, given + length, keysym) - given;
    return at == length ? 0
                        : static_cast<uint8_t>(setup->min_keycode + at / map->keysyms_per_keycode);
}

// A key or button pressed or let go, or the pointer moved to `at` on `root` (for
// XCB_MOTION_NOTIFY), as the user's own.
inline void fakeInput(xcb_connection_t *connection, xcb_window_t root, uint8_t type, uint8_t detail,
                      QPoint at)
{
    xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? root : XCB_NONE, static_cast<int16_t>(at.x()),
                        static_cast<int16_t>(at.y()), 0);
}

} // namespace quillet::test
