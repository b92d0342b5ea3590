#include "shell/uUpdateAddress.h"
#include "core/uSettings.h"

#include "platform/CodePage.h"

#include <QList>
#include <QUrl>
#include <vector>

namespace quillet::shell
{

namespace
{

constexpr int kHttpsPort = 443;

bool hasScheme(const QUrl &url, const char *scheme)
{
    return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

// The bytes of text in code page 936 with every byte a URL may not carry as it is (non-ASCII,
// blanks, control characters) percent-encoded; QUrl encodes what else its component needs.
QString ansiEncoded(const QString &text)
{
    QString out;
    for (const char ch : quillet::platform::toCodePage936(text)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F)
            out += QLatin1Char('%') + QString::number(c, 16).toUpper().rightJustified(2, u'0');
        else
            out += QLatin1Char(ch);
    }
    return out;
}

// A host the update may come from, in ACE form, and the ports taken on it.
struct Source {
    QString host;
    QList<int> ports;
};

Source sourceOf(const QUrl &url)
{
    Source s{url.host(QUrl::EncodeUnicode), {kHttpsPort}};
    if (url.port() >= 0 && url.port() != kHttpsPort)
        s.ports.append(url.port());
    return s;
}

} // namespace

TUpdateAddress CheckUpdateAddress(const QString &address, const QByteArray &mainServiceUrl,
                                  const QString &userHost, bool plainHttpOnLoopback)
{
    QUrl url(address.trimmed(), QUrl::TolerantMode);
    const bool plainOnLoopback =
        plainHttpOnLoopback && hasScheme(url, "http") && url.host() == QLatin1String("127.0.0.1");
    if (!hasScheme(url, "https") && !plainOnLoopback)
        return {{}, QStringLiteral("升级地址不是安全的 https 地址，未下载。")};

    // The address is sent as QUrl writes it out, so libcurl meets the host compared below.
    url.setPath(ansiEncoded(url.path(QUrl::PrettyDecoded)), QUrl::TolerantMode);
    if (url.hasQuery())
        url.setQuery(ansiEncoded(url.query(QUrl::PrettyDecoded)), QUrl::TolerantMode);
    const QByteArray wire = url.isValid() ? url.toEncoded(QUrl::RemoveFragment) : QByteArray();
    const QUrl sent = QUrl::fromEncoded(wire, QUrl::StrictMode);
    const QString host = sent.host(QUrl::EncodeUnicode);
    if (wire.isEmpty() || !sent.isValid() || host.isEmpty())
        return {{}, QStringLiteral("升级地址无效，未下载。")};
    const int port = sent.port(plainOnLoopback ? 80 : kHttpsPort);

    const Source main =
        sourceOf(QUrl(quillet::platform::fromCodePage936(mainServiceUrl).trimmed()));
    std::vector<Source> sources{main};
    if (!userHost.trimmed().isEmpty())
        sources.push_back(sourceOf(QUrl(QStringLiteral("https://") + userHost.trimmed())));
    bool knownHost = false;
    for (const Source &s : sources) {
        if (s.host.isEmpty() || s.host.compare(host, Qt::CaseInsensitive) != 0)
            continue;
        if (s.ports.contains(port))
            return {wire, {}};
        knownHost = true;
    }
    if (knownHost)
        return {{},
                QStringLiteral("升级地址的端口 %1 不是服务器 %2 的端口，未下载。如确需从此端口"
                               "升级，请在 config.ini 的 [%3] 节写入 %4=%2:%1。")
                    .arg(QString::number(port), host, config::UpdateHost.section(),
                         config::UpdateHost.key())};
    return {{},
            QStringLiteral("升级地址不在服务器 %1 上，未下载。如确需从 %2 升级，"
                           "请在 config.ini 的 [%3] 节写入 %4=%2。")
                .arg(main.host, host, config::UpdateHost.section(), config::UpdateHost.key())};
}

} // namespace quillet::shell
