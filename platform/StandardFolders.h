#pragma once
// The per-user folders the client and its setup programs keep their files in: the application
// data folder ($XDG_DATA_HOME, by default ~/.local/share) and the documents folder
// ($XDG_DOCUMENTS_DIR, by default ~/Documents). Both are read from the environment at every call
// and returned without a trailing separator; neither is created here.
#include <QString>
#include <sys/types.h>

namespace quillet::platform
{

QString applicationDataFolder();
QString documentsFolder();

// The application data folder for a program that must write exactly where the environment
// points: an empty string, with the reason in *error, when the name it takes ($XDG_DATA_HOME or
// $HOME) is not valid text in the system's encoding, since the name read back would lead to
// another folder beside the one meant. applicationDataFolder() reads such a name as it can.
QString exactApplicationDataFolder(QString *error);

// Creates a folder and every missing parent, each new folder with `mode` (less the umask). True
// when the folder exists afterwards; else *error, when given, names the folder that failed and
// the system's reason.
bool makePath(const QString &path, mode_t mode, QString *error = nullptr);
// makePath() with mode 0700.
bool makePrivatePath(const QString &path, QString *error = nullptr);

} // namespace quillet::platform
