/*
 * Keeps one hook for the whole process. The application's notify override passes it the messages
 * of exceptions thrown while an event is delivered, and an error message box is shown when no hook
 * is set. It also installs a translator with Chinese names for the file dialog's folder, drive and
 * file types, then switches to the Chinese locale.
 */
#include "shell/uApplication.h"

#include "core/uUiServices.h"
#include "platform/Product.h"

#include <QTranslator>
#include <exception>
#include <utility>

namespace
{

TExceptionHook &hookRef()
{
    // A function-local static, so the hook exists on first use whatever order static objects are
    // made in.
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
        // An empty result lets Qt ask the next translator, so only these few texts in this one
        // context are replaced.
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
    // std::exchange returns the previous hook, so a caller can put it back later.
    return std::exchange(hookRef(), std::move(hook));
}

void HandleApplicationException(const QString &message)
{
    // A non-empty hook takes the message in place of the box.
    if (const TExceptionHook &hook = hookRef()) {
        hook(message);
        return;
    }
    quillet::ui::messageBox(nullptr, message, QString(), quillet::ui::MsgIcon::Error);
}

bool UseChineseLocale()
{
    // The application object is the translator's parent and frees it. The translator is installed
    // even when the locale switch then returns false.
    QCoreApplication::installTranslator(new TFileTypeTexts(QCoreApplication::instance()));
    return quillet::platform::useChineseLocale();
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The window manager shows it after each caption, and alone for an empty one.
    setApplicationDisplayName(quillet::platform::productName());
    UseChineseLocale();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // Any exception is reported and the event counts as not handled (false), so the message
        // loop keeps running.
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleApplicationException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        HandleApplicationException(QString());
    }
    return false;
}
