#include "platform/HttpClient.h"

#include "platform/CurlLibrary.h"

#include <QIODevice>
#include <chrono>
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

} // namespace

struct HttpClient::Impl {
    using Clock = std::chrono::steady_clock;

    const CurlLibrary *api = nullptr;
    CURL *curl = nullptr;
    mutable std::mutex mutex;
    std::string accept;
    std::string userAgent;
    std::string contentType;
    long connectTimeoutMs = 0;
    long readTimeoutMs = 0;
    ProgressHook progress;

    // Last response.
    int status = 0;
    std::string statusLine;
    Headers headers;

    // Per transfer.
    const Sink *sink = nullptr;
    bool sinkRefused = false;
    Clock::time_point lastActivity;
    curl_off_t lastUp = 0;
    curl_off_t lastDown = 0;
    bool upBegun = false;
    bool downBegun = false;
    bool readTimedOut = false;

    static size_t onHeader(char *data, size_t size, size_t n, void *self)
    {
        auto *d = static_cast<Impl *>(self);
        const std::string line(data, size * n);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response (also after an interim 100): forget the headers of the last one.
            d->headers.clear();
            d->statusLine = trimmed(line);
            const size_t blank = line.find(' ');
            d->status = blank == std::string::npos ? 0 : std::atoi(line.c_str() + blank + 1);
        } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
            d->headers.emplace_back(trimmed(line.substr(0, colon)),
                                    trimmed(line.substr(colon + 1)));
        }
        d->lastActivity = Clock::now();
        return size * n;
    }

    static size_t onBody(char *data, size_t size, size_t n, void *self)
    {
        auto *d = static_cast<Impl *>(self);
        d->lastActivity = Clock::now();
        // The body of an error status never reaches the caller.
        if (d->status >= 400 || !d->sink || !*d->sink)
            return size * n;
        if (!(*d->sink)(data, size * n)) {
            d->sinkRefused = true;
            return 0;
        }
        return size * n;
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

    // The handle is made for the first request, so that libcurl is loaded only when needed; its
    // cookie engine is switched on once, for the client's whole life.
    void open()
    {
        if (curl)
            return;
        api = curlLibrary();
        if (api)
            curl = api->easy_init();
        if (!curl)
            throw HttpError("The HTTP client could not be created.");
        set(CURLOPT_COOKIEFILE, "");
    }

    template <class T> void set(CURLoption option, T value)
    {
        api->easy_setopt(curl, option, value);
    }

    // Sets the options every request shares. The handle is not reset between requests: that
    // would drop the cookie engine switched on when the handle was made.
    void prepare(const std::string &url, curl_slist *&requestHeaders)
    {
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_PROXY, "");
        set(CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
        set(CURLOPT_USERAGENT, userAgent.empty() ? nullptr : userAgent.c_str());
        set(CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &Impl::onBody);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
        set(CURLOPT_XFERINFODATA, this);
        if (!accept.empty())
            requestHeaders = api->slist_append(requestHeaders, ("Accept: " + accept).c_str());
        requestHeaders = api->slist_append(requestHeaders, "Expect:");
    }

    int perform(const Sink &s, curl_slist *requestHeaders)
    {
        set(CURLOPT_HTTPHEADER, requestHeaders);
        status = 0;
        statusLine.clear();
        headers.clear();
        sink = &s;
        sinkRefused = false;
        readTimedOut = false;
        upBegun = downBegun = false;
        lastUp = lastDown = 0;
        lastActivity = Clock::now();
        const CURLcode rc = api->easy_perform(curl);
        sink = nullptr;
        api->slist_free_all(requestHeaders);
        if (rc != CURLE_OK) {
            if (readTimedOut)
                throw HttpError("Read timed out.");
            if (sinkRefused)
                throw HttpError("The reply could not be stored.");
            throw HttpError(api->easy_strerror(rc));
        }
        if (status >= 400)
            throw HttpError(
                statusLine.empty() ? "HTTP error " + std::to_string(status) : statusLine, status);
        return status;
    }

    int post(const std::string &url, const std::string &body, const Sink &s)
    {
        std::lock_guard lock(mutex);
        open();
        curl_slist *h = nullptr;
        prepare(url, h);
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDS, body.data());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        h = api->slist_append(h, ("Content-Type: " + contentType).c_str());
        return perform(s, h);
    }

    int get(const std::string &url, const Sink &s)
    {
        std::lock_guard lock(mutex);
        open();
        curl_slist *h = nullptr;
        prepare(url, h);
        set(CURLOPT_HTTPGET, 1L);
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_NONE));
        return perform(s, h);
    }
};

HttpClient::HttpClient() : d(std::make_unique<Impl>()) {}

HttpClient::~HttpClient()
{
    if (d->curl)
        d->api->easy_cleanup(d->curl);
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

void HttpClient::setProgressHook(ProgressHook hook)
{
    std::lock_guard lock(d->mutex);
    d->progress = std::move(hook);
}

int HttpClient::post(const std::string &url, const std::string &body, const Sink &sink)
{
    return d->post(url, body, sink);
}

int HttpClient::post(const std::string &url, QIODevice &body, const Sink &sink)
{
    // A body that cannot be read to its end is never sent cut short.
    const qint64 expected = body.isSequential() ? -1 : body.size() - body.pos();
    const QByteArray bytes = body.readAll();
    if (expected >= 0 && bytes.size() != expected)
        throw HttpError("the request body could not be read");
    return d->post(url, bytes.toStdString(), sink);
}

int HttpClient::get(const std::string &url, const Sink &sink)
{
    return d->get(url, sink);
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
