#pragma once
// The file helpers of the launcher and of the installer it carries: where the client keeps its
// data, and the ways they write a file (replacing one in place, or making a new program in a
// folder of its own).
#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class QIODevice;
class QSaveFile;

namespace quillet::launcher
{

// The user's data folder as the XDG rules and the client read it: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share; no trailing slash.
QString applicationDataFolder();

// The client's data folder: applicationDataFolder() followed by "/quilletData/vivedirov/".
QString clientDataFolder();

// Creates a folder and every missing parent, each new one with `mode` (less the umask). True
// when the folder exists afterwards; else `why`, when given, says which folder failed and how.
bool makePath(const QString &path, mode_t mode, QString *why = nullptr);

// Replaces `path` with `bytes` through a temporary file in the same folder and a rename, so a
// failed write leaves the old file as it was. On failure `why` says what went wrong.
bool replaceFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode,
                 QString *why);

// Told how many bytes of the file have been written so far.
using WriteProgress = std::function<void(qint64 written)>;

// The first half of replaceFile(): copies the rest of `source` into a new file beside `path` with
// `mode`, which replaces `path` only when the caller commits it. Several files can so be written
// before any of them replaces its old one. Returns nullptr with `why` set on failure; the new
// file goes with the object when it is not committed.
std::unique_ptr<QSaveFile> writeReplacement(const QString &path, QIODevice &source,
                                            QFileDevice::Permissions mode, QString *why,
                                            const WriteProgress &progress = {});

// Makes a new folder of our own (mode 0700, a fresh random name) in the temporary folder and
// copies `source` into a file `name` there that nobody else could have made first, with mode
// 0700. Returns the file's path, or an empty string with `why` set.
QString writePrivateProgram(QIODevice &source, const QString &name, QString *why);

} // namespace quillet::launcher
