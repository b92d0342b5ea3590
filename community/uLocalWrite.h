#pragma once
// Writing a whole file for the community windows: beside the target, checked, then renamed, so
// a failed write leaves the old file as it was. Stands in until the program's one safe-write
// helper is available to this folder.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace quillet::community
{

// True when the file now holds exactly `bytes`; a new file gets `permissions`.
bool writeFileSafely(const QString &path, const QByteArray &bytes,
                     QFileDevice::Permissions permissions);

} // namespace quillet::community
