// Entry of the client: the data modules and the two windows in a fixed order, the close-request
// listener, then the message loop until the program ends.
#include "core/uUiServices.h"
#include "resources/resources_init.h"
#include "shell/uApplication.h"
#include "shell/uClientProgram.h"

#include <exception>

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    // The windows end the program themselves; hiding the login window must not.
    app.setQuitOnLastWindowClosed(false);
    quillet_resources_init();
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
