#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillet::platform
{

namespace
{

// Hands the producer's writes to the file and remembers one that fell short: an unbuffered file
// reports a cut-off write (file size limit, full disk) as a short count, not as an error.
class CheckedWriter : public QIODevice
{
  public:
    explicit CheckedWriter(QIODevice &target) : target_(target)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool fellShort() const { return fellShort_; }

  protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // The rest of a short write is offered again, so a real failure shows with its reason.
        qint64 done = 0;
        while (done < size) {
            const qint64 n = target_.write(data + done, size - done);
            if (n <= 0) {
                fellShort_ = true;
                return done > 0 ? done : -1;
            }
            done += n;
        }
        return done;
    }

  private:
    QIODevice &target_;
    bool fellShort_ = false;
};

// A staged file is hidden and carries our mark, so that no name a user gives a file (a copy
// named "QuilletClient.backup") is ever taken for one: ".<target>" + this + six letters, which
// QTemporaryFile makes of the X's.
const QString kStagedMark = QStringLiteral(".quillet-staged.");
constexpr qsizetype kStagedLetters = 6;

QString stagedTemplate(const QFileInfo &target)
{
    return target.dir().filePath(u'.' + target.fileName() + kStagedMark +
                                 QString(kStagedLetters, u'X'));
}

bool isStagedName(const QString &name, const QString &target)
{
    const QString start = u'.' + target + kStagedMark;
    if (name.size() != start.size() + kStagedLetters || !name.startsWith(start))
        return false;
    return std::all_of(name.cend() - kStagedLetters, name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Runs produce into `file` (open, unbuffered) and checks that the whole content reached it; on
// failure the reason goes to *error.
bool produceInto(QFileDevice &file, const FileProducer &produce, QString *error)
{
    CheckedWriter out(file);
    const bool made = produce(out);
    if (made && !out.fellShort())
        return true;
    return fail(error, file.error() != QFileDevice::NoError ? file.errorString()
                       : out.fellShort() ? QStringLiteral("the disk took only part of it")
                                         : QStringLiteral("the content was not complete"));
}

} // namespace

QFileDevice::Permissions keptPermissions(const QString &path, QFileDevice::Permissions forNewFile)
{
    const QFileInfo existing(path);
    return existing.exists() ? existing.permissions() : forNewFile;
}

bool writeFileSafely(const QString &path, QByteArrayView bytes,
                     QFileDevice::Permissions permissions)
{
    return writeFileSafely(path, bytes, permissions, nullptr);
}

bool writeFileSafely(const QString &path, QByteArrayView bytes,
                     QFileDevice::Permissions permissions, QString *error)
{
    return writeFileSafely(
        path,
        [bytes](QIODevice &out) { return out.write(bytes.data(), bytes.size()) == bytes.size(); },
        permissions, error);
}

bool writeFileSafely(const QString &path, const FileProducer &produce,
                     QFileDevice::Permissions permissions, QString *error)
{
    // Unbuffered, so a short write shows in write()'s result: a buffered QSaveFile can commit a
    // cut-off file when its final flush falls short.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, file.errorString());
    if (!file.setPermissions(permissions))
        return fail(error, file.errorString());
    if (!produceInto(file, produce, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

StagedFile::StagedFile(QString path, std::unique_ptr<QTemporaryFile> file)
    : path_(std::move(path)), file_(std::move(file))
{
}

StagedFile::~StagedFile() = default;

std::unique_ptr<StagedFile> StagedFile::write(const QString &path, const FileProducer &produce,
                                              QFileDevice::Permissions permissions, QString *error)
{
    // A fresh name made exclusively in the target's folder, so the rename stays on one file
    // system. Written unbuffered, as in writeFileSafely.
    auto file = std::make_unique<QTemporaryFile>(stagedTemplate(QFileInfo(path)));
    if (!file->open() || !file->setPermissions(permissions)) {
        fail(error, file->errorString());
        return nullptr;
    }
    QFile out;
    if (!out.open(file->handle(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                  QFileDevice::DontCloseHandle)) {
        fail(error, out.errorString());
        return nullptr;
    }
    if (!produceInto(out, produce, error))
        return nullptr;
    // On disk before any old file is replaced: a crash after the renames keeps whole files.
    if (::fdatasync(file->handle()) != 0) {
        fail(error, systemError(errno));
        return nullptr;
    }
    out.close();
    file->close();
    return std::unique_ptr<StagedFile>(new StagedFile(path, std::move(file)));
}

bool StagedFile::commit(QString *error)
{
    // rename() replaces the name itself, whatever it is, and never follows a link there.
    if (::rename(QFile::encodeName(file_->fileName()).constData(),
                 QFile::encodeName(path_).constData()) != 0)
        return fail(error, systemError(errno));
    file_->setAutoRemove(false);
    return true;
}

bool StagedFile::canReplace(const QString &path, QString *error)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(error, systemError(EISDIR));
    return true;
}

void StagedFile::removeLeftovers(const QString &path)
{
    const QFileInfo target(path);
    const QDir folder = target.dir();
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isStagedName(name, target.fileName()))
            continue;
        const QByteArray leftover = QFile::encodeName(folder.filePath(name));
        struct stat st {
        };
        if (::lstat(leftover.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlink(leftover.constData());
    }
}

bool syncFolder(const QString &folder, QString *error)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, systemError(errno));
    const bool synced = ::fsync(fd) == 0;
    const int reason = errno;
    ::close(fd);
    return synced || fail(error, systemError(reason));
}

} // namespace quillet::platform
