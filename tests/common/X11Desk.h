#pragma once
// The X server behind the xcb platform, asked and driven directly, as a person at the desk would
// see and use it: where a window really stands, whether a window manager runs, and a pointer that
// moves and clicks through the server (XTEST), so the events come back to Qt as real ones.
// Programs that include this link xcb and xcb-xtest.
#include <QGuiApplication>
#include <QPoint>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace quillet::test
{

class X11Desk
{
  public:
    X11Desk()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        if (const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            connection_ = x11->connection();
        if (connection_)
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }

    // The tests run on the xcb platform (else they skip).
    bool available() const { return connection_ != nullptr; }

    // A window manager holds the screen's manager selection.
    bool windowManagerRuns() const
    {
        const xcb_atom_t selection = atom("WM_S0");
        const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        return owner && owner->owner != XCB_NONE;
    }

    // Where the widget's window shows its contents on the screen, as the server has it.
    QPoint origin(const QWidget *widget) const
    {
        const Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            connection_,
            xcb_translate_coordinates(connection_, static_cast<xcb_window_t>(widget->winId()),
                                      root_, 0, 0),
            nullptr));
        return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    }

    QPoint pointer() const
    {
        const Reply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
        return reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
    }

    void movePointer(QPoint to)
    {
        fake(XCB_MOTION_NOTIFY, 0, to);
        sync();
    }

    // Presses and releases the button (1 left, 3 right) where the pointer is.
    void click(int button)
    {
        fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(button), {});
        fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button), {});
        sync();
    }

  private:
    struct Free {
        void operator()(void *p) const { std::free(p); }
    };
    template <class T> using Reply = std::unique_ptr<T, Free>;

    xcb_atom_t atom(const char *name) const
    {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    void fake(uint8_t type, uint8_t detail, QPoint at)
    {
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE,
                            static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0);
    }

    // The server has handled what was sent before the next question.
    void sync() const
    {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
};

} // namespace quillet::test
