#include "shell/uMainServices.h"

#include <QCoreApplication>
#include <QMetaObject>

TMainClientServices &MainClientServices()
{
    static TMainClientServices services;
    return services;
}

void TerminateClient()
{
    if (const auto &terminate = MainClientServices().terminate) {
        terminate();
        return;
    }
    // exit() ends the main loop and every modal loop inside it; the queued call covers an end
    // asked for before the main loop runs.
    QCoreApplication::exit(0);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
