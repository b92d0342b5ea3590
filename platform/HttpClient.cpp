#include "platform/HttpClient.h"

#include "platform/CurlLibrary.h"
#include "platform/ReplyFraming.h"

#include <QByteArray>
#include <QIODevice>
#include <QScopeGuard>
#include <chrono>
#include <limits>
#include <optional>
#include <string_view>
#include <strings.h>

namespace quillet::platform
{

namespace
{

std::string trimmed(std::string s)
{
    const auto notBlank = [](unsigned char c) {
        return c != ' ' && c != '\t' && c != '\r' && c != '\n';
    };
    while (!s.empty() && !notBlank(s.back()))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && !notBlank(s[i]))
        ++i;
    return s.substr(i);
}

// A Content-Length as it must be: decimal digits only, within the range of qint64.
std::optional<qint64> plainLength(const std::string &value)
{
    if (value.empty())
        return std::nullopt;
    qint64 n = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (n > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

std::string refusalText(HttpReplyRefused::Reason reason, qint64 announced, qint64 received,
                        qint64 limit)
{
    using Reason = HttpReplyRefused::Reason;
    const std::string limitText = " over the limit of " + std::to_string(limit) + " bytes";
    switch (reason) {
    case Reason::BadLength:
        return "The reply's Content-Length is not a plain decimal number.";
    case Reason::TooLarge:
        return announced >= 0
                   ? "The reply of " + std::to_string(announced) + " bytes is" + limitText + "."
                   : "The reply of at least " + std::to_string(received) + " bytes is" + limitText +
                         ".";
    case Reason::NoLength:
        return "The reply gives no length, so a cut reply could not be told from a whole one.";
    case Reason::Incomplete:
        break;
    }
    return "The reply has " + std::to_string(received) + " bytes where its Content-Length said " +
           std::to_string(announced) + ".";
}

} // namespace

HttpReplyRefused::HttpReplyRefused(Reason reason, qint64 announced, qint64 received, qint64 limit,
                                   int status)
    : HttpError(refusalText(reason, announced, received, limit), status), reason_(reason),
      announced_(announced), received_(received), limit_(limit)
{
}

// Every request runs on an easy handle of its own: libcurl 7.88 keeps header state from one
// transfer to the next on a handle, and a later reply that opens its headers with a folded line
// then reads freed memory. What must outlive a request (cookies, DNS, TLS sessions) lives in the
// share handle; the component's mutex keeps its transfers one at a time, so it needs no locks.
struct HttpClient::Impl {
    using Clock = std::chrono::steady_clock;

    // An easy handle that frees itself through the loaded library.
    struct EasyFree {
        const CurlLibrary *api;
        void operator()(CURL *handle) const { api->easy_cleanup(handle); }
    };
    using EasyHandle = std::unique_ptr<CURL, EasyFree>;

    const CurlLibrary *api = nullptr;
    CURLSH *share = nullptr;
    mutable std::mutex mutex;
    std::string accept;
    std::string userAgent;
    std::string contentType;
    long connectTimeoutMs = 0;
    long readTimeoutMs = 0;
    long lowSpeedBytes = 0;
    long lowSpeedSeconds = 0;
    ProgressHook progress;

    // Last response: libcurl's status, the status line as it came (for messages only), the
    // headers of its last block.
    int status = 0;
    std::string statusLine;
    Headers headers;

    // Per transfer.
    qint64 maxReplyBytes = 0;
    const Sink *sink = nullptr;
    bool sinkRefused = false;
    Clock::time_point lastActivity;
    curl_off_t lastUp = 0;
    curl_off_t lastDown = 0;
    bool upBegun = false;
    bool downBegun = false;
    bool readTimedOut = false;
    // Body bytes of the current response, its Content-Length (-1: none), and why it was refused.
    qint64 received = 0;
    qint64 announced = -1;
    CURL *transfer = nullptr;
    // A header block has begun and not ended yet; the final one has ended, so that what the
    // header callback gets now is a trailer; body bytes came (after a 101 libcurl reads the rest
    // as body). Each transfer starts them afresh: it sends one request, as redirects are not
    // followed and no proxy is used (libcurl sends it again only on a reused connection that
    // closed before any reply came).
    bool blockOpen = false;
    bool headersEnded = false;
    bool bodyCame = false;
    ReplyFraming framing;
    bool requireLength = false;
    std::optional<HttpReplyRefused> refusal;
    char errorText[CURL_ERROR_SIZE] = {};

    static size_t onHeader(char *data, size_t size, size_t n, void *self)
    {
        auto *d = static_cast<Impl *>(self);
        const std::string line(data, size * n);
        d->lastActivity = Clock::now();
        if (d->headersEnded)
            return size * n;
        // The status is the one libcurl read from the block's first line; a later line that
        // looks like a status line is only a header.
        const long code = d->responseCode();
        d->status = static_cast<int>(code);
        if (d->requireLength)
            d->framing.headerLine(line, code);
        if (!line.empty() && (line[0] == '\r' || line[0] == '\n')) {
            // libcurl ends a block at any line that opens with CR or LF; after a final one, the
            // body.
            d->blockOpen = false;
            if (code >= 200)
                d->headersEnded = true;
        } else if (!d->blockOpen) {
            // A new response (also after an interim 100): forget the headers of the last one.
            d->blockOpen = true;
            d->headers.clear();
            d->statusLine = trimmed(line);
            d->announced = -1;
        } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
            d->headers.emplace_back(trimmed(line.substr(0, colon)),
                                    trimmed(line.substr(colon + 1)));
            const auto &[name, value] = d->headers.back();
            if (strcasecmp(name.c_str(), "Content-Length") == 0 && !d->takeLength(value))
                return 0;
        }
        if (!d->framingAllows(false))
            return 0;
        return size * n;
    }

    // libcurl reads a Content-Length beyond 2^63 as none and takes "1e3" as 1, so a reply that
    // would be read until the connection closes, or cut, is refused here before its body. An
    // error status keeps its own failure.
    bool takeLength(const std::string &value)
    {
        if (status >= 400)
            return true;
        const std::optional<qint64> length = plainLength(value);
        if (!length || (announced >= 0 && *length != announced)) {
            refuse(HttpReplyRefused::Reason::BadLength, -1, 0);
            return false;
        }
        if (maxReplyBytes > 0 && *length > maxReplyBytes) {
            refuse(HttpReplyRefused::Reason::TooLarge, *length, 0);
            return false;
        }
        announced = *length;
        return true;
    }

    // Where a length is required, a reply is taken only once its framing is known: one that has
    // none is refused once its final status is known (an interim block may spoil the framing of
    // a 404 as well as of a 200, and the refusal carries the status), always before its body. An
    // error status keeps its own failure, its body never reaching the sink.
    bool framingAllows(bool body)
    {
        using Verdict = ReplyFraming::Verdict;
        if (!requireLength || status >= 400 || framing.verdict() == Verdict::Framed ||
            (!body && !headersEnded))
            return true;
        refuse(HttpReplyRefused::Reason::NoLength, -1, 0);
        return false;
    }

    // The refusal of the current transfer, with the status libcurl read.
    void refuse(HttpReplyRefused::Reason reason, qint64 announcedBytes, qint64 receivedBytes)
    {
        refusal.emplace(reason, announcedBytes, receivedBytes, maxReplyBytes,
                        static_cast<int>(responseCode()));
    }

    long responseCode() const
    {
        long code = 0;
        if (transfer)
            api->easy_getinfo(transfer, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // The request as sent shows the protocol libcurl used, which a reply that must mark its end
    // is judged by (a status line could claim any). Only those transfers pay for libcurl's
    // verbose output.
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        if (type == CURLINFO_HEADER_OUT)
            static_cast<Impl *>(self)->framing.requestSent(std::string_view(data, size));
        return 0;
    }

    static size_t onBody(char *data, size_t size, size_t n, void *self)
    {
        auto *d = static_cast<Impl *>(self);
        d->lastActivity = Clock::now();
        const size_t bytes = size * n;
        d->bodyCame = true;
        d->status = static_cast<int>(d->responseCode());
        // The body of an error status never reaches the caller.
        if (d->status >= 400)
            return bytes;
        if (!d->framingAllows(true))
            return 0;
        const auto count = static_cast<qint64>(bytes);
        if (d->maxReplyBytes > 0 && count > d->maxReplyBytes - d->received) {
            d->refuse(HttpReplyRefused::Reason::TooLarge, d->announced, d->received + count);
            return 0;
        }
        d->received += count;
        if (d->sink && *d->sink && !(*d->sink)(data, bytes)) {
            d->sinkRefused = true;
            return 0;
        }
        return bytes;
    }

    static int onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow)
    {
        auto *d = static_cast<Impl *>(self);
        const auto now = Clock::now();
        if (ulNow != d->lastUp || dlNow != d->lastDown)
            d->lastActivity = now;
        if (ulTotal > 0 && !d->upBegun) {
            d->upBegun = true;
            if (d->progress.begin)
                d->progress.begin(ulTotal);
        }
        if (ulNow != d->lastUp && d->progress.work)
            d->progress.work(ulNow);
        if ((dlTotal > 0 || dlNow > 0) && !d->downBegun) {
            d->downBegun = true;
            if (d->progress.begin)
                d->progress.begin(dlTotal);
        }
        if (dlNow != d->lastDown && d->progress.work)
            d->progress.work(dlNow);
        d->lastUp = ulNow;
        d->lastDown = dlNow;
        if (d->readTimeoutMs > 0 &&
            now - d->lastActivity > std::chrono::milliseconds(d->readTimeoutMs)) {
            d->readTimedOut = true;
            return 1;
        }
        return 0;
    }

    // The library and the share handle are made for the first request, so that libcurl is
    // loaded only when needed.
    void open()
    {
        if (share)
            return;
        api = curlLibrary();
        if (api)
            share = api->share_init();
        if (!share)
            throw HttpError("The HTTP client could not be created.");
        for (const curl_lock_data data :
             {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
            api->share_setopt(share, CURLSHOPT_SHARE, data);
    }

    // A fresh handle with the options every request shares.
    EasyHandle prepare(const std::string &url, curl_slist *&requestHeaders)
    {
        open();
        EasyHandle handle(api->easy_init(), EasyFree{api});
        if (!handle)
            throw HttpError("The HTTP client could not be created.");
        const auto set = [curl = handle.get(), this](CURLoption option, auto value) {
            api->easy_setopt(curl, option, value);
        };
        set(CURLOPT_SHARE, share);
        set(CURLOPT_COOKIEFILE, ""); // the cookie engine, over the share's jar
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_PROXY, "");
        set(CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
        set(CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytes);
        set(CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
        set(CURLOPT_USERAGENT, userAgent.empty() ? nullptr : userAgent.c_str());
        set(CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &Impl::onBody);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
        set(CURLOPT_XFERINFODATA, this);
        set(CURLOPT_ERRORBUFFER, errorText);
        if (!accept.empty())
            requestHeaders = api->slist_append(requestHeaders, ("Accept: " + accept).c_str());
        requestHeaders = api->slist_append(requestHeaders, "Expect:");
        return handle;
    }

    int perform(const EasyHandle &handle, const Sink &s, curl_slist *requestHeaders,
                const RequestOptions &options)
    {
        CURL *curl = handle.get();
        api->easy_setopt(curl, CURLOPT_HTTPHEADER, requestHeaders);
        api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs));
        requireLength = options.length == ReplyLength::Required;
        if (requireLength) {
            // Verbose output goes to the debug function alone, which takes each request sent.
            api->easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
            api->easy_setopt(curl, CURLOPT_DEBUGDATA, this);
            api->easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        }
        maxReplyBytes = options.maxReplyBytes;
        // The reply of this transfer's request is the one that counts now. (The framing starts
        // afresh from the request as sent, where it is judged.)
        status = 0;
        statusLine.clear();
        headers.clear();
        announced = -1;
        blockOpen = headersEnded = bodyCame = false;
        sink = &s;
        sinkRefused = false;
        readTimedOut = false;
        upBegun = downBegun = false;
        lastUp = lastDown = 0;
        received = 0;
        refusal.reset();
        errorText[0] = '\0';
        lastActivity = Clock::now();
        transfer = curl;
        const auto transferDone = qScopeGuard([this] { transfer = nullptr; });
        const CURLcode rc = api->easy_perform(curl);
        status = static_cast<int>(responseCode());
        sink = nullptr;
        api->slist_free_all(requestHeaders);
        // libcurl refuses a negative or non-numeric length itself, before the header reaches us.
        if (rc == CURLE_WEIRD_SERVER_REPLY &&
            std::string_view(errorText).starts_with("Invalid Content-Length"))
            refuse(HttpReplyRefused::Reason::BadLength, -1, 0);
        if (rc != CURLE_OK) {
            if (refusal)
                throw *refusal;
            if (readTimedOut)
                throw HttpError("Read timed out.");
            if (sinkRefused)
                throw HttpError("The reply could not be stored.");
            throw HttpError(api->easy_strerror(rc));
        }
        if (status >= 400)
            throw HttpError(
                statusLine.empty() ? "HTTP error " + std::to_string(status) : statusLine, status);
        // libcurl takes a connection closed inside the headers for the reply's end.
        if (!headersEnded && !bodyCame)
            throw HttpError("The connection closed before the reply's headers ended.");
        if (!framingAllows(true))
            throw *refusal; // the callbacks refuse it first; this is a safety net
        if (announced >= 0 && received != announced && status != 204 && status != 304)
            throw HttpReplyRefused(HttpReplyRefused::Reason::Incomplete, announced, received,
                                   maxReplyBytes, static_cast<int>(responseCode()));
        return status;
    }

    int post(const std::string &url, const std::string &body, const Sink &s,
             const RequestOptions &options)
    {
        std::lock_guard lock(mutex);
        curl_slist *h = nullptr;
        const EasyHandle handle = prepare(url, h);
        CURL *c = handle.get();
        api->easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
        api->easy_setopt(c, CURLOPT_POST, 1L);
        api->easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        api->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        h = api->slist_append(h, ("Content-Type: " + contentType).c_str());
        return perform(handle, s, h, options);
    }

    int get(const std::string &url, const Sink &s, const RequestOptions &options)
    {
        std::lock_guard lock(mutex);
        curl_slist *h = nullptr;
        const EasyHandle handle = prepare(url, h);
        api->easy_setopt(handle.get(), CURLOPT_HTTPGET, 1L);
        api->easy_setopt(handle.get(), CURLOPT_HTTP_VERSION,
                         static_cast<long>(CURL_HTTP_VERSION_NONE));
        return perform(handle, s, h, options);
    }
};

HttpClient::HttpClient() : d(std::make_unique<Impl>()) {}

HttpClient::~HttpClient()
{
    if (d->share)
        d->api->share_cleanup(d->share);
}

void HttpClient::setAccept(const std::string &value)
{
    std::lock_guard lock(d->mutex);
    d->accept = value;
}

void HttpClient::setUserAgent(const std::string &value)
{
    std::lock_guard lock(d->mutex);
    d->userAgent = value;
}

void HttpClient::setContentType(const std::string &value)
{
    std::lock_guard lock(d->mutex);
    d->contentType = value;
}

std::string HttpClient::contentType() const
{
    std::lock_guard lock(d->mutex);
    return d->contentType;
}

void HttpClient::setConnectTimeoutMs(int ms)
{
    std::lock_guard lock(d->mutex);
    d->connectTimeoutMs = ms;
}

void HttpClient::setReadTimeoutMs(int ms)
{
    std::lock_guard lock(d->mutex);
    d->readTimeoutMs = ms;
}

void HttpClient::setLowSpeedLimit(long bytesPerSecond, int seconds)
{
    std::lock_guard lock(d->mutex);
    d->lowSpeedBytes = bytesPerSecond;
    d->lowSpeedSeconds = seconds;
}

void HttpClient::setProgressHook(ProgressHook hook)
{
    std::lock_guard lock(d->mutex);
    d->progress = std::move(hook);
}

int HttpClient::post(const std::string &url, const std::string &body, const Sink &sink,
                     const RequestOptions &options)
{
    return d->post(url, body, sink, options);
}

int HttpClient::post(const std::string &url, QIODevice &body, const Sink &sink,
                     const RequestOptions &options)
{
    // A body that cannot be read to its end is never sent cut short.
    const qint64 expected = body.isSequential() ? -1 : body.size() - body.pos();
    const QByteArray bytes = body.readAll();
    if (expected >= 0 && bytes.size() != expected)
        throw HttpError("the request body could not be read");
    return d->post(url, bytes.toStdString(), sink, options);
}

int HttpClient::get(const std::string &url, const Sink &sink, const RequestOptions &options)
{
    return d->get(url, sink, options);
}

HttpClient::Sink HttpClient::into(std::string &out)
{
    return [&out](const char *data, size_t size) {
        out.append(data, size);
        return true;
    };
}

HttpClient::Sink HttpClient::into(QIODevice &out)
{
    return [&out](const char *data, size_t size) {
        return out.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
    };
}

int HttpClient::lastStatus() const
{
    std::lock_guard lock(d->mutex);
    return d->status;
}

HttpClient::Headers HttpClient::lastHeaders() const
{
    std::lock_guard lock(d->mutex);
    return d->headers;
}

std::string HttpClient::lastHeader(const std::string &name) const
{
    std::lock_guard lock(d->mutex);
    for (const auto &[key, value] : d->headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::string();
}

} // namespace quillet::platform
