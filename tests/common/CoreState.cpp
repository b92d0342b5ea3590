// The core's process-wide state, put back after every test (QuilletTest): the log switch, the
// known fonts, this run's login pair, the last result code, the data folder, the service
// addresses and the folders the file dialogs were left in. Built into every test program that links
// the core.
#include "common/TestEnv.h"
#include "core/Ulog.h"
#include "core/uFontManager.h"
#include "core/uLoginMethod.h"
#include "core/uMethodBase.h"
#include "core/uUiServices.h"
#include "core/udm.h"

namespace
{

quillet::test::StateRestore saveCoreState()
{
    return [printLog = PrintLog, fonts = KnownFonts, fontMap = KnownFontMap, login = SessionLogin(),
            code = LastResultCode.load(), dataDir = DataDir, server = ServerUrl,
            exhibition = ExhibitionUrl, folders = quillet::ui::fileDialogFolders()] {
        PrintLog = printLog;
        KnownFonts = fonts;
        KnownFontMap = fontMap;
        if (login)
            SetSessionLogin(login->first, login->second);
        else
            ClearSessionLogin();
        LastResultCode = code;
        DataDir = dataDir;
        ServerUrl = server;
        ExhibitionUrl = exhibition;
        quillet::ui::fileDialogFolders() = folders;
    };
}

const bool registered = quillet::test::registerProcessState(&saveCoreState);

} // namespace
