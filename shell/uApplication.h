#pragma once
// The application object: it gives the keyboard the same meaning on every desktop (KeyboardRules)
// and catches what an event handler throws, so nothing escapes the message loop. Until the main
// window takes over, exceptions are shown in a message box; afterwards the main window's hook
// logs them.
#include "core/uKeyboardRules.h"

#include <QApplication>
#include <QString>
#include <functional>

using TExceptionHook = std::function<void(const QString &message)>;

// Replaces the handler of exceptions that reach the message loop; returns the one before.
// An empty hook restores the message box.
TExceptionHook SetApplicationExceptionHook(TExceptionHook hook);
// Passes an exception's message to the hook in place.
void HandleApplicationException(const QString &message);

// platform::useChineseLocale(), plus the names the file dialog's type column gives folders,
// which Qt's Chinese translation lacks. False when Qt's translation file is not installed.
bool UseChineseLocale();

class TApplication : public QApplication
{
    Q_OBJECT
  public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

  private:
    quillet::ui::KeyboardRules keyboard_{*this};
};
