#pragma once
// The desktops the client answers Enter alike on: GNOME (with Qt's GTK theme, which GNOME's
// desktop loads), KDE, and none. Qt takes a desktop's theme from its name on a display (xcb):
// its button order (GNOME's puts 否 before 是) and the keys that press a focused button (GNOME's
// has Enter among them). Each of the entries enter_on_gnome_*, enter_on_kde_* and
// enter_without_a_desktop_* (one per program) brings one (QUILLET_TEST_DESKTOP: GNOME, KDE or
// empty, which the tests' main turns into the desktop's name) on a display of its own and runs
// the tests that start with EnterOnADesktop or OnADesktop; every other entry skips them.
// Programs that include this link xcb and xcb-xtest.
#include "common/X11Desk.h"
#include "core/uUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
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

// The desktop the entry brings: "GNOME", "KDE", "" for none; nothing outside those entries.
inline std::optional<QString> entryDesktop()
{
    if (!qEnvironmentVariableIsSet("QUILLET_TEST_DESKTOP"))
        return std::nullopt;
    return qEnvironmentVariable("QUILLET_TEST_DESKTOP");
}

inline bool onGnomeEntry()
{
    return entryDesktop() == QStringLiteral("GNOME");
}

// Qt loaded its GTK theme (the gtk3 platform theme), as it does on GNOME's desktop where the
// theme is installed.
inline bool gtkThemeLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/platformthemes/libqgtk3.so");
}

// Fails unless Qt really took the settings of the entry's desktop, so that no test of it can
// pass on another desktop's.
inline void expectDesktopSettings()
{
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"))
        << "a desktop's theme is taken on a display only";
    const QString desktop = entryDesktop().value_or(QString());
    const auto layout = QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout);
    const std::string told =
        "XDG_CURRENT_DESKTOP=" + qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString() +
        ", KDE_SESSION_VERSION=" + qEnvironmentVariable("KDE_SESSION_VERSION").toStdString();
    if (desktop == QLatin1String("GNOME")) {
        ASSERT_TRUE(gtkThemeLoaded())
            << "Qt did not load its GTK theme, the gtk3 platform theme that GNOME's desktop "
               "loads (package qt6-gtk-platformtheme; "
            << told << ")";
        ASSERT_EQ(layout, QDialogButtonBox::GnomeLayout) << "Qt did not take GNOME's theme";
    } else if (desktop == QLatin1String("KDE")) {
        ASSERT_EQ(layout, QDialogButtonBox::KdeLayout)
            << "Qt did not take KDE's theme (" << told << ")";
    } else {
        ASSERT_TRUE(desktop.isEmpty()) << "no entry brings the desktop " << desktop.toStdString();
        ASSERT_EQ(layout, QDialogButtonBox::WinLayout)
            << "Qt took a desktop's theme where none runs (" << told << ")";
    }
}

#define QUILLET_SKIP_UNLESS_ON_A_DESKTOP()                                                         \
    do {                                                                                           \
        if (!quillet::test::entryDesktop())                                                        \
            GTEST_SKIP() << "runs in the entries that bring a desktop";                            \
        ASSERT_NO_FATAL_FAILURE(quillet::test::expectDesktopSettings());                           \
    } while (false)

#define QUILLET_SKIP_UNLESS_ON_GNOME()                                                             \
    do {                                                                                           \
        if (!quillet::test::onGnomeEntry())                                                        \
            GTEST_SKIP() << "runs in the entry that brings GNOME's desktop";                       \
        ASSERT_NO_FATAL_FAILURE(quillet::test::expectDesktopSettings());                           \
    } while (false)

// Presses the key (a keysym: Return, the keypad's Enter, F4...) in `window` as a user does: once
// the window has the keyboard (the X server's focus and Qt's active window), with the focus on
// `focus` when one is given, through the X server; returns once Qt has handled the key. False,
// and a failure saying what it saw, when the window went or never had the keyboard or the focus.
inline bool pressKeyIn(QWidget *window, QWidget *focus, xcb_keysym_t key)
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
    if (focus) {
        focus->setFocus(Qt::TabFocusReason);
        if (QApplication::focusWidget() != focus) {
            ADD_FAILURE() << "the focus did not go to " << focus->metaObject()->className() << " "
                          << focus->objectName().toStdString();
            return false;
        }
    }
    if (!desk.pressKey(key)) {
        ADD_FAILURE() << "no key of the display gives the keysym 0x" << std::hex << key;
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

// Enter (Return, or `key`: the keypad's Enter) pressed in `window` as pressKeyIn does.
inline bool pressEnterIn(QWidget *window, QWidget *focus = nullptr,
                         xcb_keysym_t key = keysym::Return)
{
    return pressKeyIn(window, focus, key);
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
