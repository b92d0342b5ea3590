#pragma once
// The application object: it catches what an event handler throws, so nothing escapes the
// message loop. Until the main window takes over, exceptions are shown in a message box;
// afterwards the main window's hook logs them.
#include <QApplication>
#include <QString>
#include <functional>

using TExceptionHook = std::function<void(const QString &message)>;

// Replaces the handler of exceptions that reach the message loop; returns the one before.
// An empty hook restores the message box.
TExceptionHook SetApplicationExceptionHook(TExceptionHook hook);
// Passes an exception's message to the hook in place.
void HandleApplicationException(const QString &message);

// Makes Chinese (China) the default locale and loads Qt's own Chinese texts (standard buttons,
// file dialogs, edit menus), so the class library's parts of the user interface speak Chinese
// like the rest. False when the translation file is not installed; the texts then stay English.
bool UseChineseLocale();

// The product's name as the desktop shows it (the installer's menu entry names it so too): the
// window manager shows it after each caption, and alone for an empty one.
QString ProductDisplayName();

class TApplication : public QApplication
{
    Q_OBJECT
  public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
