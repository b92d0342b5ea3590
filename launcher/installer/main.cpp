// Entry of the installer the setup launcher carries: installs the client from the folder it runs
// in (the unpacked archive) for the user who runs it, in a window when there is a display, and
// prints one line either way for whoever started it from a terminal.
#include "launcher/installer/uInstallClient.h"
#include "launcher/installer/uInstallWindow.h"
#include "launcher/uChineseTexts.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

using quillet::installer::InstallResult;

namespace
{

// Without any of these Qt could not show a window and would end the program: it installs
// without one.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void report(const InstallResult &result)
{
    if (result.installed)
        std::printf("install: Quillet is installed in %s\n",
                    QFile::encodeName(result.folder).constData());
    else
        std::fprintf(stderr, "install: %s\n", result.why.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        QCoreApplication app(argc, argv);
        const InstallResult result =
            quillet::installer::installClient(QCoreApplication::applicationDirPath());
        report(result);
        return result.installed ? 0 : 1;
    }
    QApplication app(argc, argv);
    quillet::launcher::useChineseLocale();
    quillet::installer::InstallWindow window(QCoreApplication::applicationDirPath());
    QObject::connect(&window, &quillet::installer::InstallWindow::installFinished, &report);
    window.start();
    window.exec();
    return window.result().installed ? 0 : 1;
}
