/*
 * Appends time-stamped lines to the client's log file while PrintLog is non-zero. The QString and
 * const char* overloads lead into the QByteArray one, which adds the local time and a final line
 * break, turns bare LF into CR LF, and writes only when the log folder already exists. Each line
 * is written by opening the file in append mode, writing and closing it, all under one mutex, so
 * lines from different threads stay whole.
 */
#include "core/Ulog.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

int PrintLog = 0;

namespace
{

// Lines of different threads must not interleave: one lock, one write per line.
std::mutex logMutex;

QByteArray timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S: ", &local);
    return QByteArray(buf, static_cast<qsizetype>(n));
}

// Line breaks are stored as CR LF, as the file has always been read.
QByteArray withCrLf(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A CR is added only before an LF that lacks one, so "a\r\nb" stays as it is while "a\nb"
        // becomes "a\r\nb".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        // A write interrupted by a signal is retried, and a partial write moves the pointer on so
        // that the rest is sent next; any other failure gives up on the line.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

QString LogFolderPath()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    QString base = state ? QString::fromLocal8Bit(state) : QString();
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/quilletlog");
}

QString LogFilePath()
{
    return LogFolderPath() + QStringLiteral("/quilletClient.txt");
}

void WriteLog(const QByteArray &ansiText)
{
    if (PrintLog == 0)
        return;
    QByteArray line = timeStamp() + ansiText;
    if (!ansiText.endsWith('\n'))
        line += '\n';
    line = withCrLf(line);
    if (!QFileInfo(LogFolderPath()).isDir())
        return;
    const QByteArray path = QFile::encodeName(LogFilePath());
    std::lock_guard<std::mutex> lock(logMutex);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, line);
    ::close(fd);
}

void WriteLog(const QString &text)
{
    // The switch is tested here as well, so the code page conversion is skipped while logging is
    // off.
    if (PrintLog != 0)
        WriteLog(quillet::platform::toCodePage936(text));
}

void WriteLog(const char *ansiText)
{
    WriteLog(QByteArray(ansiText));
}
