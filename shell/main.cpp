// Entry of the client: the data modules and the two windows in a fixed order, the close-request
// listener, then the message loop until the program ends. The pages behind the main window's tabs
// are registered here, the one place where the shell reaches into the page libraries.
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt/ufmTempManage.h"
#include "community/uGroupMemberImport.h"
#include "community/ufmExhibitions.h"
#include "community/ufmGroup.h"
#include "community/ufmJoinExhibition.h"
#include "community/ufrmExportData.h"
#include "community/ufrmGroupResource.h"
#include "core/uDialogWindow.h"
#include "core/uUiServices.h"
#include "core/ufrmShowInfo.h"
#include "core/ufrmWait.h"
#include "platform/DesktopStart.h"
#include "platform/WindowSystem.h"
#include "resources/resources_init.h"
#include "shell/uApplication.h"
#include "shell/uClientProgram.h"
#include "shell/uPageFactory.h"

#include <QByteArray>
#include <exception>

namespace
{

void registerPages()
{
    RegisterPage(TabTemplate,
                 {[](QWidget *owner) -> TfmBaseP * { return new TfmTempManage(owner); }, {}});
    RegisterPage(TabCard, {[](QWidget *owner) -> TfmBaseP * { return new TfmQuilletMain(owner); },
                           [](TfmBaseP *page) {
                               if (auto *card = qobject_cast<TfmQuilletMain *>(page))
                                   card->ReloadWorkflowMode();
                           }});
    RegisterPage(TabGroup, {[](QWidget *owner) -> TfmBaseP * { return new TfmGroup(owner); }, {}});
    RegisterPage(TabExhibitions,
                 {[](QWidget *owner) -> TfmBaseP * { return new TfmExhibitions(owner); }, {}});
    RegisterPage(TabJoinExhibition,
                 {[](QWidget *owner) -> TfmBaseP * { return new TfmJoinExhibition(owner); }, {}});
}

// The card page's department notices and shares are the group pages' window.
void registerWindows()
{
    SetDeptResourceOpener([](QWidget *owner, tagDEPARTMENT &department, int kind) {
        OpenGroupResource(owner, kind, tagResourceOwner::Of(department));
    });
    TGroupPageWindows groupWindows;
    groupWindows.importMembers = ImportGroupMembers;
    groupWindows.distributeMembers = DistributeGroupMembers;
    groupWindows.exportMembers = OpenExportData;
    SetGroupPageWindows(std::move(groupWindows));
}

} // namespace

int main(int argc, char *argv[])
{
    // A virtual screen shows the client to nobody: only good for seeing that it starts.
    const auto app = quillet::platform::makeDesktopApplication<TApplication>(
        argc, argv, "QuilletClient", "（xvfb-run -a 只用于检查它能否启动）");
    // Qt kept told where the window manager puts each window, and dialogs' frames asked early.
    const quillet::platform::WindowPlaces windowPlaces(*app);
    quillet::ui::askDialogFrames(
        {quillet::ui::kDialogTitleBarFlags, kWaitWindowFlags, kShowInfoFlags});
    // The windows end the program themselves; hiding the login window must not.
    app->setQuitOnLastWindowClosed(false);
    quillet_resources_init();
    registerPages();
    registerWindows();
    // Tests run the program on a close event of their own, so the user's running clients stay.
    const QByteArray eventBase = qgetenv("QUILLET_CLOSE_EVENT");
    try {
        TClientProgram program(
            CloseEventNameForUser(eventBase.isEmpty() ? kCloseEventName : eventBase.toStdString()));
        if (!program.Started())
            return 0;
        return app->exec();
    } catch (const std::exception &e) {
        quillet::ui::messageBox(nullptr, QString::fromLocal8Bit(e.what()), QString(),
                                quillet::ui::MsgIcon::Error);
    } catch (...) {
        quillet::ui::messageBox(nullptr, QString(), QString(), quillet::ui::MsgIcon::Error);
    }
    return 0;
}
