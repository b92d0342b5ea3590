#pragma once
// The keyboard alike on every desktop, as a Windows user has it: what Enter presses, Tab in a
// multi-line field, and where the keyboard goes when a dialog or wait window closes.
#include "platform/KeyboardFocus.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QCoreApplication;
class QWidget;

namespace quillet::ui
{

// A program makes one with its application object; while it lives:
// - Enter (Return or the keypad's Enter) on a focused push button presses that button; anywhere
//   else it presses the default button the window's code named (setDefault), and nothing where
//   it named none. Qt makes no push button the default by itself (the first of a dialog, or the
//   one with the focus), and a tick box, radio button or group box never takes Enter (GNOME's
//   theme has them take it as Space). In an editable drop-down list Enter is what it is in a line
//   field; an open list still takes it to choose its item.
// - Tab and Shift+Tab move the focus on from a multi-line field; Ctrl+Tab types a tab there.
// - When a dialog or wait window closes while the program has the keyboard, the window it stood
//   over gets it back (the window manager may hand it to no window when two close at once), with
//   the focus where that window had it. Where Qt lost track of the keyboard, `place` says where
//   the window system has it; a window Qt says lost it while the window system keeps it there
//   is asked for again.
class KeyboardRules final : public QObject
{
  public:
    explicit KeyboardRules(QCoreApplication &app, std::function<platform::KeyboardPlace()> place =
                                                      platform::keyboardPlace);
    ~KeyboardRules() override;
    KeyboardRules(const KeyboardRules &) = delete;
    KeyboardRules &operator=(const KeyboardRules &) = delete;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool enter(QObject *watched, QEvent *event);
    bool controlTab(QObject *watched, QEvent *event);
    void closed(QWidget *window);
    void giveKeyboardBack();
    void checkKeyboardLost();

    QCoreApplication &app_;
    std::function<platform::KeyboardPlace()> place_;
    QPointer<QWidget> keyboard_;  // the window that has the keyboard, or had it as it closed
    QPointer<QWidget> owner_;     // gets the keyboard back on the next turn of the event loop
    QPointer<QWidget> lastShown_; // the window shown last
    unsigned shownSince_ = 0;     // windows shown since owner_ was chosen
    bool handBackPosted_ = false;
    bool checkPosted_ = false;
};

} // namespace quillet::ui
