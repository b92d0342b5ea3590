// Entry of the installer the setup launcher carries: installs the client from the folder it runs
// in (the unpacked archive) for the user who runs it, in a window when one can be shown, and
// prints one line either way for whoever started it from a terminal. It always ends: without a
// window when it has installed, with one when the user closes it.
#include "launcher/installer/uInstallClient.h"
#include "launcher/installer/uInstallWindow.h"
#include "platform/Product.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using quillet::installer::InstallResult;

namespace
{

// Run with this alone, the program only starts Qt's windowing, shows a window and ends.
constexpr const char *kProbeArgument = "--quillet-probe-display";
// A display that answers at all has answered long before.
constexpr int kProbeSeconds = 8;
// A window manager that answers says what frame it puts around a window within a moment.
constexpr int kFrameWaitMs = 300;

// Whether Qt can start its windowing and show a window here. Qt ends the program when its
// platform cannot start or cannot make a window (linuxfb without a framebuffer starts, then
// aborts at the first window), and a display that accepts a connection but never answers holds it
// forever, so it is tried in a child process with a time limit. Its messages would only confuse:
// they go nowhere.
bool windowingStarts(const char *program)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *const argv[] = {const_cast<char *>(program), const_cast<char *>(kProbeArgument), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    const timespec pause{0, 20 * 1000 * 1000};
    for (int waited = 0; waited < kProbeSeconds * 50; ++waited) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR)
            return false;
        ::nanosleep(&pause, nullptr);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

// The probe in the child: a small window shown as the installer's own is, then the end.
int probeWindow(int &argc, char **argv)
{
    // A platform that aborts here leaves no core file behind.
    const rlimit noCoreFile{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCoreFile);
    const QApplication probe(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.resize(1, 1);
    window.show();
    QCoreApplication::processEvents();
    return 0;
}

// Platforms that show nobody a window: a window there could never be closed.
bool showsWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int report(const InstallResult &result)
{
    if (result.installed)
        std::printf("install: Quillet is installed in %s\n",
                    QFile::encodeName(result.folder).constData());
    else
        std::fprintf(stderr, "install: %s\n",
                     quillet::installer::escapedText(result.why).toLocal8Bit().constData());
    std::fflush(stdout);
    return result.installed ? 0 : 1;
}

int installWithoutWindow()
{
    return report(quillet::installer::installClient(QCoreApplication::applicationDirPath()));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], kProbeArgument) == 0)
        return probeWindow(argc, argv);
    if (!windowingStarts(argv[0])) {
        const QCoreApplication app(argc, argv);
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
    quillet::platform::whenFrameKnown(*window.windowHandle(), kFrameWaitMs, &window,
                                      [&window] { window.show(); });
    QApplication::exec();
    return code;
}
