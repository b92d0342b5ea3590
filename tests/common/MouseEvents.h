#pragma once
// Mouse events sent straight to a widget, as the window system delivers them: for the title-bar
// drags, whose filters read the point on the screen and the buttons held during a move, which
// QTest's mouse functions do not set.
#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <vector>

namespace quillet::test
{

// A press, move or release of `button` at `local` in the widget and `global` on the screen. A
// press and a move hold the button, a release holds none; a move names no button of its own, so
// a move of Qt::NoButton is the pointer going by with no button held.
inline void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, QPointF local,
                      QPointF global)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

// The same at a point on the screen, where Qt believes the widget is.
inline void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, QPoint global)
{
    sendMouse(widget, type, button, widget->mapFromGlobal(QPointF(global)), QPointF(global));
}

// `button` pressed at `from`, held through every point of `path` and let go at its last one (at
// `from` when the path is empty): a drag, or a press that trembles within the drag distance.
inline void drag(QWidget *widget, Qt::MouseButton button, QPoint from,
                 const std::vector<QPoint> &path)
{
    sendMouse(widget, QEvent::MouseButtonPress, button, from);
    for (const QPoint &at : path)
        sendMouse(widget, QEvent::MouseMove, button, at);
    sendMouse(widget, QEvent::MouseButtonRelease, button, path.empty() ? from : path.back());
}

// `count` points in a line from `from`, each `step` past the one before (`from` itself left out).
inline std::vector<QPoint> steps(QPoint from, QPoint step, int count)
{
    std::vector<QPoint> path;
    for (int i = 1; i <= count; ++i)
        path.push_back(from + i * step);
    return path;
}

// A left click at `at` on the screen.
inline void leftClick(QWidget *widget, QPoint at)
{
    drag(widget, Qt::LeftButton, at, {});
}

// A left click at `at`, after which the pointer wanders on to `to` with no button held: a tap on
// a touchpad with the finger going on.
inline void clickThenWander(QWidget *widget, QPoint at, QPoint to)
{
    leftClick(widget, at);
    sendMouse(widget, QEvent::MouseMove, Qt::NoButton, to);
}

} // namespace quillet::test
