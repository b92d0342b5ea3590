#include "platform/XlsWorkbook.h"

#include "platform/XlsReaderOutput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace quillet::platform
{
namespace
{

QMutex settingsLock;
XlsReaderSettings &settingsInUse()
{
    static XlsReaderSettings settings;
    return settings;
}

// In the child between fork and exec: system calls only. A limit is never raised above the
// hard limit the client runs under.
bool lowerLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit now{};
    if (::getrlimit(resource, &now) != 0)
        return false;
    const rlimit wanted{std::min(soft, now.rlim_max), std::min(hard, now.rlim_max)};
    return ::setrlimit(resource, &wanted) == 0;
}

enum class Run { Whole, NotStarted, Failed };

// Runs the reader on the file and collects what it writes, within the settings' limits. Whole
// only when it ended by itself with status 0.
Run runReader(const QString &path, const XlsReaderSettings &s, QByteArray *output)
{
    QProcess reader;
    reader.setProgram(s.program.isEmpty() ? QCoreApplication::applicationDirPath() +
                                                QStringLiteral("/quillet-xlsreader")
                                          : s.program);
    reader.setArguments({path}); // no shell: the name is one argument, whatever it holds
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(QProcess::nullDevice());
    const auto memory = rlim_t(std::max<qint64>(s.memoryBytes, 0));
    const auto cpu = rlim_t(std::max(s.cpuSeconds, 1));
    reader.setChildProcessModifier([memory, cpu] {
        // Past the soft CPU limit SIGXCPU ends it, a second later SIGKILL; no core file of a
        // workbook is left behind.
        if (!lowerLimit(RLIMIT_AS, memory, memory) || !lowerLimit(RLIMIT_CPU, cpu, cpu + 1) ||
            !lowerLimit(RLIMIT_CORE, 0, 0))
            ::_exit(127);
    });
    const QDeadlineTimer deadline(s.timeoutMs);
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(int(std::max<qint64>(deadline.remainingTime(), 0))))
        return reader.error() == QProcess::FailedToStart ? Run::NotStarted : Run::Failed;

    auto stop = [&reader] {
        reader.kill();
        reader.waitForFinished(-1);
        return Run::Failed;
    };
    while (reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            return stop();
        // Read as it comes, so the output never piles up past the limit unseen.
        reader.waitForReadyRead(int(deadline.remainingTime()));
        output->append(reader.readAllStandardOutput());
        if (output->size() > s.outputBytes)
            return stop();
    }
    output->append(reader.readAllStandardOutput());
    if (output->size() > s.outputBytes || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0)
        return Run::Failed;
    return Run::Whole;
}

} // namespace

XlsWorkbook::XlsWorkbook() = default;

XlsWorkbook::~XlsWorkbook() = default;

XlsReaderSettings XlsWorkbook::readerSettings()
{
    const QMutexLocker lock(&settingsLock);
    return settingsInUse();
}

void XlsWorkbook::setReaderSettings(const XlsReaderSettings &settings)
{
    const QMutexLocker lock(&settingsLock);
    settingsInUse() = settings;
}

bool XlsWorkbook::open(const QString &path, XlsOpenFailure *why)
{
    close();
    auto fail = [why](XlsOpenFailure failure) {
        if (why)
            *why = failure;
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(XlsOpenFailure::Missing);

    QByteArray bytes;
    switch (runReader(path, readerSettings(), &bytes)) {
    case Run::NotStarted:
        return fail(XlsOpenFailure::NoReader);
    case Run::Failed:
        return fail(XlsOpenFailure::Unreadable);
    case Run::Whole:
        break;
    }
    std::optional<XlsReaderOutput> output = XlsReaderOutput::parse(bytes);
    if (!output)
        return fail(XlsOpenFailure::Unreadable);
    if (output->failure() != XlsOpenFailure::None)
        return fail(output->failure());
    sheet_ = std::make_unique<const XlsReaderOutput>(std::move(*output));
    if (why)
        *why = XlsOpenFailure::None;
    return true;
}

void XlsWorkbook::close()
{
    sheet_.reset();
}

int XlsWorkbook::rowCount() const
{
    return sheet_ ? sheet_->rowCount() : 0;
}

int XlsWorkbook::columnCount() const
{
    return sheet_ ? sheet_->columnCount() : 0;
}

XlsCell XlsWorkbook::cell(int row, int column) const
{
    if (!sheet_ || row < 0 || column < 0 || row >= sheet_->rowCount() ||
        column >= sheet_->columnCount())
        return {};
    return sheet_->cell(row, column);
}

} // namespace quillet::platform
