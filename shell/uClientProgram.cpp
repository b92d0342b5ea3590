/*
 * Builds the client's data modules and windows in order, and publishes each one through a global
 * pointer as soon as it is made. Teardown runs in reverse and clears only the globals that still
 * point at this object's own members. Construction stops early, leaving Started() false, when the
 * data module cannot be made or the local library is not open.
 */
#include "shell/uClientProgram.h"

#include "card/udmOther.h"
#include "core/Ulog.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "shell/uShellApp.h"
#include "shell/ufrmLogin.h"
#include "shell/ufrmMainClient.h"

using namespace quillet::ui;

// The listener is made in the initialiser, before anything that can fail, so its semaphore already
// holds any signal sent during start-up.
TClientProgram::TClientProgram(const std::string &closeEventName)
    : listener_(std::make_unique<TCloseListener>(closeEventName))
{
    try {
        data_ = std::make_unique<Tdm>();
    } catch (const TdmCreateError &e) {
        messageBox(nullptr, e.message(), QString(), MsgIcon::Error);
        // Returning here leaves started_ false; main then exits without running the message loop.
        return;
    }
    dm = data_.get();

    library_ = std::make_unique<Tdm_com>();
    dm_com = library_.get();
    if (!library_->IsOpen()) {
        WriteLog(QStringLiteral("mp.mdb: ") + library_->OpenError());
        messageBox(nullptr, QString::fromUtf8(kLocalDbMissingText), QStringLiteral("提示"),
                   MsgIcon::Warning);
        return;
    }
    other_ = std::make_unique<TdmOther>();
    dmOther = other_.get();

    // The main window comes first: closing it ends the program, and a login shows it.
    mainWindow_ = std::make_unique<TfrmMainClient>();
    frmMainClient = mainWindow_.get();
    quillet::shell::setMainWindow(mainWindow_.get());
    login_ = std::make_unique<TfrmLogin>(nullptr, true);
    frmLogin = login_.get();
    listener_->Start(mainWindow_.get());
    started_ = true;
}

TClientProgram::~TClientProgram()
{
    // The listener goes first: its thread posts to the main window, so it must be joined before
    // that window is destroyed.
    listener_.reset();
    // Each global is cleared only when it still points here, so a pointer that was replaced
    // elsewhere is kept.
    if (frmLogin == login_.get())
        frmLogin = nullptr;
    login_.reset();
    if (frmMainClient == mainWindow_.get())
        frmMainClient = nullptr;
    quillet::shell::setMainWindow(nullptr);
    mainWindow_.reset();
    other_.reset();
    if (dm_com == library_.get())
        dm_com = nullptr;
    library_.reset();
    if (dm == data_.get())
        dm = nullptr;
}
