#pragma once
// The launcher's run and its one way of telling the user something: a message box, which tests
// replace with a hook that records what was shown.
#include <QString>
#include <functional>
#include <sys/types.h>

class QWidget;

namespace quillet::launcher
{

// Caption of every message the launcher shows.
QString failureCaption();

using MessageHook =
    std::function<void(QWidget *owner, const QString &text, const QString &caption)>;

// Replaces the message box (an empty hook restores it).
void setMessageHook(MessageHook hook);
void showMessage(QWidget *owner, const QString &text, const QString &caption);

// Shows the window, lets it do its work and returns the program's exit code: 0 when every step
// worked. Qt's own texts follow the Chinese locale from here on. Refuses to run for the superuser
// (the files it writes belong to the user who runs it). Needs a QApplication.
int runLauncher(uid_t effectiveUser);

} // namespace quillet::launcher
