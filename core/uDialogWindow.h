#pragma once
// How the client's dialogs and message boxes stand on the desktop: each is a dialog of the window
// that asked for it, opens centred on that window, has no minimise or maximise button, and is
// wide enough for the caption the window manager shows.
#include <QString>
#include <Qt>
#include <initializer_list>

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
