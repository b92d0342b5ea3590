#pragma once
// The client's network access: the main-service and exhibition HTTP components, the echo
// client, the four transfer operations, the session id and the reachability grade.
//
// One lock per component is held across a whole server call (round trip, re-login and resend),
// so job threads and the user-interface thread never interleave their calls on a component.
#include "platform/HttpClient.h"
#include "platform/IcmpEcho.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>

class QIODevice;

// Limits of every call, so a server cannot hold a call or fill the memory as it likes.
struct TTransferLimits {
    // A whole JSON call, and a whole file sent or fetched (the update program, group files).
    int jsonTotalMs = 5 * 60 * 1000;
    int fileTotalMs = 30 * 60 * 1000;
    // A transfer slower than lowSpeedBytes a second for lowSpeedSeconds in a row fails: a reply
    // that trickles in keeps the read time-out from ever firing.
    long lowSpeedBytes = 1024;
    int lowSpeedSeconds = 30;
    // The largest JSON reply taken. The largest real ones, the whole organisation's card list
    // (about 250 bytes a card) and one card's XML (pictures up to 200 KB, Base64 on top), stay
    // far below it.
    size_t maxJsonReplyBytes = size_t{32} << 20;
    // The largest file fetched from the service (a group's attachment, a font file): well above
    // the 30 MB an attachment may have when it is sent.
    qint64 maxFileBytes = qint64{128} << 20;
    // The largest update program fetched.
    qint64 maxUpdateBytes = qint64{256} << 20;
};

class TdmTransfer
{
  public:
    using ProgressHook = quillet::platform::HttpClient::ProgressHook;
    using CallLock = std::unique_lock<std::recursive_mutex>;

    TdmTransfer();
    virtual ~TdmTransfer();
    TdmTransfer(const TdmTransfer &) = delete;
    TdmTransfer &operator=(const TdmTransfer &) = delete;

    // Base URLs of the two services, from the configuration.
    void SetServiceUrls(const QByteArray &serverUrl, const QByteArray &exhibitionUrl);
    QByteArray MainServiceUrl() const;
    QByteArray ExhibitionServiceUrl() const;

    // Posts a JSON body; the reply text, or an empty text after any failure (a reply over the
    // size limit among them, which the log names with its size). Never throws.
    QString PostJson(const QByteArray &path, const QString &body, const QByteArray &baseOverride);
    // The following throw quillet::platform::HttpError on a failed connection, a time-out or a
    // status of 400 and above, and HttpReplyRefused on a reply body over maxBytes or of another
    // length than announced, or of no known length where that is Required; the caller's stream may
    // then hold part of a reply. Returns the status (200 for a reply that came).
    int PostToStream(const QByteArray &path, const QByteArray &ansiBody,
                     const QByteArray &baseOverride, QIODevice &reply, qint64 maxBytes);
    int PostMultipart(const QByteArray &pathWithQuery, QIODevice &body,
                      const QByteArray &baseOverride);
    int GetToStream(const QByteArray &pathWithQuery, QIODevice &reply,
                    const QByteArray &baseOverride, qint64 maxBytes,
                    quillet::platform::HttpClient::ReplyLength length =
                        quillet::platform::HttpClient::ReplyLength::Optional);

    // The session id taken from the main service's cookie; empty until the first one came.
    QByteArray SessionCookie() const;
    void SaveSessionCookie();

    // The program keeps the defaults; tests lower them.
    void SetLimits(const TTransferLimits &limits);
    TTransferLimits Limits() const;

    // Progress of the main component's transfers (a wait window's bar); cleared with {}.
    void SetProgressHook(ProgressHook hook);

    // Grade of how well the URL's host answers echoes: 1 (best) to 5, or 100 unreachable.
    int GetReachabilityGrade(const QByteArray &url);
    void IdIcmpClient1Reply(const quillet::platform::EchoReply &reply);
    // Replaces the echo client (tests script the replies).
    void SetEchoClient(std::unique_ptr<quillet::platform::EchoClient> client);

    // Held by a server call across its round trip, re-login and resend.
    CallLock LockFor(const QByteArray &baseOverride);

    quillet::platform::HttpClient IdHTTP1; // main service and every non-JSON transfer
    quillet::platform::HttpClient IdHTTP2; // exhibition service's JSON posts

    int PingUnder10 = 0;
    int PingUnder20 = 0;
    int PingUnder30 = 0;
    int PingUnder50 = 0;
    int PingUnder100 = 0;
    int PingFailed = 0;

  private:
    QByteArray baseFor(const QByteArray &baseOverride) const;
    bool isExhibition(const QByteArray &base) const;

    mutable std::mutex stateMutex_;
    QByteArray serverUrl_;
    QByteArray exhibitionUrl_;
    QByteArray sessionCookie_;
    ProgressHook progress_;
    TTransferLimits limits_;
    std::recursive_mutex mainCall_;
    std::recursive_mutex exhibitionCall_;
    std::unique_ptr<quillet::platform::EchoClient> echo_;
};

// What the user is told about a download the client refused: a file over its size limit, a
// length from the server that is no number, or none where one is required. Empty for every other
// failure (no connection, an error status, a body cut short), which the caller reports as it always
// has.
QString DownloadRefusalText(const std::exception &error);

// The transport the server-call core posts through: the most recently created one that still
// exists (the data module's in the program). Null when there is none.
TdmTransfer *CurrentTransfer();
