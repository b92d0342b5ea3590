#include "platform/SafeWrite.h"

#include <QFileInfo>
#include <QSaveFile>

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

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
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
    CheckedWriter out(file);
    const bool made = produce(out);
    if (!made || out.fellShort()) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                               : out.fellShort() ? QStringLiteral("the disk took only part of it")
                                                 : QStringLiteral("the content was not complete");
        file.cancelWriting();
        return fail(error, reason);
    }
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

} // namespace quillet::platform
