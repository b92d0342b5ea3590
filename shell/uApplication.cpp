#include "shell/uApplication.h"

#include "core/uUiServices.h"

#include <QLibraryInfo>
#include <QLocale>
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

// The file dialog's type column names folders with texts Qt's Chinese translation lacks.
class TFileTypeTexts final : public QTranslator
{
  public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        if (qstrcmp(sourceText, "Folder") == 0 || qstrcmp(sourceText, "File Folder") == 0)
            return QStringLiteral("文件夹");
        if (qstrcmp(sourceText, "Drive") == 0)
            return QStringLiteral("驱动器");
        if (qstrcmp(sourceText, "File") == 0)
            return QStringLiteral("文件");
        return QString();
    }
};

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

bool UseChineseLocale()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCoreApplication::installTranslator(new TFileTypeTexts(QCoreApplication::instance()));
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
    UseChineseLocale();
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
