// Entry of the client: the data modules and the two windows in a fixed order, the close-request
// listener, then the message loop until the program ends. The pages behind the main window's tabs
// are registered here, the one place where the shell reaches into the page libraries.
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt/ufmTempManage.h"
#include "community/ufmGroup.h"
#include "community/ufrmExportData.h"
#include "core/uUiServices.h"
#include "resources/resources_init.h"
#include "shell/uApplication.h"
#include "shell/uClientProgram.h"
#include "shell/uPageFactory.h"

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
    TGroupPageWindows groupWindows;
    groupWindows.exportMembers = OpenExportData;
    SetGroupPageWindows(std::move(groupWindows));
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    // The windows end the program themselves; hiding the login window must not.
    app.setQuitOnLastWindowClosed(false);
    quillet_resources_init();
    registerPages();
    try {
        TClientProgram program;
        if (!program.Started())
            return 0;
        return app.exec();
    } catch (const std::exception &e) {
        quillet::ui::messageBox(nullptr, QString::fromLocal8Bit(e.what()), QString(),
                                quillet::ui::MsgIcon::Error);
    } catch (...) {
        quillet::ui::messageBox(nullptr, QString(), QString(), quillet::ui::MsgIcon::Error);
    }
    return 0;
}
