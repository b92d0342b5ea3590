/*
 * A hand-written server side of HTTP/1.1 for one socket. `fill` appends whatever has arrived to
 * `buf_`; `readLine`, `readBytes` and `readChunked` consume from that buffer, and `readRequest`
 * uses them to parse the request line, the headers and the body. Bytes after one request stay in
 * `buf_` for the next. `writeReply` builds the status line and headers and can cut the body short
 * or send it one byte at a time. Every wait runs in 20 ms slices that check `stopping_`.
 */
#include "standin/HttpWire.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <thread>

namespace quillet::standin
{

namespace
{

constexpr int kSliceMs = 20;
// A keep-alive connection left idle this long is closed, as is a peer that stalls mid-request.
constexpr int kIdleMs = 10000;
// If more than 64 KiB is buffered without a newline, `readLine` fails instead of growing the
// buffer without limit.
constexpr size_t kMaxLine = 64 * 1024;

bool iequals(std::string_view a, std::string_view b)
{
    // Lengths are compared first, so `strncasecmp` never reads past the end of either view.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool icontains(std::string_view hay, std::string_view needle)
{
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           }) != hay.end();
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Codes not listed still produce a well-formed status line, with "Status" as the reason phrase.
const char *reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Header names are compared without case, so a reply's own "content-type" header suppresses the
// default one.
bool hasHeader(const std::vector<std::pair<std::string, std::string>> &headers,
               std::string_view name)
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return iequals(h.first, name); });
}

} // namespace

HttpConnection::HttpConnection(int fd, const std::atomic<bool> &stopping)
    : fd_(fd), stopping_(stopping)
{
    // Replies go out whole; waiting on Nagle would only slow every test down.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// With 50 ms it sleeps 20, then 20, then 10 ms. If `stopping_` is already set on entry, it returns
// false at once, even for 0 ms.
bool HttpConnection::pause(int ms) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            left, std::chrono::milliseconds(kSliceMs)));
    }
    return false;
}

bool HttpConnection::fill()
{
    // Up to 500 polls of 20 ms make the 10-second limit; the counter advances even when a poll
    // ends early.
    for (int waited = 0; waited < kIdleMs && !stopping_; waited += kSliceMs) {
        pollfd p{fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, kSliceMs);
        if (n < 0 && errno != EINTR)
            return false;
        if (n <= 0)
            continue;
        char chunk[64 * 1024];
        // MSG_DONTWAIT makes a readiness report with nothing to read loop back to poll instead of
        // blocking the thread.
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            buf_.append(chunk, static_cast<size_t>(got));
            return true;
        }
        // A return of 0 means the peer closed; a transient error goes back to polling instead.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
    }
    return false;
}

bool HttpConnection::readLine(std::string &line)
{
    size_t end;
    while ((end = buf_.find('\n')) == std::string::npos) {
        if (buf_.size() > kMaxLine || !fill())
            return false;
    }
    // One CR before the LF is dropped and a bare LF is also accepted. The newline itself is erased
    // from the buffer along with the line.
    line.assign(buf_, 0, end > 0 && buf_[end - 1] == '\r' ? end - 1 : end);
    buf_.erase(0, end + 1);
    return true;
}

bool HttpConnection::readBytes(size_t n, std::string &out)
{
    while (buf_.size() < n) {
        if (!fill())
            return false;
    }
    // Only `n` bytes are taken; anything after them stays buffered for the next request.
    out.append(buf_, 0, n);
    buf_.erase(0, n);
    return true;
}

bool HttpConnection::readChunked(std::string &out)
{
    std::string line;
    for (;;) {
        if (!readLine(line))
            return false;
        size_t size = 0;
        // Chunk extensions after ';' are dropped, so "1a;x=y" gives 26 bytes. An empty or partly
        // hex size line fails the whole body.
        const auto digits = trim(std::string_view(line).substr(0, line.find(';')));
        const auto [ptr, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
        if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty())
            return false;
        if (size == 0)
            break;
        // Each chunk's data must be followed by an empty line; anything else there counts as a
        // malformed body.
        if (!readBytes(size, out) || !readLine(line) || !line.empty())
            return false;
    }
    do { // trailer fields, ignored
        if (!readLine(line))
            return false;
    } while (!line.empty());
    return true;
}

bool HttpConnection::readRequest(Request &out, bool &keepAlive)
{
    std::string line;
    do { // stray empty lines before a request are allowed
        if (!readLine(line))
            return false;
    } while (line.empty());

    const size_t sp1 = line.find(' ');
    // The target is taken between the first and last spaces, so "GET /a?b=1 HTTP/1.1" gives the
    // path "/a", the query "b=1" and the version "HTTP/1.1". A line with one space fails.
    const size_t sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1)
        return false;
    // `out` is reset only after the request line checks out, so no headers from an earlier request
    // carry over.
    out = Request{};
    out.method = line.substr(0, sp1);
    const std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string version = line.substr(sp2 + 1);
    out.version = version;
    const size_t q = target.find('?');
    out.path = target.substr(0, q);
    if (q != std::string::npos)
        out.query = target.substr(q + 1);

    for (;;) {
        if (!readLine(line))
            return false;
        if (line.empty())
            break;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return false;
        out.headers.emplace_back(line.substr(0, colon),
                                 std::string(trim(std::string_view(line).substr(colon + 1))));
    }

    const std::string connection = out.header("Connection");
    // HTTP/1.0 keeps the connection only when it asks for keep-alive, while other versions keep it
    // unless "close" appears.
    keepAlive = version == "HTTP/1.0" ? icontains(connection, "keep-alive")
                                      : !icontains(connection, "close");

    // The interim 100 Continue goes out before the body is read, since a client that expects it
    // waits for it before sending the body.
    if (icontains(out.header("Expect"), "100-continue") && version != "HTTP/1.0" &&
        !sendAll("HTTP/1.1 100 Continue\r\n\r\n"))
        return false;

    // Chunked encoding takes precedence over any Content-Length, and a request with neither has an
    // empty body.
    if (icontains(out.header("Transfer-Encoding"), "chunked"))
        return readChunked(out.body);
    const std::string length = out.header("Content-Length");
    if (length.empty())
        return true;
    size_t n = 0;
    const auto [ptr, ec] = std::from_chars(length.data(), length.data() + length.size(), n);
    // The whole value must be decimal digits, so "12abc" is rejected by the end-pointer check.
    if (ec != std::errc() || ptr != length.data() + length.size())
        return false;
    return readBytes(n, out.body);
}

bool HttpConnection::sendAll(std::string_view data)
{
    int waited = 0;
    while (!data.empty()) {
        // The 10-second limit counts only time without progress, because `waited` is reset after
        // every successful send.
        if (stopping_ || waited >= kIdleMs)
            return false;
        pollfd p{fd_, POLLOUT, 0};
        const int n = ::poll(&p, 1, kSliceMs);
        if (n < 0 && errno != EINTR)
            return false;
        if (n <= 0) {
            waited += kSliceMs;
            continue;
        }
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data.remove_prefix(static_cast<size_t>(sent));
            waited = 0;
        } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool HttpConnection::writeReply(const Reply &r, bool keepAlive, bool headOnly)
{
    // A body of 100 bytes with `truncateAfter` 40 still announces Content-Length 100 but sends
    // only 40 bytes, and the connection is then closed.
    const bool truncated =
        r.truncateAfter >= 0 && !headOnly && static_cast<size_t>(r.truncateAfter) < r.body.size();
    keepAlive = keepAlive && !truncated;

    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    if (!r.contentType.empty() && !hasHeader(r.headers, "Content-Type"))
        out += "Content-Type: " + r.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    for (const auto &[name, value] : r.headers)
        out += name + ": " + value + "\r\n";
    if (!keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    const size_t bodySize = headOnly    ? 0
                            : truncated ? static_cast<size_t>(r.truncateAfter)
                                        : r.body.size();
    // Without pacing, the headers and body go out in one write. With pacing, the headers go first
    // and each body byte then follows after its own pause.
    if (r.byteIntervalMs <= 0) {
        out.append(r.body, 0, bodySize);
        return sendAll(out) && keepAlive;
    }
    if (!sendAll(out))
        return false;
    for (size_t i = 0; i < bodySize; ++i)
        if (!pause(r.byteIntervalMs) || !sendAll(std::string_view(r.body).substr(i, 1)))
            return false;
    return keepAlive;
}

} // namespace quillet::standin
