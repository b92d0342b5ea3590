#pragma once
// GNOME's desktop, for the tests about how the client behaves on it. Qt takes GNOME's theme from
// the desktop's name on a display (xcb): its button order (否 before 是) and Enter pressing a
// button that has the focus. The entry that brings that desktop (QUILLET_TEST_DESKTOP=GNOME, which
// the tests' main turns into the desktop's name, on a display of its own) runs these tests; every
// other entry skips them. Programs that include this link xcb and xcb-xtest.
#include "common/X11Desk.h"
#include "core/uUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

namespace quillet::ui
{

// A failure names the answer.
inline void PrintTo(MsgAnswer answer, std::ostream *out)
{
    constexpr const char *kNames[] = {"Ok", "Cancel", "Yes", "No"};
    *out << kNames[static_cast<int>(answer)];
}

} // namespace quillet::ui

namespace quillet::test
{

inline bool onGnomeEntry()
{
    return qEnvironmentVariable("QUILLET_TEST_DESKTOP") == QLatin1String("GNOME");
}

// In the GNOME entry, fails unless Qt really took GNOME's settings, so that no test of it can
// pass on another desktop's.
inline void expectGnomeSettings()
{
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"))
        << "GNOME's theme is taken on a display only";
    ASSERT_EQ(QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout),
              QDialogButtonBox::GnomeLayout)
        << "Qt did not take GNOME's theme (XDG_CURRENT_DESKTOP="
        << qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString() << ")";
}

#define QUILLET_SKIP_UNLESS_ON_GNOME()                                                             \
    do {                                                                                           \
        if (!quillet::test::onGnomeEntry())                                                        \
            GTEST_SKIP() << "runs in the entry that brings GNOME's desktop";                       \
        ASSERT_NO_FATAL_FAILURE(quillet::test::expectGnomeSettings());                             \
    } while (false)

// Presses Enter in `window` as a user does: once the window has the keyboard (the X server's
// focus and Qt's active window), through the X server; returns once Qt has handled the key.
// False, and a failure saying what it saw, when the window went or never had the keyboard.
inline bool pressEnterIn(QWidget *window)
{
    X11Desk desk;
    if (!desk.available()) {
        ADD_FAILURE() << "Enter is pressed through the X server: no display";
        return false;
    }
    const QPointer<QWidget> alive(window);
    const char *what = window->metaObject()->className();
    const xcb_window_t id = X11Desk::idOf(window);
    const auto hasKeyboard = [&] {
        return alive && desk.focus() == id && QApplication::activeWindow() == alive;
    };
    waitUntil([&] { return hasKeyboard() || !alive || !alive->isVisible(); });
    if (!hasKeyboard()) {
        ADD_FAILURE() << (alive && alive->isVisible() ? "never had the keyboard: "
                                                      : "went before it had the keyboard: ")
                      << what << " (the X server's focus: 0x" << std::hex << desk.focus()
                      << ", the window: 0x" << id << std::dec << ", Qt's active window: "
                      << (QApplication::activeWindow()
                              ? QApplication::activeWindow()->metaObject()->className()
                              : "none")
                      << ")";
        return false;
    }
    constexpr xcb_keysym_t kReturn = 0xff0d;
    if (!desk.pressKey(kReturn)) {
        ADD_FAILURE() << "no key of the display gives Return";
        return false;
    }
    // Qt has handled the key once it has handled an event the server sent after it (Enter may
    // hide the window, but a window is destroyed only after the handler returned).
    if (!desk.caughtUp(id)) {
        ADD_FAILURE() << "Qt did not take the key's events from the X server";
        return false;
    }
    return true;
}

// The texts of the box's buttons from left to right, as the desktop's order laid them out.
inline QString buttonsLeftToRight(const QMessageBox *box)
{
    QList<QAbstractButton *> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (const QAbstractButton *b : buttons)
        texts << b->text();
    return texts.join(u' ');
}

// GNOME's order: 否 left of 是 (false for a box without both).
inline bool noBeforeYes(const QMessageBox *box)
{
    const QAbstractButton *no = box->button(QMessageBox::No);
    const QAbstractButton *yes = box->button(QMessageBox::Yes);
    return no && yes && no->mapToGlobal(QPoint()).x() < yes->mapToGlobal(QPoint()).x();
}

// Answers the modal box with Enter through the X server; a box that Enter left open fails the
// test and is closed, so that whoever showed it goes on.
inline void answerWithEnter(QMessageBox *box)
{
    if (pressEnterIn(box) && box->isVisible())
        ADD_FAILURE() << "Enter left the box open: " << buttonsLeftToRight(box).toStdString();
    if (box->isVisible())
        box->reject();
}

} // namespace quillet::test
