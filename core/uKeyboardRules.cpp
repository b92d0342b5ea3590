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
#include <algorithm>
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

// The window that takes the keyboard from `closing` (null: one already gone), whose owner is
// `owner`: the nearest shown one of `owner` and its owners, or the modal window that one is under
// (a window under a modal one has the keyboard only through it). `closing` and the windows over
// it do not count as modal windows: they may still count so as they go.
QWidget *windowUnder(QWidget *owner, const QWidget *closing)
{
    QWidget *target = owner;
    while (target && !target->isVisible())
        target = ownerOf(target);
    if (!target)
        return nullptr;
    const auto blocks = [&](const QWidget *modal) {
        return modal != closing && modal->isVisible() && modal->isModal() &&
               !standsOver(modal, closing) && modal != target && !standsOver(target, modal) &&
               (modal->windowModality() == Qt::ApplicationModal || standsOver(modal, target));
    };
    QWidget *modal = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The uppermost: one no other stands over.
        if (blocks(w) && (!modal || standsOver(w, modal)))
            modal = w;
    }
    return modal ? modal : target;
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

KeyboardRules::KeyboardRules(QCoreApplication &app, KeyboardWindowSystem system)
    : app_(app), system_(std::move(system)), keyboard_(QApplication::activeWindow()),
      hadKeyboard_(keyboard_ != nullptr)
{
    app_.installEventFilter(this);
    arrivals_ = system_.watchArrivals(
        [this](QWindow *window, platform::Arrival arrival) { return news(window, arrival); });
    // Windows shown before it came are closed under its rules too.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && takesKeyboard(window) && window->windowHandle())
            connect(window->windowHandle(), &QWindow::visibleChanged, this,
                    &KeyboardRules::windowVisibilityChanged, Qt::UniqueConnection);
    }
}

KeyboardRules::~KeyboardRules()
{
    app_.removeEventFilter(this);
    stopAskingForAttention();
    for (const QPointer<QWidget> &window : held_) {
        if (window) {
            window->setAttribute(Qt::WA_DontShowOnScreen, false);
            if (window->isVisible() && window->windowHandle())
                window->windowHandle()->setVisible(true);
        }
    }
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
        if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow()) {
            keyboard_ = window;
            hadKeyboard_ = true;
            inFlight_ = false;
            // On X11 the window system's news says whether the user came (Qt's may be a window
            // manager passing by); elsewhere Qt's, unless the compositor, asked, says it has
            // gone on since.
            if (!held_.empty()) {
                const platform::KeyboardPlace place = system_.place();
                if (!place.known && (!place.asked || place.window))
                    keyboardArrived();
            }
        }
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
            if (!QApplication::activeWindow())
                postCheckKeyboardLost();
        }
        return false;
    case QEvent::Show:
        // A spontaneous show is the window system's (brought back from minimised).
        if (auto *window = qobject_cast<QWidget *>(watched);
            window && !event->spontaneous() && takesKeyboard(window))
            shown(window);
        return false;
    case QEvent::Hide:
        // A spontaneous hide is the window system's (minimised), not a window closing.
        if (auto *window = qobject_cast<QWidget *>(watched);
            window && !event->spontaneous() && takesKeyboard(window)) {
            const auto held = std::find(held_.begin(), held_.end(), window);
            if (held != held_.end()) {
                // It never came on the screen: it had nothing to hand on.
                held_.erase(held);
                window->setAttribute(Qt::WA_DontShowOnScreen, false);
                if (held_.empty())
                    stopAskingForAttention();
            } else if (decided_ == window) {
                decided_ = nullptr;
            } else if (ownerOf(window) && !system_.place().known) {
                closedWithoutWindowSystem(window);
            }
        }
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

void KeyboardRules::shown(QWidget *window)
{
    lastShown_ = window;
    ++shownSince_;
    QWindow *handle = window->windowHandle();
    // Kept off the screen by Qt itself: a file dialog for which the desktop's own chooser shows.
    if (!handle || window->testAttribute(Qt::WA_DontShowOnScreen))
        return;
    // Told before the window goes from the screen (its Hide comes after).
    connect(handle, &QWindow::visibleChanged, this, &KeyboardRules::windowVisibilityChanged,
            Qt::UniqueConnection);
    if (!ownerOf(window) || !hadKeyboard_ || inFlight_)
        return;
    // The user went to another program or the desktop, or minimised the program: the window
    // waits off the screen (Qt has it shown, modal where it is) until they come back.
    if (elsewhere(system_.place()))
        hold(window);
}

bool KeyboardRules::elsewhere(const platform::KeyboardPlace &place) const
{
    if (place.known)
        return !place.program();
    // The compositor's word, where it was asked: Qt's comes late after this thread was busy (in a
    // call to the service while the user went to another program). No window of the program has
    // it, and none went from the screen with it (the compositor has yet to give it to the next).
    if (place.asked)
        return !place.window && !place.wentWithIt;
    // Qt's word: no window of the program active, and none had the keyboard as it closed (the
    // window system has yet to give it to the next).
    const bool closedWithIt = keyboard_ && !keyboard_->isVisible();
    return place.qtHears && !place.window && !closedWithIt;
}

void KeyboardRules::hold(QWidget *window)
{
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    held_.emplace_back(window);
    // The desktop shows that the program wants the user: on its outermost window, the one a task
    // bar shows.
    QWidget *outermost = ownerOf(window);
    while (ownerOf(outermost))
        outermost = ownerOf(outermost);
    if (alerted_ != outermost && outermost->windowHandle()) {
        stopAskingForAttention();
        alerted_ = outermost;
        system_.askForAttention(outermost->windowHandle(), true);
    }
}

void KeyboardRules::stopAskingForAttention()
{
    if (QWidget *alerted = std::exchange(alerted_, nullptr); alerted && alerted->windowHandle())
        system_.askForAttention(alerted->windowHandle(), false);
}

bool KeyboardRules::news(QWindow *window, platform::Arrival arrival)
{
    switch (arrival) {
    case platform::Arrival::Came:
        return keyboardArrivedIn(window);
    case platform::Arrival::Passing:
        return false; // the user on their way elsewhere
    case platform::Arrival::Pressed:
        keyboardArrived();
        return false;
    }
    return false;
}

void KeyboardRules::keyboardArrived()
{
    hadKeyboard_ = true;
    inFlight_ = false;
    // Once whoever heard it has gone on: Qt handles the news after this.
    if (!held_.empty() && !showHeldPosted_) {
        showHeldPosted_ = true;
        QMetaObject::invokeMethod(this, &KeyboardRules::showHeld, Qt::QueuedConnection);
    }
}

bool KeyboardRules::keyboardArrivedIn(QWindow *window)
{
    keyboardArrived();
    // A window under a modal one has the keyboard only through that one, as Qt has it. Qt would
    // ask the window manager to activate the modal window, and a window manager may do that after
    // the user went on (a window switcher passing through, a click elsewhere): passed on here as
    // of the user's last event, the window system refuses it once the user did something since.
    QWidget *widget = widgetOf(window);
    QWidget *modal = widget && widget->isVisible() ? windowUnder(widget, nullptr) : nullptr;
    if (!modal || modal == widget || std::find(held_.begin(), held_.end(), modal) != held_.end())
        return false;
    return system_.moveTo(modal->windowHandle());
}

void KeyboardRules::showHeld()
{
    showHeldPosted_ = false;
    stopAskingForAttention();
    // In the order they came up: a window over another comes after it.
    for (const QPointer<QWidget> &window : std::exchange(held_, {})) {
        if (!window)
            continue;
        window->setAttribute(Qt::WA_DontShowOnScreen, false);
        // Put on the screen as any window is shown (Qt asks for it where it is modal).
        if (window->isVisible() && window->windowHandle())
            window->windowHandle()->setVisible(true);
    }
}

void KeyboardRules::windowVisibilityChanged(bool visible)
{
    if (visible)
        return;
    QWidget *window = widgetOf(qobject_cast<QWindow *>(sender()));
    if (window && takesKeyboard(window))
        closing(window);
}

void KeyboardRules::closing(QWidget *window)
{
    const platform::KeyboardPlace place = system_.place();
    if (!place.known)
        return; // Qt's word decides once it is hidden
    decided_ = window;
    // Only where the program has it, in this window or one over it. Anywhere else (another
    // program, the desktop, a window of the program apart, the window under it already) it stays
    // where it is. In no window it is the program's only while a window of it that had it has
    // gone with none to take it over (the window manager has yet to hand it on): elsewhere, the
    // desktop or a program off X11 has it.
    const QWidget *holder = widgetOf(place.window);
    if (holder && standsOver(window, holder) && QApplication::activeWindow() != holder)
        postCheckKeyboardLost(); // the window under has it, and Qt may not know
    const bool ours = holder ? holder == window || standsOver(holder, window)
                             : place.inNoWindow && (inFlight_ || place.inOtherWindowOfTheProgram);
    if (!place.inNoWindow)
        inFlight_ = false; // a window has it now
    if (!ours) {
        // The window manager is not to take its owner for the window the user goes to next.
        if (ownerOf(window))
            system_.letGoOfOwner(window->windowHandle());
        return;
    }
    // Handed over before the window goes: Qt hears of it from the window system, and makes the
    // window active with the focus where it had it. Not to a window the user cannot see.
    QWidget *target = windowUnder(ownerOf(window), window);
    inFlight_ = !target || !system_.moveTo(target->windowHandle());
}

void KeyboardRules::closedWithoutWindowSystem(QWidget *window)
{
    // Only when the keyboard is the program's, in this window or one that it stands over or
    // that stands over it: a window closing elsewhere takes nothing from the one in use.
    const auto related = [window](const QWidget *active) {
        return active &&
               (active == window || standsOver(window, active) || standsOver(active, window));
    };
    if (!related(keyboard_))
        return;
    owner_ = ownerOf(window);
    shownSince_ = 0;
    // On the next turn, once whoever closed it has gone on: a window closing right after (the
    // dialog behind its wait window) hands on the keyboard once, to the window under both.
    if (!handBackPosted_) {
        handBackPosted_ = true;
        QMetaObject::invokeMethod(this, &KeyboardRules::giveKeyboardBack, Qt::QueuedConnection);
    }
}

void KeyboardRules::postCheckKeyboardLost()
{
    if (checkPosted_)
        return;
    checkPosted_ = true;
    QMetaObject::invokeMethod(this, &KeyboardRules::checkKeyboardLost, Qt::QueuedConnection);
}

void KeyboardRules::checkKeyboardLost()
{
    checkPosted_ = false;
    // Still in a shown window of the program that Qt does not hold active: asking for it again
    // tells Qt. For a window under a modal one Qt asks for the modal window, as it does when it
    // hears of the keyboard in the window under: asked for that one, the window manager would
    // give it the keyboard back, and Qt pass it on again.
    QWidget *window = widgetOf(system_.place().window);
    if (!window || !window->isVisible())
        return;
    QWidget *target = windowUnder(window, nullptr);
    if (target && QApplication::activeWindow() != target)
        target->activateWindow();
}

void KeyboardRules::giveKeyboardBack()
{
    handBackPosted_ = false;
    QWidget *const owner = std::exchange(owner_, nullptr);
    // The window that had it as it closed has it no more; the one that gets it says so.
    if (keyboard_ && !keyboard_->isVisible())
        keyboard_ = nullptr;
    // A window shown since (a message box, the next dialog) has the keyboard.
    if (shownSince_ > 0 && lastShown_ && lastShown_->isVisible())
        return;
    // The window manager hands it over; Qt then puts the focus back on the widget that had it.
    if (QWidget *target = windowUnder(owner, nullptr))
        target->activateWindow();
}

} // namespace quillet::ui
