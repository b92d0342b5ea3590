/*
 * Keeps one hook for modal dialogs and one for popup menus in function-local statics. ExecModal
 * and ExecPopup run the hook when one is set and otherwise fall back to QDialog::exec or
 * QMenu::exec.
 */
#include "card/uCardModal.h"

#include <QDialog>
#include <QMenu>
#include <utility>

namespace
{

TModalRunner &modalRunner()
{
    static TModalRunner runner;
    return runner;
}

TMenuRunner &menuRunner()
{
    static TMenuRunner runner;
    return runner;
}

} // namespace

int ExecModal(QDialog &dialog)
{
    // A copy runs: the runner may install another one while it answers.
    if (const TModalRunner runner = modalRunner())
        return runner(dialog);
    return dialog.exec();
}

void ExecPopup(QMenu &menu, const QPoint &screenPos)
{
    if (const TMenuRunner runner = menuRunner()) {
        runner(menu, screenPos);
        return;
    }
    menu.exec(screenPos);
}

TModalRunner SetModalRunner(TModalRunner runner)
{
    // std::exchange stores the new hook and hands back the old one in one step, so a test restores
    // the previous one by passing that value back.
    return std::exchange(modalRunner(), std::move(runner));
}

TMenuRunner SetMenuRunner(TMenuRunner runner)
{
    return std::exchange(menuRunner(), std::move(runner));
}
