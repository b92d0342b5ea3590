#include "shell/uShellApp.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace quillet::shell
{

namespace
{

QPointer<QWidget> &mainWindowRef()
{
    static QPointer<QWidget> window;
    return window;
}

TerminateHook &terminateHookRef()
{
    static TerminateHook hook;
    return hook;
}

bool terminated = false;

} // namespace

void setMainWindow(QWidget *window)
{
    mainWindowRef() = window;
}

QWidget *mainWindow()
{
    return mainWindowRef().data();
}

void showMainWindow()
{
    if (QWidget *w = mainWindow()) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void terminateApplication()
{
    terminated = true;
    if (const TerminateHook &hook = terminateHookRef()) {
        hook();
        return;
    }
    // exit() ends the main loop and every modal loop nested in it without asking the windows
    // to close; the queued call covers an end asked for before the main loop runs.
    QCoreApplication::exit(0);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool applicationTerminated()
{
    return terminated;
}

TerminateHook setTerminateHook(TerminateHook hook)
{
    return std::exchange(terminateHookRef(), std::move(hook));
}

void resetTermination()
{
    terminated = false;
}

} // namespace quillet::shell
