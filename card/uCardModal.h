#pragma once
// The card editor's modal dialogs and popup menus run through one hook each, so tests can answer
// them in place of the user. Without a hook, a dialog runs its own event loop and a menu pops up
// at the point and waits for the user's choice.
#include <QPoint>
#include <functional>

class QDialog;
class QMenu;

using TModalRunner = std::function<int(QDialog &dialog)>;
using TMenuRunner = std::function<void(QMenu &menu, const QPoint &screenPos)>;

// Runs the dialog modally; its result (QDialog::Accepted or Rejected).
int ExecModal(QDialog &dialog);
// Pops the menu up at the screen point and returns when it has closed; a chosen entry has fired.
void ExecPopup(QMenu &menu, const QPoint &screenPos);

// Install a hook (an empty one restores the real behaviour); each returns the one installed
// before, so a test can put it back.
TModalRunner SetModalRunner(TModalRunner runner);
TMenuRunner SetMenuRunner(TMenuRunner runner);
