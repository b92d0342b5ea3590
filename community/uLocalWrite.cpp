#include "community/uLocalWrite.h"

#include <QFile>
#include <QSaveFile>

namespace quillet::community
{

bool writeFileSafely(const QString &path, const QByteArray &bytes,
                     QFileDevice::Permissions permissions)
{
    // Unbuffered: a buffered QSaveFile can commit a cut-off file when its final flush falls
    // short, while here a short write shows in write()'s result.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (!QFile::exists(path) && !file.setPermissions(permissions))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace quillet::community
