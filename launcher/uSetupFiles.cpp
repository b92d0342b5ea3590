#include "launcher/uSetupFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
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

bool startPrivateProgram(const QString &path)
{
    // The archive unpacks under $TMPDIR into a name that anyone could take first in a shared
    // /tmp, so it gets the private folder it was written to.
    const QString folder = QFileInfo(path).path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder);
    QProcess process;
    process.setProgram(path);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    qint64 pid = 0;
    // A program that did not start stays where it is, so the user can start it by hand.
    if (!process.startDetached(&pid))
        return false;
    // A shell stays behind, detached like the program, and removes the folder once the program
    // has ended; the launcher itself ends at once. The id and the path are its arguments, never
    // part of the script.
    QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral(R"(while kill -0 "$1" 2>/dev/null; do sleep 1; done; rm -rf -- "$2")"),
         QStringLiteral("quillet_org_setup"), QString::number(pid), folder},
        QStringLiteral("/"));
    return true;
}

} // namespace quillet::launcher
