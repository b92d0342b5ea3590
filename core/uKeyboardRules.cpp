#include "core/uKeyboardRules.h"

#include "platform/KeyboardFocus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace quillet::ui
{

namespace
{

// The window a window stands over: its parent's window (null for a window of its own).
QWidget *ownerOf(const QWidget *window)
{
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

// `window` stands over `owner`, directly or through windows between.
bool standsOver(const QWidget *window, const QWidget *owner)
{
    for (const QWidget *w = ownerOf(window); w; w = ownerOf(w)) {
        if (w == owner)
            return true;
    }
    return false;
}

// A window that takes the keyboard when it is shown: not a menu, tool tip or splash screen.
bool takesKeyboard(const QWidget *widget)
{
    if (!widget->isWindow() || widget->testAttribute(Qt::WA_ShowWithoutActivating) ||
        widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// The top-level widget whose window `window` is.
QWidget *widgetOf(const QWindow *window)
{
    if (!window)
        return nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

// A multi-line field the user can type in.
bool editableMemo(QObject *object)
{
    if (const auto *memo = qobject_cast<QPlainTextEdit *>(object))
        return !memo->isReadOnly();
    if (const auto *memo = qobject_cast<QTextEdit *>(object))
        return !memo->isReadOnly();
    return false;
}

} // namespace

KeyboardRules::KeyboardRules(QCoreApplication &app, std::function<platform::KeyboardPlace()> place)
    : app_(app), place_(std::move(place))
{
    app_.installEventFilter(this);
}

KeyboardRules::~KeyboardRules()
{
    app_.removeEventFilter(this);
}

bool KeyboardRules::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // An auto-default button becomes the default when it gets the focus, and stays it after,
        // and a dialog that names none makes its first one the default as it is shown.
        if (auto *button = qobject_cast<QPushButton *>(watched))
            button->setAutoDefault(false);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(watched))
            plain->setTabChangesFocus(true);
        else if (auto *rich = qobject_cast<QTextEdit *>(watched))
            rich->setTabChangesFocus(true);
        return false;
    case QEvent::KeyPress:
        return enter(watched, event) || controlTab(watched, event);
    case QEvent::WindowActivate:
        if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
            keyboard_ = window;
        return false;
    case QEvent::WindowDeactivate:
        // Qt takes the keyboard from a window as it hides it (the window manager hands it on
        // later, if at all): that window had it as it closed. A window still shown lost it to
        // another program, or to a window of this one that says so next.
        if (auto *window = qobject_cast<QWidget *>(watched);
            window && window == keyboard_ && !window->testAttribute(Qt::WA_WState_Hidden)) {
            keyboard_ = nullptr;
            // To no window of the program: the window manager may have moved it away and back
            // in a way Qt misses (see keyboardPlace); it is asked where it is.
            if (!QApplication::activeWindow() && !checkPosted_) {
                checkPosted_ = true;
                QMetaObject::invokeMethod(this, &KeyboardRules::checkKeyboardLost,
                                          Qt::QueuedConnection);
            }
        }
        return false;
    case QEvent::Show:
        if (auto *window = qobject_cast<QWidget *>(watched); window && takesKeyboard(window)) {
            lastShown_ = window;
            ++shownSince_;
        }
        return false;
    case QEvent::Hide:
        // A spontaneous hide is the window system's (minimised), not a window closing.
        if (auto *window = qobject_cast<QWidget *>(watched);
            window && !event->spontaneous() && takesKeyboard(window) && ownerOf(window))
            closed(window);
        return false;
    default:
        return false;
    }
}

bool KeyboardRules::enter(QObject *watched, QEvent *event)
{
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (auto *button = qobject_cast<QPushButton *>(watched)) {
        button->click();
        return true;
    }
    // An editable list's own field has had the key (and taken the text) when it comes on to the
    // list; with the list closed, the list would keep it from the dialog.
    const auto *list = qobject_cast<QComboBox *>(watched);
    const bool closedEditableList = list && list->isEditable() && !list->view()->isVisible();
    if (closedEditableList || qobject_cast<QAbstractButton *>(watched) ||
        qobject_cast<QGroupBox *>(watched)) {
        // Left unaccepted, the key goes on to the parents and the dialog's default.
        event->ignore();
        return true;
    }
    return false;
}

bool KeyboardRules::controlTab(QObject *watched, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier ||
        !editableMemo(watched))
        return false;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(watched))
        memo->insertPlainText(QStringLiteral("\t"));
    else
        static_cast<QTextEdit *>(watched)->insertPlainText(QStringLiteral("\t"));
    return true;
}

void KeyboardRules::closed(QWidget *window)
{
    // Only when the keyboard is the program's, in this window or one that it stands over or
    // that stands over it, or in no window: a window closing elsewhere takes nothing from the
    // one in use.
    const auto related = [window](const QWidget *active) {
        return active &&
               (active == window || standsOver(window, active) || standsOver(active, window));
    };
    if (!related(keyboard_)) {
        // A shown window of the program that has it keeps it.
        if (keyboard_ && keyboard_->isVisible())
            return;
        // Qt may not know where it is (see keyboardPlace): one that had it has closed, and the
        // window manager has yet to hand it on, or handed it to no window.
        const platform::KeyboardPlace place = place_();
        if (!place.inNoWindow && !related(widgetOf(place.window)))
            return;
    }
    owner_ = ownerOf(window);
    shownSince_ = 0;
    // On the next turn, once whoever closed it has gone on: a window closing right after (the
    // dialog behind its wait window) hands on the keyboard once, to the window under both.
    if (!handBackPosted_) {
        handBackPosted_ = true;
        QMetaObject::invokeMethod(this, &KeyboardRules::giveKeyboardBack, Qt::QueuedConnection);
    }
}

void KeyboardRules::checkKeyboardLost()
{
    checkPosted_ = false;
    if (QApplication::activeWindow())
        return;
    // Still in a shown window of the program: asking for it again tells Qt.
    QWidget *window = widgetOf(place_().window);
    if (window && window->isVisible())
        window->activateWindow();
}

void KeyboardRules::giveKeyboardBack()
{
    handBackPosted_ = false;
    QWidget *target = owner_;
    owner_ = nullptr;
    // The window that had it as it closed has it no more; the one that gets it says so.
    if (keyboard_ && !keyboard_->isVisible())
        keyboard_ = nullptr;
    // A window shown since (a message box, the next dialog) has the keyboard.
    if (shownSince_ > 0 && lastShown_ && lastShown_->isVisible())
        return;
    while (target && !target->isVisible())
        target = ownerOf(target);
    if (!target)
        return;
    // A window under a modal one has it only through that one.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != target && !standsOver(target, modal))
        target = modal;
    // The window manager hands it over; Qt then puts the focus back on the widget that had it.
    target->activateWindow();
}

} // namespace quillet::ui
