#pragma once
// One HTTP client component over a libcurl easy handle. Each instance keeps its own cookies
// (in memory, for as long as it lives), its own request headers and time-outs, and the headers
// of its last response. POST goes out as HTTP/1.0; redirects are not followed; TLS is verified.
//
// Failures (no connection, time-outs, a dropped connection, a status of 400 or above) throw
// HttpError; the body of an error status is not handed to the caller's sink.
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
    // The HTTP status for an error status; 0 when no response came.
    int status() const { return status_; }

  private:
    int status_;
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
    void setProgressHook(ProgressHook hook);

    // POST the body to url; the reply body goes to sink. Returns the status.
    int post(const std::string &url, const std::string &body, const Sink &sink);
    // The body is the device's bytes from its position on; a device that cannot be read to its
    // end throws HttpError before anything is sent.
    int post(const std::string &url, QIODevice &body, const Sink &sink);
    // GET url into sink. Returns the status.
    int get(const std::string &url, const Sink &sink);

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
