/*
 * Carries the client's HTTP traffic over two components: IdHTTP1 for the main service and every
 * file transfer, IdHTTP2 for the exhibition service's JSON posts. Each call takes its base URL
 * (the override, or the main URL when the override is empty), compares it with the exhibition URL
 * to pick the component and its recursive call lock, and reads its limits per call. stateMutex_
 * guards only the URLs, cookie, progress hook and limits, and is held just long enough to copy
 * them, never across a round trip. The newest instance registers itself for CurrentTransfer, and
 * reachability is graded from ten timed echoes.
 */
#include "core/udm_transfer.h"

#include "core/Ulog.h"
#include "core/Uutil.h"
#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <limits>

using quillet::platform::EchoError;
using quillet::platform::EchoReply;
using quillet::platform::HttpClient;
using quillet::platform::HttpError;
using quillet::platform::HttpReplyRefused;

namespace
{

// Set by every constructor, so the newest instance wins; a destructor clears it only while it
// still points at that instance.
std::atomic<TdmTransfer *> currentTransfer{nullptr};

constexpr int kConnectTimeoutMs = 5000;
constexpr int kReadTimeoutMs = 8000;
constexpr int kEchoTimeoutMs = 3000;
constexpr int kEchoPacketSize = 32;
constexpr int kEchoCount = 10;
constexpr char kMainContentType[] = "text/plain;charset=UTF-8";

// The low-speed limit comes from the limits passed in, which at construction are the defaults of
// limits_.
void configure(HttpClient &client, const char *contentType, const TTransferLimits &limits)
{
    client.setAccept("text/html, */*");
    client.setUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    client.setConnectTimeoutMs(kConnectTimeoutMs);
    client.setReadTimeoutMs(kReadTimeoutMs);
    client.setLowSpeedLimit(limits.lowSpeedBytes, limits.lowSpeedSeconds);
    client.setContentType(contentType);
}

std::string urlOf(const QByteArray &base, const QByteArray &path)
{
    // Base and path are joined as they are; no slash is added between them.
    return (base + path).toStdString();
}

// Port used for the TCP round trip when no echo socket can be had.
int servicePort(const QByteArray &url)
{
    const QUrl u(QString::fromLatin1(url));
    return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

TdmTransfer *CurrentTransfer()
{
    return currentTransfer.load();
}

TdmTransfer::TdmTransfer()
{
    configure(IdHTTP1, kMainContentType, limits_);
    configure(IdHTTP2, "application/json;charset=UTF-8", limits_);
    // Each hook copies progress_ under the lock and calls it after releasing it, so a hook that
    // calls SetProgressHook does not deadlock on the non-recursive mutex, and a hook cleared with
    // {} is skipped.
    IdHTTP1.setProgressHook({[this](qint64 total) {
                                 ProgressHook hook;
                                 {
                                     std::lock_guard lock(stateMutex_);
                                     hook = progress_;
                                 }
                                 if (hook.begin)
                                     hook.begin(total);
                             },
                             [this](qint64 done) {
                                 ProgressHook hook;
                                 {
                                     std::lock_guard lock(stateMutex_);
                                     hook = progress_;
                                 }
                                 if (hook.work)
                                     hook.work(done);
                             }});
    // The default echo client; SetEchoClient replaces it and the old one is destroyed.
    auto icmp = std::make_unique<quillet::platform::IcmpEcho>();
    icmp->setReceiveTimeoutMs(kEchoTimeoutMs);
    icmp->setPacketSize(kEchoPacketSize);
    echo_ = std::move(icmp);
    currentTransfer = this;
}

TdmTransfer::~TdmTransfer()
{
    TdmTransfer *self = this;
    // The compare-exchange leaves the registration alone when a newer instance has taken it.
    currentTransfer.compare_exchange_strong(self, nullptr);
}

void TdmTransfer::SetServiceUrls(const QByteArray &serverUrl, const QByteArray &exhibitionUrl)
{
    std::lock_guard lock(stateMutex_);
    serverUrl_ = serverUrl;
    exhibitionUrl_ = exhibitionUrl;
}

QByteArray TdmTransfer::MainServiceUrl() const
{
    std::lock_guard lock(stateMutex_);
    return serverUrl_;
}

QByteArray TdmTransfer::ExhibitionServiceUrl() const
{
    std::lock_guard lock(stateMutex_);
    return exhibitionUrl_;
}

QByteArray TdmTransfer::baseFor(const QByteArray &baseOverride) const
{
    return baseOverride.isEmpty() ? MainServiceUrl() : baseOverride;
}

bool TdmTransfer::isExhibition(const QByteArray &base) const
{
    // Byte equality only: an override equal to the configured exhibition URL is routed to IdHTTP2
    // and exhibitionCall_.
    return base == ExhibitionServiceUrl();
}

TdmTransfer::CallLock TdmTransfer::LockFor(const QByteArray &baseOverride)
{
    // The same choice PostJson makes, so a caller holding this across re-login and resend shuts
    // out other threads on that component while its own PostJson relocks the recursive mutex.
    return CallLock(isExhibition(baseFor(baseOverride)) ? exhibitionCall_ : mainCall_);
}

void TdmTransfer::SetLimits(const TTransferLimits &limits)
{
    {
        std::lock_guard lock(stateMutex_);
        limits_ = limits;
    }
    // Only the low-speed limit lives in the clients; time-outs and size limits are read from
    // limits_ on each call.
    for (HttpClient *client : {&IdHTTP1, &IdHTTP2})
        client->setLowSpeedLimit(limits.lowSpeedBytes, limits.lowSpeedSeconds);
}

TTransferLimits TdmTransfer::Limits() const
{
    std::lock_guard lock(stateMutex_);
    return limits_;
}

QString TdmTransfer::PostJson(const QByteArray &path, const QString &body,
                              const QByteArray &baseOverride)
{
    const QByteArray base = baseFor(baseOverride);
    const bool exhibition = isExhibition(base);
    const CallLock lock(exhibition ? exhibitionCall_ : mainCall_);
    HttpClient &client = exhibition ? IdHTTP2 : IdHTTP1;
    // Reset on every main call because PostToStream and PostMultipart change the content type of
    // the same IdHTTP1.
    if (!exhibition)
        client.setContentType(kMainContentType);
    const TTransferLimits limits = Limits();
    // maxJsonReplyBytes is unsigned; clamping keeps a very large value from turning negative as
    // qint64.
    const HttpClient::RequestOptions options{
        .totalTimeoutMs = limits.jsonTotalMs,
        .maxReplyBytes = static_cast<qint64>(
            std::min<size_t>(limits.maxJsonReplyBytes, std::numeric_limits<qint64>::max()))};
    std::string reply;
    try {
        client.post(urlOf(base, path), body.toUtf8().toStdString(), HttpClient::into(reply),
                    options);
        // Reached only when the post did not throw; the cookie is read from IdHTTP1's last reply.
        SaveSessionCookie();
    } catch (const HttpReplyRefused &e) {
        // Told apart from a lost connection in the log: the reply came, and was refused.
        WriteLog(QString::fromLatin1(path) + QStringLiteral(": reply refused: ") +
                 QString::fromStdString(e.what()));
        return QString();
    } catch (const std::exception &) {
        return QString();
    }
    // Everything from the first NUL byte on is dropped from the reply text.
    const size_t nul = reply.find('\0');
    if (nul != std::string::npos)
        reply.resize(nul);
    return QString::fromStdString(reply);
}

int TdmTransfer::PostToStream(const QByteArray &path, const QByteArray &ansiBody,
                              const QByteArray &baseOverride, QIODevice &reply, qint64 maxBytes)
{
    const CallLock lock(mainCall_);
    IdHTTP1.setContentType("text/plain");
    // The body arrives in code page 936 and is sent as UTF-8.
    const QByteArray utf8 = quillet::platform::fromCodePage936(ansiBody).toUtf8();
    const int status = IdHTTP1.post(
        urlOf(baseFor(baseOverride), path), utf8.toStdString(), HttpClient::into(reply),
        {.totalTimeoutMs = Limits().fileTotalMs, .maxReplyBytes = maxBytes});
    // Rewinds so the caller reads the reply from its start; skipped when the post throws.
    reply.seek(0);
    return status;
}

int TdmTransfer::PostMultipart(const QByteArray &pathWithQuery, QIODevice &body,
                               const QByteArray &baseOverride)
{
    const CallLock lock(mainCall_);
    IdHTTP1.setContentType("multipart/form-data");
    // No size limit: the reply is not kept.
    return IdHTTP1.post(urlOf(baseFor(baseOverride), pathWithQuery), body,
                        [](const char *, size_t) { return true; },
                        {.totalTimeoutMs = Limits().fileTotalMs});
}

int TdmTransfer::GetToStream(const QByteArray &pathWithQuery, QIODevice &reply,
                             const QByteArray &baseOverride, qint64 maxBytes,
                             HttpClient::ReplyLength length)
{
    const CallLock lock(mainCall_);
    // With ReplyLength::Required a reply that announces no length is refused rather than read.
    return IdHTTP1.get(
        urlOf(baseFor(baseOverride), pathWithQuery), HttpClient::into(reply),
        {.totalTimeoutMs = Limits().fileTotalMs, .maxReplyBytes = maxBytes, .length = length});
}

QString DownloadRefusalText(const std::exception &error)
{
    // Any failure other than a refused reply gives the empty text.
    const auto *refused = dynamic_cast<const HttpReplyRefused *>(&error);
    if (!refused)
        return QString();
    switch (refused->reason()) {
    case HttpReplyRefused::Reason::TooLarge: {
        constexpr qint64 mb = qint64{1} << 20;
        const qint64 limit = refused->limit();
        // A limit of 128 << 20 bytes reads "128 MB "; a limit of 1000 reads "1000 字节".
        const QString size = limit % mb == 0 ? QStringLiteral("%1 MB ").arg(limit / mb)
                                             : QStringLiteral("%1 字节").arg(limit);
        return QStringLiteral("文件超过 %1的大小限制，未保存。").arg(size);
    }
    case HttpReplyRefused::Reason::BadLength:
        return QStringLiteral("服务器给出的文件长度无效，未保存。");
    case HttpReplyRefused::Reason::NoLength:
        return QStringLiteral("服务器没有给出文件长度，未保存。");
    case HttpReplyRefused::Reason::Incomplete:
        // A body cut short gets no text of its own and is reported like any other failure.
        break;
    }
    return QString();
}

QByteArray TdmTransfer::SessionCookie() const
{
    std::lock_guard lock(stateMutex_);
    return sessionCookie_;
}

void TdmTransfer::SaveSessionCookie()
{
    const QByteArray cookie = QByteArray::fromStdString(IdHTTP1.lastHeader("Set-Cookie"));
    // A header of 11 characters or fewer leaves the saved id unchanged.
    if (cookie.size() <= 11)
        return;
    const qsizetype semicolon = cookie.indexOf(';');
    // The id starts at the 12th character and runs to the first ";" or the end.
    const QByteArray id = semicolon < 0     ? cookie.mid(11)
                          : semicolon <= 11 ? QByteArray()
                                            : cookie.mid(11, semicolon - 11);
    std::lock_guard lock(stateMutex_);
    sessionCookie_ = id;
}

void TdmTransfer::SetProgressHook(ProgressHook hook)
{
    std::lock_guard lock(stateMutex_);
    progress_ = std::move(hook);
}

void TdmTransfer::SetEchoClient(std::unique_ptr<quillet::platform::EchoClient> client)
{
    echo_ = std::move(client);
}

void TdmTransfer::IdIcmpClient1Reply(const EchoReply &reply)
{
    // A failed echo counts in PingFailed; a reply of 100 ms or more counts in no bucket.
    if (!reply.ok) {
        ++PingFailed;
        return;
    }
    if (reply.rttMs < 10)
        ++PingUnder10;
    else if (reply.rttMs < 20)
        ++PingUnder20;
    else if (reply.rttMs < 30)
        ++PingUnder30;
    else if (reply.rttMs < 50)
        ++PingUnder50;
    else if (reply.rttMs < 100)
        ++PingUnder100;
}

int TdmTransfer::GetReachabilityGrade(const QByteArray &url)
{
    // Both the host and the service port are given, the port serving a TCP round trip when no echo
    // socket can be had.
    echo_->setTarget(GetUrlHost(url).toStdString(), servicePort(url));
    PingUnder10 = PingUnder20 = PingUnder30 = PingUnder50 = PingUnder100 = 0;
    // PingFailed starts at 100 and a thrown EchoError sets it to 10 and ends the run; the grade
    // below does not read it.
    PingFailed = 100;
    // Events are processed between echoes only on the user-interface thread, keeping windows
    // responsive; job threads skip it.
    const bool uiThread = QCoreApplication::instance() &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
    for (int i = 0; i < kEchoCount; ++i) {
        try {
            IdIcmpClient1Reply(echo_->echo());
        } catch (const EchoError &) {
            PingFailed = 10;
            break;
        }
        if (uiThread)
            QCoreApplication::processEvents();
    }
    // Running totals: c20 counts every reply under 20 ms, and so on. With 5 replies under 10 ms
    // and 2 between 10 and 20, c10 = 5 misses 6 but c20 = 7 gives grade 2; no replies at all give
    // 100.
    const int c10 = PingUnder10;
    const int c20 = c10 + PingUnder20;
    const int c30 = c20 + PingUnder30;
    const int c50 = c30 + PingUnder50;
    const int c100 = c50 + PingUnder100;
    if (c10 >= 6)
        return 1;
    if (c20 >= 7)
        return 2;
    if (c30 >= 8)
        return 3;
    if (c50 >= 9)
        return 4;
    if (c100 >= 9)
        return 5;
    return 100;
}
