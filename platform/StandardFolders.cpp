#include "platform/StandardFolders.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace quillet::platform
{

namespace
{

QString homeFolder()
{
    const char *home = std::getenv("HOME");
    return home && *home ? QDir::cleanPath(QFile::decodeName(home)) : QDir::homePath();
}

// An environment folder counts only when set to an absolute path (relative ones are ignored,
// as the XDG rules say).
QString folderFromEnvironment(const char *name, const QString &fallbackUnderHome)
{
    const char *value = std::getenv(name);
    if (value && *value) {
        const QString path = QFile::decodeName(value);
        if (QDir::isAbsolutePath(path))
            return QDir::cleanPath(path);
    }
    return homeFolder() + u'/' + fallbackUnderHome;
}

} // namespace

QString applicationDataFolder()
{
    return folderFromEnvironment("XDG_DATA_HOME", ".local/share");
}

QString documentsFolder()
{
    return folderFromEnvironment("XDG_DOCUMENTS_DIR", "Documents");
}

bool makePrivatePath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makePrivatePath(parent))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), S_IRWXU) == 0)
        return true;
    return errno == EEXIST && QFileInfo(clean).isDir();
}

} // namespace quillet::platform
