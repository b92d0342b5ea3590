#pragma once
// Files embedded in the program, found by the type and name of the program's resource tables:
// a resource of type T and name N is the Qt resource ":/T/N" (for example the default files of
// type "QLTDATA" by their numbers: ":/QLTDATA/106").
#include <QByteArray>
#include <QString>
#include <optional>

namespace quillet::platform
{

QString resourcePath(const QString &type, const QString &name);
QString resourcePath(const QString &type, int id);

// The resource's bytes; nullopt when the program holds no such resource.
std::optional<QByteArray> loadResource(const QString &type, const QString &name);
std::optional<QByteArray> loadResource(const QString &type, int id);

} // namespace quillet::platform
