#pragma once
// Helpers of the shell's widget tests: a private data folder, scripted main-window services and
// waiting for the event loop.
#include "ShellTestSupport.h"
#include "common/ScriptedServices.h"
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "shell/uMainServices.h"
#include "shell/uShellApp.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace quillet::test
{

// The signals waiting on the named close event; -1 when there is none.
int closeSignalsWaiting(const std::string &name);

// Closes the next modal dialog as soon as it runs, after `act` had it.
inline void closeNextModal(const std::function<void(QDialog *dialog)> &act = {})
{
    whenModal<QDialog>([act](QDialog *dialog) {
        if (act)
            act(dialog);
        dialog->close();
    });
}

// Private environment, the data folder and config.ini path in it, scripted desktop services and
// main-window services that record what was asked of them.
class ShellTest : public QuilletTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    QString configPath() const;
    // The raw text of config.ini ("" when missing).
    QByteArray configText() const;
    void writeConfig(const QByteArray &text);

    ScriptedServices ui;
    QStringList calls;  // what the main window asked of its services, in order
    int terminated = 0; // times the program was asked to end
    bool loggedIn = true;
    int grade = 1;
    QStringList missingFonts{QStringLiteral("方正黑体"), QStringLiteral("华文楷体")};

  private:
    shell::TerminateHook savedHook_;
};

} // namespace quillet::test
