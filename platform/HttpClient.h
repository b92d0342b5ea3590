#pragma once
// One HTTP client component over libcurl. Each instance keeps its own cookies (in memory, for as
// long as it lives), its own request headers, time-outs and speed limit, and the headers of its
// last response; a request's total time, size limit and length rule come with the request.
// POST goes out as HTTP/1.0; redirects are not followed; TLS is verified.
//
// The status is the one libcurl read (CURLINFO_RESPONSE_CODE); a header line that claims another
// is only a header. Failures (no connection, time-outs, a reply too slow, a dropped connection, a
// connection closed inside the reply's headers, a status of 400 or above) throw HttpError; the
// body of an error status is not handed to the caller's sink. A reply whose body cannot be trusted
// whole throws HttpReplyRefused: a Content-Length that is no plain decimal number, a body over the
// size limit, or a body of another length than announced (and, when asked for, a body of no known
// length). Lines libcurl hands over after the final header block (a chunked body's trailer) are
// no headers: they change neither the length nor the framing, and are not kept.
#include "platform/Error.h"

#include <QtGlobal>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class QIODevice;

namespace quillet::platform
{

class HttpError : public Error
{
  public:
    HttpError(const std::string &message, int status = 0) : Error(message), status_(status) {}
    // The reply's HTTP status as libcurl read it: the error status, or that of a refused reply;
    // 0 when no response came.
    int status() const { return status_; }

  private:
    int status_;
};

class HttpReplyRefused : public HttpError
{
  public:
    enum class Reason {
        BadLength,  // the Content-Length is no plain decimal number (or beyond 2^63 - 1)
        TooLarge,   // announced or received past the size limit
        Incomplete, // the body has another length than its Content-Length announced
        NoLength,   // the reply's end cannot be told from a dropped connection (ReplyLength)
    };
    HttpReplyRefused(Reason reason, qint64 announced, qint64 received, qint64 limit,
                     int status = 0);

    Reason reason() const { return reason_; }
    // The Content-Length, -1 when there was none or it was not a number.
    qint64 announced() const { return announced_; }
    // Body bytes that came before the refusal (with TooLarge, the first chunk past the limit).
    qint64 received() const { return received_; }
    // The size limit of the transfer; 0 when it had none.
    qint64 limit() const { return limit_; }

  private:
    Reason reason_;
    qint64 announced_;
    qint64 received_;
    qint64 limit_;
};

// Required: a reply is taken only when it plainly marks its own end (ReplyFraming.h): one over
// HTTP/2 or later, or over HTTP/1.x a status of 200 with one Content-Length or chunked encoding
// in a well-formed header block. Any other below 400 is refused as having no length, before its
// body, since a connection that closes early could pass for its end; the refusal carries the
// reply's final status (or the 1xx libcurl reads a body under), so that a status other than 200
// can be told from a 200 without a length.
enum class ReplyLength { Optional, Required };

// What one request may take.
struct HttpRequestOptions {
    // Longest time the whole request may take; 0: no limit.
    int totalTimeoutMs = 0;
    // The largest reply body taken, in bytes; 0: no limit. A larger Content-Length is refused
    // before any body byte, a body that grows past it when it does.
    qint64 maxReplyBytes = 0;
    ReplyLength length = ReplyLength::Optional;
};

class HttpClient
{
  public:
    // Receives body bytes as they arrive; return false to abort the transfer.
    using Sink = std::function<bool(const char *data, size_t size)>;
    // Transfer progress: begin with the expected byte count, then the bytes moved so far.
    // Sending and receiving each start a transfer of their own.
    struct ProgressHook {
        std::function<void(qint64 total)> begin;
        std::function<void(qint64 done)> work;
    };
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using ReplyLength = platform::ReplyLength;
    using RequestOptions = HttpRequestOptions;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    void setAccept(const std::string &value);
    void setUserAgent(const std::string &value);
    void setContentType(const std::string &value);
    std::string contentType() const;
    void setConnectTimeoutMs(int ms);
    // Longest wait for the next bytes of a transfer.
    void setReadTimeoutMs(int ms);
    // A transfer slower than bytesPerSecond for `seconds` in a row fails; 0: no limit.
    void setLowSpeedLimit(long bytesPerSecond, int seconds);
    void setProgressHook(ProgressHook hook);

    // POST the body to url; the reply body goes to sink. Returns the status.
    int post(const std::string &url, const std::string &body, const Sink &sink,
             const RequestOptions &options = {});
    // The body is the device's bytes from its position on; a device that cannot be read to its
    // end throws HttpError before anything is sent.
    int post(const std::string &url, QIODevice &body, const Sink &sink,
             const RequestOptions &options = {});
    // GET url into sink. Returns the status.
    int get(const std::string &url, const Sink &sink, const RequestOptions &options = {});

    // Sinks over a string and over a device.
    static Sink into(std::string &out);
    static Sink into(QIODevice &out);

    // Status and headers of the last response (empty before the first).
    int lastStatus() const;
    Headers lastHeaders() const;
    // Value of the first header of that name in the last response, "" when none.
    std::string lastHeader(const std::string &name) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quillet::platform
