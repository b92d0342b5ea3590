#pragma once
// HTTP/1.1 on one accepted socket, done by hand so a request is seen byte for byte (header order,
// multipart and binary bodies untouched) and a reply can be cut short on purpose.
#include "standin/StandIn.h"

#include <atomic>
#include <string>
#include <string_view>

namespace quillet::standin
{

class HttpConnection
{
  public:
    // Every wait polls in short slices and gives up once `stopping` is set.
    HttpConnection(int fd, const std::atomic<bool> &stopping);

    // Reads the next request. False when the peer closed or went idle, the request was malformed,
    // or the stand-in is stopping. `keepAlive` tells whether the peer wants the connection kept.
    bool readRequest(Request &out, bool &keepAlive);
    // False when the connection must be closed afterwards (truncated reply, close asked, error).
    bool writeReply(const Reply &r, bool keepAlive, bool headOnly);
    bool writeRaw(std::string_view bytes) { return sendAll(bytes); }
    // Sleeps `ms`; false when interrupted by stopping.
    bool pause(int ms) const;

  private:
    bool fill();
    bool readLine(std::string &line);
    bool readBytes(size_t n, std::string &out);
    bool readChunked(std::string &out);
    bool sendAll(std::string_view data);

    int fd_;
    const std::atomic<bool> &stopping_;
    std::string buf_;
};

} // namespace quillet::standin
