#pragma once
// The one way the client writes a file: the content goes to a temporary file beside the target,
// every byte is checked, the mode is set, and only then is the temporary file renamed over the
// target. A write that fails (disk full, file size limit, no such folder) leaves the old file, or
// no file, and never a cut-off one. Every file the client writes goes through here, but for the
// log (appended a line at a time) and the SQLite databases (which keep their own journal).
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QTemporaryFile;

namespace quillet::platform
{

inline constexpr QFileDevice::Permissions kOwnerReadWrite =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A document the user keeps or hands on (a saved picture, the member template): readable by
// others, as the files a user saves usually are.
inline constexpr QFileDevice::Permissions kDocumentMode =
    kOwnerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The mode the file at path has, so that rewriting it keeps the mode; forNewFile when there is no
// such file.
QFileDevice::Permissions keptPermissions(const QString &path, QFileDevice::Permissions forNewFile);

// Replaces the file at path with bytes, mode `permissions`. False when the file could not be
// written; the reason then goes to *error when error is given.
bool writeFileSafely(const QString &path, QByteArrayView bytes,
                     QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner);
bool writeFileSafely(const QString &path, QByteArrayView bytes,
                     QFileDevice::Permissions permissions, QString *error);

// Content made in pieces (a download): produce writes into the device it is given and answers
// whether it made the whole content. The file replaces the target only when produce answered
// true and every byte it wrote reached the file. An exception from produce passes through and
// leaves nothing behind.
using FileProducer = std::function<bool(QIODevice &out)>;
bool writeFileSafely(const QString &path, const FileProducer &produce,
                     QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner,
                     QString *error = nullptr);

// A file written whole now and put in place later, so that several files can all be written
// before the first of them replaces an old one (an installation: a failure leaves the earlier one
// whole). The content goes to a new file beside the target, every byte checked, the mode set and
// the data on disk. Putting it in place replaces the name itself: a symbolic link there, or a link
// to nothing, is replaced by the file and whatever it pointed to stays as it was (writeFileSafely
// writes through a link, as an editor saving a linked file does).
class StagedFile
{
  public:
    // Writes what produce makes (see FileProducer) beside `path`, under a hidden name of ours
    // (see removeLeftovers). Null when it could not be written whole; nothing is then left behind
    // and *error, when given, says why.
    static std::unique_ptr<StagedFile> write(const QString &path, const FileProducer &produce,
                                             QFileDevice::Permissions permissions,
                                             QString *error = nullptr);
    // Removes the new file unless it was put in place.
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Renames the new file to the target's name. False, with the reason, when it could not.
    bool commit(QString *error = nullptr);

    // Whether a file could be put in place at `path`: false, with the reason, when a folder
    // stands there, which no rename replaces. Asked of every name before the first is replaced.
    static bool canReplace(const QString &path, QString *error = nullptr);

    // Removes what a run that was killed while putting files in place left beside `path`: the
    // regular files of this user named as a staged file of `path` is named (hidden, with our
    // mark: ".<name>.quillet-staged." and six letters), and nothing else. The caller makes sure no
    // other run is putting files in place there meanwhile.
    static void removeLeftovers(const QString &path);

  private:
    StagedFile(QString path, std::unique_ptr<QTemporaryFile> file);

    QString path_;
    std::unique_ptr<QTemporaryFile> file_;
};

// Writes a folder's entries to disk, so that the files renamed into it keep their new names
// through a power loss. False, with the reason, when it could not.
bool syncFolder(const QString &folder, QString *error = nullptr);

} // namespace quillet::platform
