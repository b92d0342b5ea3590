#pragma once
// A scripted HTTP stand-in for the main and exhibition services, started in-process on loopback.
// Tests queue replies per path and read back every request exactly as it arrived.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet::standin
{

enum class Service { Main, Exhibition };

// Every member has a default: `Reply{500, "oops"}` or `{.status = 302, .headers = ...}` will do.
struct Reply {
    int status = 200;
    std::string body{}; // raw bytes
    std::string contentType = "text/html; charset=utf-8";
    // Extra headers, e.g. {"Set-Cookie", "JSESSIONID=abc; Path=/"}.
    std::vector<std::pair<std::string, std::string>> headers{};
    int delayMs = 0;             // wait before answering
    bool dropConnection = false; // close the connection without a (complete) reply
    // >= 0: announce the full Content-Length, send only this many body bytes, then close.
    long truncateAfter = -1;
    int byteIntervalMs = 0; // > 0: the body trickles out one byte at a time, this far apart
    // Not empty: these bytes go out exactly as they stand in place of a reply, then the
    // connection closes (replies no well-formed server sends).
    std::string raw{};

    // What the real service sends for its JSON answers: 200 with a text/html content type.
    static Reply json(std::string body);
};

struct Request {
    std::string method{}; // "POST", "GET"
    std::string path{};   // "/qu/login"
    std::string query{};  // raw query string without "?", "" when none
    std::vector<std::pair<std::string, std::string>> headers{}; // as received, in order
    std::string body{};                                         // raw bytes (de-chunked)
    std::string version{}; // of the request line: "HTTP/1.0", "HTTP/1.1"

    // Case-insensitive; the first one when repeated, "" when absent.
    std::string header(const std::string &name) const;
};

using Handler = std::function<Reply(const Request &)>;

class StandIn
{
  public:
    // Both listeners are bound and accepting when the constructor returns.
    StandIn();
    // On given loopback ports (0: any free one), for a stand-in others must find; throws
    // std::runtime_error when a port cannot be bound, whose what() names that port once and why:
    // "cannot listen on 127.0.0.1:8090: Address already in use".
    StandIn(int mainPort, int exhibitionPort);
    ~StandIn();
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

    int port(Service s) const;
    // "http://127.0.0.1:<port>" plus the service prefix: Main "/qu/", Exhibition
    // "/zhanhui/manage/".
    std::string baseUrl(Service s) const;

    // Replies are queued per (service, path); each request takes the next one of its path. Once
    // the queue is empty the path's handler answers, else its fallback, else 404 with an empty
    // body.
    void enqueue(Service s, const std::string &path, Reply r);
    void setFallback(Service s, const std::string &path, Reply r);
    // Called outside the stand-in's lock, on the connection's thread, so it may call back in.
    void setHandler(Service s, const std::string &path, Handler h);

    std::vector<Request> requests(Service s) const; // every request received, in order
    std::vector<Request> requests(Service s, const std::string &path) const;
    // True once at least `count` requests reached the service, false on timeout.
    bool waitForRequests(Service s, size_t count, int timeoutMs) const;

    void reset(); // forget queues, fallbacks, handlers and recorded requests

    struct Impl;

  private:
    std::unique_ptr<Impl> d_;
};

} // namespace quillet::standin
