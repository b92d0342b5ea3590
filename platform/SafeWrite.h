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

class QIODevice;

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

} // namespace quillet::platform
