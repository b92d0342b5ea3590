#pragma once
// The launcher's own file helpers: where the client keeps its data, and the two ways the launcher
// writes a file (replacing one in place, or making a new program in a folder of its own).
#include <QFileDevice>
#include <QString>

class QIODevice;

namespace quillet::launcher
{

// The client's data folder, computed as the client computes it: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share, followed by "/quilletData/vivedirov/".
QString clientDataFolder();

// Creates a folder and every missing parent, each new one with mode 0700. True when the folder
// exists afterwards.
bool makePrivatePath(const QString &path);

// Replaces `path` with `bytes` through a temporary file in the same folder and a rename, so a
// failed write leaves the old file as it was. On failure `why` says what went wrong.
bool replaceFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode,
                 QString *why);

// Makes a new folder of our own (mode 0700, a fresh random name) in the temporary folder and
// copies `source` into a file `name` there that nobody else could have made first, with mode
// 0700. Returns the file's path, or an empty string with `why` set.
QString writePrivateProgram(QIODevice &source, const QString &name, QString *why);

} // namespace quillet::launcher
