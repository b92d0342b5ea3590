// Entry of the client: the data modules and the two windows in a fixed order, the close-request
// listener, then the message loop until the program ends.
#include "core/Ulog.h"
#include "core/uFontManager.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "core/udm_transfer.h"
#include "platform/Database.h"
#include "resources/resources_init.h"
#include "shell/uApplication.h"
#include "shell/uCloseListener.h"
#include "shell/uShellApp.h"
#include "shell/ufrmLogin.h"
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

// The font table and the list of installed fonts it knows; a failure leaves the list empty.
void openFontStore(quillet::platform::Database &fontDb)
{
    QString error;
    if (!fontDb.open(DataDir + QStringLiteral("font.mdb"), {QStringLiteral("tblfont")}, &error)) {
        WriteLog(QStringLiteral("font.mdb: ") + error);
        return;
    }
    SetFontStore(&fontDb, DataDir);
    try {
        ListInstalledFonts(KnownFonts);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("font.mdb: ") + QString::fromLocal8Bit(e.what()));
    }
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
    quillet::platform::Database fontDb;
    openFontStore(fontDb);

    auto library = std::make_unique<Tdm_com>();
    dm_com = library.get();
    if (!library->IsOpen()) {
        WriteLog(QStringLiteral("mp.mdb: ") + library->OpenError());
        messageBox(nullptr, QString::fromUtf8(kLocalDbMissingText), QStringLiteral("提示"),
                   MsgIcon::Warning);
        return 0;
    }

    // The main window comes first: closing it ends the program, and the login shows it.
    TfrmMainClient mainWindow;
    frmMainClient = &mainWindow;
    quillet::shell::setMainWindow(&mainWindow);
    TfrmLogin login(nullptr, true);

    // The listener ends (and is joined) before the windows go.
    std::unique_ptr<TCloseListener> listener = StartCloseListener(&mainWindow);
    const int rc = app.exec();
    listener.reset();
    SetFontStore(nullptr, DataDir);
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
