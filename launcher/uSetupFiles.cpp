#include "launcher/uSetupFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::launcher
{

namespace
{

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString homeFolder()
{
    const char *home = std::getenv("HOME");
    return home && *home ? QDir::cleanPath(QFile::decodeName(home)) : QDir::homePath();
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

// Relative values of XDG_DATA_HOME do not count, as the XDG rules say (and as the client reads it).
QString applicationDataFolder()
{
    const char *value = std::getenv("XDG_DATA_HOME");
    if (value && *value) {
        const QString path = QFile::decodeName(value);
        if (QDir::isAbsolutePath(path))
            return QDir::cleanPath(path);
    }
    return homeFolder() + QStringLiteral("/.local/share");
}

QString clientDataFolder()
{
    return applicationDataFolder() + QStringLiteral("/quilletData/vivedirov/");
}

bool makePath(const QString &path, mode_t mode, QString *why)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makePath(parent, mode, why))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), mode) == 0)
        return true;
    const int error = errno;
    if (error == EEXIST && QFileInfo(clean).isDir())
        return true;
    if (why)
        *why = QStringLiteral("无法创建文件夹“%1”：%2").arg(clean, systemError(error));
    return false;
}

bool replaceFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode,
                 QString *why)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    const std::unique_ptr<QSaveFile> file = writeReplacement(path, source, mode, why);
    if (!file)
        return false;
    if (file->commit())
        return true;
    *why = file->errorString();
    return false;
}

std::unique_ptr<QSaveFile> writeReplacement(const QString &path, QIODevice &source,
                                            QFileDevice::Permissions mode, QString *why,
                                            const WriteProgress &progress)
{
    // Unbuffered, so a short write (disk full) shows in write()'s result rather than in a final
    // flush that a buffered QSaveFile may not report.
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !file->setPermissions(mode)) {
        *why = file->errorString();
        return nullptr;
    }
    constexpr qsizetype kChunk = qsizetype{256} * 1024;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            *why = source.errorString();
            return nullptr;
        }
        if (file->write(buffer.constData(), n) != n) {
            *why = systemError(errno);
            return nullptr;
        }
        written += n;
        if (progress)
            progress(written);
    }
    return file;
}

QString writePrivateProgram(QIODevice &source, const QString &name, QString *why)
{
    // Qt gives an empty path when $TMPDIR names no folder; the folder would then land in "/".
    const QString temp = QDir::tempPath();
    if (temp.isEmpty()) {
        *why = QStringLiteral("找不到临时文件夹");
        return QString();
    }
    QTemporaryDir folder(temp + QStringLiteral("/quillet_org_setup_XXXXXX"));
    if (!folder.isValid()) {
        *why = folder.errorString();
        return QString();
    }
    QString path = folder.filePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU);
    if (fd < 0) {
        *why = systemError(errno);
        return QString();
    }
    // The umask must not take the owner's rights away.
    QString reason;
    if (::fchmod(fd, S_IRWXU) != 0)
        reason = systemError(errno);
    char buffer[64 * 1024];
    while (reason.isNull()) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
            reason = source.errorString();
        else if (!writeAll(fd, buffer, n))
            reason = systemError(errno);
    }
    if (::close(fd) != 0 && reason.isNull())
        reason = systemError(errno);
    if (!reason.isNull()) {
        *why = reason;
        return QString(); // the folder and the cut-off file go with the QTemporaryDir
    }
    folder.setAutoRemove(false); // the installer runs from there after we end
    return path;
}

} // namespace quillet::launcher
