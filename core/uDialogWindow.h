#pragma once
// How the client's dialogs and message boxes stand on the desktop: each is a dialog of the window
// that asked for it, opens centred on that window, has no minimise or maximise button, is wide
// enough for the caption the window manager shows, and answers Enter alike on every desktop.
#include <QObject>
#include <QString>
#include <Qt>
#include <initializer_list>

class QCoreApplication;
class QPushButton;
class QWidget;

namespace quillet::ui
{

// The window a dialog asked for from `requested` belongs to: requested's top-level window while
// it is shown, else the active window, else requested's top-level window (null for none).
QWidget *dialogOwner(QWidget *requested);

// A system title bar with a close button only: no minimise, maximise or help button.
inline constexpr Qt::WindowFlags kDialogTitleBarFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
void useDialogTitleBar(QWidget *window);

// A button that deletes or refuses is never pressed by Enter unless it has the focus: it is not
// the default button and does not become it when it has the focus.
void neverDefault(QPushButton *button);

// Enter (Return or the keypad's Enter) alike on every desktop, as on Windows, GNOME and KDE: on
// a focused push button it presses that button; anywhere else it presses the default button the
// window's code named (setDefault), and nothing where it named none. While it lives, Qt makes no
// push button the default by itself (the first of a dialog, or the one with the focus), and a
// tick box, radio button or group box never takes Enter (GNOME's theme has them take it as
// Space). A program makes one with its application object.
class EnterKeyRule final : public QObject
{
  public:
    explicit EnterKeyRule(QCoreApplication &app);
    ~EnterKeyRule() override;
    EnterKeyRule(const EnterKeyRule &) = delete;
    EnterKeyRule &operator=(const EnterKeyRule &) = delete;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QCoreApplication &app_;
};

// The caption the window manager shows for the window: its title with the program's display
// name after it (the display name alone for an empty title), as Qt hands it over.
QString shownCaption(const QWidget *window);

// The narrowest width at which the window manager can show the whole caption beside its buttons.
int widthForCaption(const QWidget *window);

// Asks the window manager, without waiting, what frames it puts around windows of these kinds
// (window flags), fixed and free in size, so that the first of each stands centred too; kinds
// framed alike are asked about once. A program calls it once, right after it made its
// platform::WindowPlaces, with the kinds of dialog, message box and wait window it opens.
void askDialogFrames(std::initializer_list<Qt::WindowFlags> kinds);

} // namespace quillet::ui

// Places a window when it is first shown, once it has taken its final size: centred on its
// owner's window (onOwner) or on the screen, kept inside the screen's work area. A later call
// changes where; a window its caller moved before showing stays where it was put.
void CentreWhenFirstShown(QWidget *window, bool onOwner);
