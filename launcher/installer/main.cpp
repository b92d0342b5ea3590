// Entry of the installer the setup launcher carries: installs the client from the folder it runs
// in (the unpacked archive) for the user who runs it, in a window when one can be shown, and
// prints one line either way for whoever started it from a terminal. It always ends: without a
// window when it has installed, with one when the user closes it.
#include "launcher/installer/uDisplayProbe.h"
#include "launcher/installer/uInstallClient.h"
#include "launcher/installer/uInstallWindow.h"
#include "platform/Product.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

using quillet::installer::InstallResult;

namespace
{

// A window manager says what frame it puts around a window, or shows it will not, within a
// moment, and the window shows as soon as it has; the limit is for one that does neither.
constexpr int kFrameWaitMs = 5000;

// Platforms that show nobody a window: a window there could never be closed.
bool showsWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A line for the terminal, whose controls a folder's name must not reach.
void printLine(std::FILE *to, const QString &text)
{
    std::fprintf(to, "install: %s\n",
                 quillet::installer::terminalText(text).toLocal8Bit().constData());
    std::fflush(to);
}

int report(const InstallResult &result)
{
    if (!result.installed) {
        printLine(stderr, result.why);
        return 1;
    }
    printLine(stdout, QStringLiteral("Quillet is installed in ") + result.folder);
    for (const QString &warning : result.warnings)
        printLine(stderr, warning);
    return 0;
}

int installWithoutWindow()
{
    bool told = false;
    return report(quillet::installer::installClient(QCoreApplication::applicationDirPath(), {},
                                                    [&told](const QString &what) {
                                                        if (!told)
                                                            printLine(stderr, what);
                                                        told = true;
                                                        return true;
                                                    }));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], quillet::installer::kProbeArgument) == 0)
        return quillet::installer::probeWindow(argc, argv);
    using quillet::installer::DisplayProbe;
    if (const DisplayProbe probe = quillet::installer::probeDisplay("/proc/self/exe");
        probe != DisplayProbe::Shown) {
        const QCoreApplication app(argc, argv);
        // Said at once where a display was named: the user waits for a window that will not
        // come.
        if (probe == DisplayProbe::Unanswered)
            printLine(stderr, QStringLiteral("显示器没有应答，不打开窗口继续安装。"));
        else if (probe == DisplayProbe::NotShown)
            printLine(stderr, QStringLiteral("无法在显示器上打开窗口，不打开窗口继续安装。"));
        return installWithoutWindow();
    }
    QApplication app(argc, argv);
    if (!showsWindows())
        return installWithoutWindow();
    // Qt kept told where the window manager puts the window.
    const quillet::platform::WindowPlaces windowPlaces(app);
    quillet::platform::useChineseLocale();
    quillet::installer::InstallWindow window(QCoreApplication::applicationDirPath());
    int code = 1;
    QObject::connect(&window, &quillet::installer::InstallWindow::installFinished,
                     [&code](const InstallResult &result) { code = report(result); });
    QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
    window.start();
    // Shown once the window manager said what frame it puts around it, so that it opens centred
    // frame and all, and never moves.
    window.winId();
    quillet::platform::whenFrameSettled(*window.windowHandle(), kFrameWaitMs, &window,
                                        [&window] { window.show(); });
    QApplication::exec();
    return code;
}
