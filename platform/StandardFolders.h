#pragma once
// The per-user folders the client keeps its files in: the application data folder
// ($XDG_DATA_HOME, by default ~/.local/share) and the documents folder ($XDG_DOCUMENTS_DIR, by
// default ~/Documents). Both are read from the environment at every call and returned without a
// trailing separator; neither is created here.
#include <QString>

namespace quillet::platform
{

QString applicationDataFolder();
QString documentsFolder();

// Creates a folder and every missing parent, each new folder with mode 0700. True when the
// folder exists afterwards.
bool makePrivatePath(const QString &path);

} // namespace quillet::platform
