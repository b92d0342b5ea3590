#include "FuzzSupport.h"

#include "core/uUiServices.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace quillet::fuzz
{

namespace
{

// Every box is answered No or Cancel at once, as if the user declined.
class SilentBoxes : public ui::MessageBoxService
{
  public:
    ui::MsgAnswer show(const ui::MessageBoxRequest &request) override
    {
        return request.buttons == ui::MsgButtons::Ok      ? ui::MsgAnswer::Ok
               : request.buttons == ui::MsgButtons::YesNo ? ui::MsgAnswer::No
                                                          : ui::MsgAnswer::Cancel;
    }
};

} // namespace

void startApplication()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quillet_fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static SilentBoxes boxes;
    ui::setMessageBoxes(&boxes);
}

QString scratchFolder()
{
    // On tmpfs when there is one: the safe writes' syncs then cost nothing.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/quillet_fuzz_XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/quillet_fuzz_XXXXXX"));
    return folder.path();
}

} // namespace quillet::fuzz
