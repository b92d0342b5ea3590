/*
 * Finds, checks and loads the web view module. webViewModulePath gives the file named through
 * setWebViewModulePath, or else the one beside the program. loadWebViewModule first asks
 * webViewSandboxRefusal, then checks that the file exists, then loads it with QPluginLoader and
 * casts its instance to the interface, passing the first reason that stopped it to *error.
 */
#include "platform/WebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <unistd.h>
#include <utility>

namespace quillet::platform
{

namespace
{

// One override shared by the path's getter and setter; empty means none is set.
QString &modulePathOverride()
{
    static QString path;
    return path;
}

} // namespace

QString webViewModulePath()
{
    const QString &path = modulePathOverride();
    if (!path.isEmpty())
        return path;
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QString::fromLatin1(kWebViewModuleFile));
}

QString setWebViewModulePath(const QString &path)
{
    return std::exchange(modulePathOverride(), path);
}

QString webViewSandboxRefusal(uid_t euid, bool disableSandboxSet, const QByteArray &chromiumFlags)
{
    // Flags are split on single spaces, so "--no-sandbox" counts only as a word of its own.
    if (euid != 0 || disableSandboxSet || chromiumFlags.split(' ').contains("--no-sandbox"))
        return QString();
    return QStringLiteral("以 root 身份运行时网页组件不能启动（其沙箱不允许 root），"
                          "请以普通用户身份运行本程序");
}

WebViewModule *loadWebViewModule(QString *error)
{
    QString reason =
        webViewSandboxRefusal(geteuid(), qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                              qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    WebViewModule *module = nullptr;
    const QString path = webViewModulePath();
    if (reason.isEmpty() && !QFileInfo::exists(path))
        reason = QStringLiteral("找不到 %1").arg(path);
    if (reason.isEmpty()) {
        // The loader is not unloaded: the module and WebEngine stay for the process (Qt keeps a
        // loaded plugin's instance, so a second page gets the same module).
        QPluginLoader loader(path);
        QObject *instance = loader.instance();
        module = qobject_cast<WebViewModule *>(instance);
        // A plugin that loads but lacks the interface gets our own sentence instead of the
        // loader's error.
        if (!instance)
            reason = loader.errorString();
        else if (!module)
            reason = QStringLiteral("%1 不是本程序的网页组件").arg(path);
    }
    if (error)
        *error = reason;
    return module;
}

} // namespace quillet::platform
