// Entry of the client: the data modules and the two windows in a fixed order, the close-request
// listener, then the message loop until the program ends.
#include "core/Ulog.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "core/udm_transfer.h"
#include "resources/resources_init.h"
#include "shell/uApplication.h"
#include "shell/uCloseListener.h"
#include "shell/uMainServices.h"
#include "shell/ufrmMainClient.h"

#include <exception>
#include <memory>

namespace
{

using namespace quillet::ui;

void showStartError(const QString &message)
{
    messageBox(nullptr, message, QString(), MsgIcon::Error);
}

// What the main window asks of the rest of the client.
void connectMainServices(TdmTransfer &transfer)
{
    TMainClientServices &s = MainClientServices();
    s.loggedIn = [] { return dm_com && dm_com->LoggedIn; };
    s.reachabilityGrade = [&transfer] { return transfer.GetReachabilityGrade(ServerUrl); };
}

int runClient(TApplication &app)
{
    std::unique_ptr<Tdm> data;
    try {
        data = std::make_unique<Tdm>();
    } catch (const TdmCreateError &e) {
        showStartError(e.message());
        return 0;
    }
    dm = data.get();
    TdmTransfer transfer;
    transfer.SetServiceUrls(ServerUrl, ExhibitionUrl);

    auto library = std::make_unique<Tdm_com>();
    dm_com = library.get();
    if (!library->IsOpen()) {
        WriteLog(QStringLiteral("mp.mdb: ") + library->OpenError());
        messageBox(nullptr, QString::fromUtf8(kLocalDbMissingText), QStringLiteral("提示"),
                   MsgIcon::Warning);
        return 0;
    }

    connectMainServices(transfer);
    TfrmMainClient mainWindow;
    frmMainClient = &mainWindow;

    // The listener ends (and is joined) before the windows go.
    std::unique_ptr<TCloseListener> listener = StartCloseListener(&mainWindow);
    const int rc = app.exec();
    listener.reset();
    return rc;
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    // The windows end the program themselves; hiding the login window must not.
    app.setQuitOnLastWindowClosed(false);
    quillet_resources_init();
    try {
        return runClient(app);
    } catch (const std::exception &e) {
        showStartError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showStartError(QString());
    }
    return 0;
}
