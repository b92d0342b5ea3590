/*
 * Builds the Qt resource path ":/type/name" and reads its bytes from there; the numeric overloads
 * write the number in decimal and go through the named ones.
 */
#include "platform/Resources.h"

#include <QFile>

namespace quillet::platform
{

QString resourcePath(const QString &type, const QString &name)
{
    return QStringLiteral(":/") + type + u'/' + name;
}

QString resourcePath(const QString &type, int id)
{
    return resourcePath(type, QString::number(id));
}

std::optional<QByteArray> loadResource(const QString &type, const QString &name)
{
    QFile file(resourcePath(type, name));
    // Only a failed open gives nullopt, so an empty resource comes back as an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> loadResource(const QString &type, int id)
{
    return loadResource(type, QString::number(id));
}

} // namespace quillet::platform
