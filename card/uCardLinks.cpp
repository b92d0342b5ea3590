#include "card/uCardLinks.h"

#include <QRegularExpression>

namespace
{

QUrl withPath(const QString &scheme, const QString &value)
{
    // The value is a path: "?" and "#" are encoded, so nothing of it becomes a query or header.
    QUrl url;
    url.setScheme(scheme);
    url.setPath(value, QUrl::DecodedMode);
    return url;
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl webSite(const QString &text)
{
    // "host:8080/..." has no scheme; "javascript:..." or "file:..." has one that is not a web one.
    static const QRegularExpression schemed(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    const QRegularExpressionMatch m = schemed.match(text);
    if (m.hasMatch() && !isWebScheme(m.captured(1).toLower()))
        return {};
    QUrl url(m.hasMatch() ? text : QStringLiteral("http://") + text, QUrl::TolerantMode);
    if (!url.isValid() || !isWebScheme(url.scheme()) || url.host().isEmpty())
        return {};
    return url;
}

QUrl mapPage(const QString &address, const QByteArray &serverUrl)
{
    const QString host = ServiceWebHost(serverUrl);
    if (host.isEmpty())
        return {};
    // Percent-encoded UTF-8: the %uXXXX form of escape() is not valid in a URL.
    return QUrl::fromEncoded(host.toUtf8() +
                                 "/showMap4PC.html?address=" + QUrl::toPercentEncoding(address),
                             QUrl::StrictMode);
}

} // namespace

QString ServiceWebHost(const QByteArray &serverUrl)
{
    const QUrl base = QUrl::fromEncoded(serverUrl, QUrl::TolerantMode);
    if (!base.isValid() || !isWebScheme(base.scheme()) || base.host().isEmpty())
        return {};
    return base
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                  QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

QUrl ItemLinkUrl(int kind, const QString &text, const QByteArray &serverUrl)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return {};
    switch (kind) {
    case 131:
        return mapPage(value, serverUrl);
    case 133:
        return withPath(QStringLiteral("mailto"), value);
    case 135:
        return webSite(value);
    case 181:
        return withPath(QStringLiteral("tel"), value);
    case 182:
        return withPath(QStringLiteral("fax"), value);
    default:
        return {};
    }
}
