#include "platform/StandardFolders.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace quillet::platform
{

namespace
{

// The value of an environment variable as a path; with `error` given, a value whose bytes do not
// read back unchanged is refused (an empty path, the reason in *error).
QString pathFromEnvironment(const char *name, QString *error)
{
    const char *value = std::getenv(name);
    if (!value || !*value)
        return QString();
    const QString path = QFile::decodeName(value);
    if (error && QFile::encodeName(path) != QByteArrayView(value)) {
        *error = QStringLiteral("环境变量 %1 中的文件夹名称含有系统编码以外的字符：%2")
                     .arg(QLatin1StringView(name), path);
        return QString();
    }
    return path;
}

// The folder a variable names when it is an absolute path (relative ones are ignored, as the XDG
// rules say), else `fallbackUnderHome` in the home folder. With `error` given, only the name that
// is taken is checked.
QString folderFromEnvironment(const char *name, const QString &fallbackUnderHome, QString *error)
{
    if (QDir::isAbsolutePath(pathFromEnvironment(name, nullptr))) {
        const QString folder = pathFromEnvironment(name, error);
        return folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    }
    if (qEnvironmentVariableIsEmpty("HOME"))
        return QDir::homePath() + u'/' + fallbackUnderHome;
    const QString home = pathFromEnvironment("HOME", error);
    return home.isEmpty() ? QString() : QDir::cleanPath(home) + u'/' + fallbackUnderHome;
}

} // namespace

QString applicationDataFolder()
{
    return folderFromEnvironment("XDG_DATA_HOME", QStringLiteral(".local/share"), nullptr);
}

QString exactApplicationDataFolder(QString *error)
{
    return folderFromEnvironment("XDG_DATA_HOME", QStringLiteral(".local/share"), error);
}

QString documentsFolder()
{
    return folderFromEnvironment("XDG_DOCUMENTS_DIR", QStringLiteral("Documents"), nullptr);
}

bool makePath(const QString &path, mode_t mode, QString *error)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makePath(parent, mode, error))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), mode) == 0)
        return true;
    const int reason = errno;
    if (reason == EEXIST && QFileInfo(clean).isDir())
        return true;
    if (error)
        *error = QStringLiteral("无法创建文件夹“%1”：%2")
                     .arg(clean, QString::fromLocal8Bit(std::strerror(reason)));
    return false;
}

bool makePrivatePath(const QString &path, QString *error)
{
    return makePath(path, S_IRWXU, error);
}

} // namespace quillet::platform
