// Entry of the setup launcher: one window that writes and starts the client's installer and
// writes the client's default configuration, then ends.
#include "launcher/uLauncherApp.h"
#include "platform/DesktopStart.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <exception>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Without a display there is no window for anything, not even the refusal of root.
    const auto app =
        quillet::platform::makeDesktopApplication<QApplication>(argc, argv, "quillet_org_setup");
    // Qt kept told where the window manager puts each window.
    const quillet::platform::WindowPlaces windowPlaces(*app);
    try {
        return quillet::launcher::runLauncher(::geteuid());
    } catch (const std::exception &e) {
        quillet::launcher::showMessage(nullptr, QString::fromLocal8Bit(e.what()),
                                       quillet::launcher::failureCaption());
    }
    return 1;
}
