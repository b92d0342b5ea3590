#include "shell/uApplication.h"

#include "core/uUiServices.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <exception>
#include <utility>

namespace
{

TExceptionHook &hookRef()
{
    static TExceptionHook hook;
    return hook;
}

} // namespace

TExceptionHook SetApplicationExceptionHook(TExceptionHook hook)
{
    return std::exchange(hookRef(), std::move(hook));
}

void HandleApplicationException(const QString &message)
{
    if (const TExceptionHook &hook = hookRef()) {
        hook(message);
        return;
    }
    quillet::ui::messageBox(nullptr, message, QString(), quillet::ui::MsgIcon::Error);
}

bool InstallChineseTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString ProductDisplayName()
{
    return QStringLiteral("Quillet 企业名片管理");
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationDisplayName(ProductDisplayName());
    InstallChineseTranslations();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleApplicationException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        HandleApplicationException(QString());
    }
    return false;
}
