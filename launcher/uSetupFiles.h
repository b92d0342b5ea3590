#pragma once
// How the launcher hands the installer over: written into a private folder of its own under the
// temporary folder, started there, and the folder removed once the installer has ended.
#include <QString>

class QIODevice;

namespace quillet::launcher
{

// Makes a new folder of our own (mode 0700, a fresh random name) in the temporary folder and
// copies `source` into a file `name` there that nobody else could have made first, with mode
// 0700. Returns the file's path, or an empty string with `why` set.
QString writePrivateProgram(QIODevice &source, const QString &name, QString *why);

// Starts a program that writePrivateProgram() wrote, by its path and in its folder, which is also
// its temporary folder, and does not wait for it. Once the program has ended, whether it worked,
// failed or crashed, that folder is removed, and nothing else. False when it could not be started;
// the program and its folder then stay, for the user to start it by hand.
bool startPrivateProgram(const QString &path);

} // namespace quillet::launcher
