#include "cardmgmt/uCardSaving.h"

#include <QFile>
#include <QSaveFile>

bool SaveCardFileBytes(const QString &path, const QByteArray &bytes)
{
    // Unbuffered: a buffered QSaveFile can commit a cut-off file when its final flush falls
    // short, while here a short write shows in write()'s result.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (!QFile::exists(path) &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
